/*
 * Builds the dwarf from lathes, tubes, spheres and boxes and writes the mesh and two textures
 * under "dwarf/". The body material covers robe, belt, limbs, boots, hammer and helmet. The head
 * material covers hands, nose, face and beard. Within a material, SetUv restricts each part to its
 * own painted region. Several surfaces stop short of the axis or of a tube end, which leaves the
 * hem, neck, wrists and boot tops open.
 */
#include "DwarfModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{

const char* const kBodyTexture = "dwarf_body.png";
const char* const kHeadTexture = "dwarf_head.png";

// Quarters of the body texture and halves of the head texture.
const UvRect kCloth{0.0f, 0.0f, 0.5f, 0.5f};
const UvRect kTrousers{0.5f, 0.0f, 1.0f, 0.5f};
const UvRect kLeather{0.0f, 0.5f, 0.5f, 1.0f};
const UvRect kSteel{0.5f, 0.5f, 1.0f, 1.0f};
const UvRect kFace{0.0f, 0.0f, 1.0f, 0.5f};
// 0.4 × 256 ≈ 102 and 0.3 × 256 ≈ 77 pixels, clear of the eyes near x 178 and 206 and the mouth at
// x 184 to 200.
const UvRect kSkin{0.0f, 0.0f, 0.4f, 0.3f}; // skin without the face's features
const UvRect kBeard{0.0f, 0.5f, 1.0f, 1.0f};

enum : std::uint32_t { kBodyMaterial, kHeadMaterial };

// Facing -z, feet on y = 0, about 1.35 tall; its left side is at +x.
ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 6.0f, glm::vec3(0.15f), glm::vec3(0.0f), kBodyTexture});
    mesh.materials.push_back({glm::vec4(1.0f), 10.0f, glm::vec3(0.2f), glm::vec3(0.0f), kHeadTexture});
    MeshBuilder m(mesh);
    const glm::mat4 id(1.0f);
    // Flattens depth to 0.8 for an oval body. SetTransform's inverse-transpose keeps the normals
    // perpendicular under this uneven scale.
    const glm::mat4 deep = glm::scale(id, {1.0f, 1.0f, 0.8f});

    m.SetMaterial(kBodyMaterial);
    // Robe, open at the hem and around the neck.
    m.SetUv(kCloth);
    m.SetTransform(deep);
    // Neither profile end has x = 0, so the lathe leaves the hem and neck open. The hem, the first
    // point, gets v = 1, the bottom row of the cloth quarter.
    m.Lathe({{0.30f, 0.22f},
             {0.28f, 0.32f},
             {0.25f, 0.45f},
             {0.225f, 0.58f},
             {0.22f, 0.64f},
             {0.24f, 0.74f},
             {0.26f, 0.84f},
             {0.25f, 0.91f},
             {0.20f, 0.98f},
             {0.13f, 1.03f},
             {0.09f, 1.05f}},
            48);
    // Belt and buckle.
    m.SetUv(kLeather);
    m.SetTransform(glm::scale(glm::translate(id, {0, 0.62f, 0}), {1.0f, 1.0f, 0.8f}));
    // The belt has the same 0.8 depth as the robe, so its 0.225 ring at y 0.62 hugs the waist's
    // 0.22 radius.
    m.Torus(0.225f, 0.025f, 48, 10);
    m.SetUv(kSteel);
    m.SetTransform(id);
    // At z -0.215 the buckle stands just in front of the belt's front face at 0.8 × 0.25 = 0.2.
    m.Box({-0.05f, 0.58f, -0.215f}, {0.05f, 0.66f, -0.17f}, 2);

    for (float x : {1.0f, -1.0f}) {
        // Sleeves, open at the wrist; hands inside.
        m.SetUv(kCloth);
        m.SetTransform(id);
        // Capped at the shoulder and open at the wrist: 4 cap rings + 2 × 8 + 1 = 21 rings of 21
        // vertices. The overall direction is mostly vertical (y ≈ -0.95), so Tube uses z as its
        // reference.
        m.Tube({{0.21f * x, 0.93f, 0}, {0.30f * x, 0.72f, -0.03f}, {0.31f * x, 0.55f, -0.07f}},
               {0.075f, 0.062f, 0.068f}, 20, 8, false, true);
        // Legs and boots, the boots open at the top.
        m.SetUv(kTrousers);
        m.Tube({{0.10f * x, 0.42f, 0}, {0.10f * x, 0.09f, 0}}, {0.065f, 0.055f}, 16, 8);
        m.SetUv(kLeather);
        m.SetTransform(glm::scale(glm::translate(id, {0.10f * x, 0.0f, -0.025f}), {1.0f, 1.0f, 1.45f}));
        // The sole disc is walked outward, which Lathe turns into a downward normal. The upper
        // ends at radius 0.078, so the boot top stays open around the leg.
        m.Lathe({{0, 0}, {0.08f, 0}}, 32);
        m.Lathe({{0.08f, 0}, {0.088f, 0.03f}, {0.082f, 0.10f}, {0.078f, 0.17f}}, 32);
    }
    // A hammer in the right hand.
    m.SetUv(kLeather);
    // The handle is centred on the right hand at x -0.315, z -0.075, where the hand sphere is
    // placed below.
    m.SetTransform(glm::translate(id, {-0.315f, 0, -0.075f}));
    m.Cylinder(0.016f, 0.25f, 0.80f, 12, true, true);
    m.SetUv(kSteel);
    m.SetTransform(id);
    m.Box({-0.38f, 0.74f, -0.12f}, {-0.25f, 0.82f, -0.03f}, 2);

    m.SetMaterial(kHeadMaterial);
    m.SetUv(kSkin);
    for (float x : {1.0f, -1.0f}) {
        m.SetTransform(glm::translate(id, {0.315f * x, 0.50f, -0.075f}));
        m.Sphere(0.05f, 16, 10);
    }
    m.SetTransform(glm::translate(id, {0, 1.135f, -0.13f}));
    m.Sphere(0.035f, 12, 8);
    m.SetUv(kFace);
    m.SetTransform(glm::translate(id, {0, 1.15f, 0}));
    // The eyes are painted at u 0.695 and 0.805, either side of the front at u 0.75 (z = -r). Row
    // 58 of the face half is v 0.453, which Lathe's v = 1 - arc / total puts about 8° above the
    // equator.
    m.Sphere(0.13f, 32, 24);
    // Beard: a flattened drop hanging from the chin.
    m.SetUv(kBeard);
    m.SetTransform(glm::scale(glm::translate(id, {0, 0, -0.13f}), {1.0f, 1.0f, 0.45f}));
    // Both ends lie on the axis, so the drop is closed. It is then squashed to 0.45 deep and moved
    // to the front of the chin.
    m.Lathe({{0, 0.76f}, {0.05f, 0.80f}, {0.10f, 0.90f}, {0.125f, 1.00f}, {0.115f, 1.08f}, {0.07f, 1.115f}, {0, 1.12f}},
            32);

    // Helmet with horns.
    m.SetMaterial(kBodyMaterial);
    m.SetUv(kSteel);
    m.SetTransform(id);
    // The brim disc is walked outward, so it faces down and closes the helmet's underside. The
    // dome above ends on the axis at 1.335, above the head's top at 1.28.
    m.Lathe({{0, 1.175f}, {0.14f, 1.175f}}, 40);
    m.Lathe({{0.14f, 1.175f},
             {0.158f, 1.18f},
             {0.155f, 1.20f},
             {0.135f, 1.26f},
             {0.09f, 1.31f},
             {0.04f, 1.33f},
             {0, 1.335f}},
            40);
    for (float x : {1.0f, -1.0f})
        m.Tube({{0.12f * x, 1.23f, 0}, {0.20f * x, 1.28f, -0.01f}, {0.24f * x, 1.38f, -0.03f}},
               {0.034f, 0.022f, 0.006f}, 12, 6);
    return mesh;
}

QImage BodyTexture()
{
    TexturePainter t(256, 256, 0xd3a7);
    t.Noise({0, 0, 128, 128}, QColor(110, 22, 20), QColor(170, 44, 36), 0.15f);
    for (int y = 2; y < 128; y += 4)
        t.Line({0, double(y)}, {128, double(y)}, QColor(120, 28, 24, 120), 0.8);
    // Embroidered hem band at the bottom of the robe and at the collar.
    for (int top : {4, 108}) {
        t.Rect(QRectF(0, top, 128, 14), QColor(190, 150, 50));
        for (int x = 0; x < 128; x += 8) {
            t.Line({double(x), double(top + 11)}, {double(x + 4), double(top + 3)}, QColor(90, 50, 20), 1.5);
            t.Line({double(x + 4), double(top + 3)}, {double(x + 8), double(top + 11)}, QColor(90, 50, 20), 1.5);
        }
    }
    t.Noise({128, 0, 128, 128}, QColor(70, 50, 32), QColor(110, 82, 52), 0.2f);
    for (int x = 132; x < 256; x += 6)
        t.Line({double(x), 0}, {double(x), 128}, QColor(60, 42, 26), 1.0);
    t.Noise({0, 128, 128, 128}, QColor(46, 28, 16), QColor(92, 58, 34), 0.1f);
    for (int x = 4; x < 128; x += 8)
        t.Line({double(x), 132}, {double(x + 3), 132}, QColor(170, 140, 100), 1.0);
    t.Noise({128, 128, 128, 128}, QColor(110, 116, 124), QColor(190, 196, 204), 0.07f);
    for (int x = 136; x < 256; x += 16)
        t.Circle({double(x), 246}, 2.2, QColor(70, 72, 78));
    t.Grime({0, 0, 256, 256}, 0.15f, 0.04f);
    return t.Image();
}

QImage HeadTexture()
{
    TexturePainter t(256, 256, 0x5eed);
    // Skin; the sphere's front is at u = 0.75.
    t.Noise({0, 0, 256, 128}, QColor(200, 140, 110), QColor(236, 184, 150), 0.05f);
    for (double x : {178.0, 206.0}) {
        t.Circle({x, 58}, 6, QColor(250, 250, 245));
        t.Circle({x, 58}, 3.2, QColor(60, 90, 140));
        t.Circle({x, 58}, 1.5, QColor(15, 15, 20));
        t.Line({x - 8, 49}, {x + 7, 47}, QColor(120, 100, 90), 3.0);
    }
    t.Line({184, 84}, {200, 84}, QColor(150, 70, 60), 2.0);
    // Beard: grey-brown strands.
    t.Noise({0, 128, 256, 128}, QColor(120, 104, 90), QColor(190, 176, 160), 0.06f);
    for (int i = 0; i < 180; ++i) {
        // Strand i starts at x = 37i mod 256, y = 128 + 53i mod 100 and runs 26 pixels down,
        // leaning -2 to 2. For example, i = 1 starts at (37, 181). Every third strand is dark.
        const double x = (i * 37) % 256;
        const double y = 128 + (i * 53) % 100;
        t.Line({x, y}, {x + ((i % 5) - 2), y + 26}, i % 3 == 0 ? QColor(90, 76, 64) : QColor(210, 198, 184), 1.0);
    }
    return t.Image();
}

} // namespace

void DwarfModel::Write(const MediaFolder& folder)
{
    folder.WriteText("dwarf/dwarf.x", XFileWriter::SingleMesh("Dwarf", Build()));
    // The path is built from the same constant the material names, so the two always match.
    folder.WritePng(std::string("dwarf/") + kBodyTexture, BodyTexture());
    folder.WritePng(std::string("dwarf/") + kHeadTexture, HeadTexture());
}
