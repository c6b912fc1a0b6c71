/*
 * Builds the aeroplane mesh and its texture and writes both under "airplane/". The fuselage is a
 * lathe, the wings, tailplane and fin are extruded outlines, the canopy is a stretched sphere and
 * the propeller is a cone plus two boxes. All parts go through one MeshBuilder whose material, UV
 * rectangle and transform stay in force until the next Set call, so each part sets what it needs
 * first. The picture's top half serves the fuselage and its bottom half the wings and tail.
 */
#include "AirplaneModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{

// These index mesh.materials, so they must follow the push_back order in Build.
enum : std::uint32_t { kSkin, kCanopy, kPropeller };

// The fuselage samples rows 0 to 128 of the picture and every extruded part rows 128 to 256, the
// two halves Texture fills separately.
const UvRect kFuselage{0.0f, 0.0f, 1.0f, 0.5f};
const UvRect kWing{0.0f, 0.5f, 1.0f, 1.0f};

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 20.0f, glm::vec3(0.5f), glm::vec3(0.0f), "airplane.png"});
    mesh.materials.push_back({glm::vec4(0.35f, 0.55f, 0.75f, 1.0f), 60.0f, glm::vec3(1.0f), glm::vec3(0.0f), ""});
    mesh.materials.push_back({glm::vec4(0.15f, 0.15f, 0.17f, 1.0f), 10.0f, glm::vec3(0.3f), glm::vec3(0.0f), ""});
    MeshBuilder m(mesh);
    const glm::mat4 id(1.0f);
    // Lathe and tube axes (y) turned to point at the nose (-z).
    const glm::mat4 noseward = glm::rotate(id, -glm::half_pi<float>(), {1, 0, 0});
    // Extrusions: outline in x and z, thickness along y.
    const glm::mat4 flat = glm::rotate(id, glm::half_pi<float>(), {1, 0, 0});

    m.SetMaterial(kSkin);
    m.SetUv(kFuselage);
    m.SetTransform(noseward);
    // The profile runs from the tail (y = -4.3) to the nose (y = 4.05), with both ends on the axis
    // so the body is closed. noseward sends y to -z, so the nose lands at z = -4.05 and takes v =
    // 0, under the red band at the picture's top.
    m.Lathe({{0, -4.3f},
             {0.18f, -4.2f},
             {0.35f, -3.4f},
             {0.5f, -2.2f},
             {0.68f, -0.6f},
             {0.74f, 0.8f},
             {0.72f, 2.4f},
             {0.62f, 3.5f},
             {0.48f, 4.0f},
             {0, 4.05f}},
            32);
    m.SetUv(kWing);
    m.SetTransform(glm::translate(id, {0, -0.25f, 0}) * flat);
    // flat sends outline y to world z and thickness to -y, so the wing spans x -5 to 5 around y =
    // -0.25. Cap UVs follow the outline's box, so the roundel at pixel 40 sits at u = 0.156, which
    // is x = -3.44.
    m.Extrude({{-5.0f, -0.4f}, {0.0f, -0.9f}, {5.0f, -0.4f}, {5.0f, 0.5f}, {0.0f, 1.1f}, {-5.0f, 0.5f}}, -0.08f, 0.08f);
    m.SetTransform(glm::translate(id, {0, 0.15f, 0}) * flat);
    m.Extrude({{-1.8f, 3.4f}, {0.0f, 3.0f}, {1.8f, 3.4f}, {1.8f, 3.9f}, {0.0f, 4.05f}, {-1.8f, 3.9f}}, -0.05f, 0.05f);
    m.SetTransform(glm::rotate(id, -glm::half_pi<float>(), {0, 1, 0}));
    // This turn sends outline x to world z and thickness to -x, standing the fin upright over the
    // tail between z 2.9 and 4.25; it keeps the wing UV rectangle.
    m.Extrude({{2.9f, 0.3f}, {4.1f, 0.3f}, {4.25f, 1.7f}, {3.85f, 1.7f}}, -0.05f, 0.05f);

    m.SetMaterial(kCanopy);
    m.SetTransform(glm::scale(glm::translate(id, {0, 0.55f, -0.7f}), {0.42f, 0.38f, 1.0f}));
    m.Sphere(1.0f, 24, 12);

    // Spinner and a two-blade propeller in front of the nose.
    m.SetMaterial(kPropeller);
    // Applied right to left: noseward points the cone's axis at -z, then the shift puts its base
    // at z = -4.25, so the tip ends at -4.70.
    m.SetTransform(glm::translate(id, {0, 0, -4.25f}) * noseward);
    m.Cone(0.22f, 0.0f, 0.45f, 16);
    // The second blade is the first turned half a turn about z, the propeller axis. Each blade
    // root at y 0.15 lies inside the spinner's 0.22 radius.
    for (float angle : {0.3f, 0.3f + glm::pi<float>()}) {
        m.SetTransform(glm::rotate(id, angle, {0, 0, 1}));
        m.Box({-0.07f, 0.15f, -4.42f}, {0.07f, 1.3f, -4.36f}, 1);
    }
    return mesh;
}

QImage Texture()
{
    TexturePainter t(256, 256, 0xa1e0);
    // Fuselage: u runs round the body (sides at u = 0 and 0.5, top at 0.25), v from nose to tail.
    t.Noise({0, 0, 256, 128}, QColor(214, 208, 190), QColor(244, 240, 226), 0.05f);
    t.Rect(QRectF(0, 0, 256, 16), QColor(190, 30, 30));
    for (double x : {-6.0, 122.0, 250.0})
        t.Rect(QRectF(x, 0, 12, 128), QColor(190, 30, 30));
    // Six panel lines, at rows 28, 46, 64, 82, 100 and 118.
    for (int y = 28; y < 128; y += 18)
        t.Line({0, double(y)}, {256, double(y)}, QColor(150, 146, 134), 1.0);
    t.Rect(QRectF(0, 112, 256, 6), QColor(30, 60, 140));
    // Wings: planar from above, roundels near the tips.
    t.Noise({0, 128, 256, 128}, QColor(206, 200, 184), QColor(240, 236, 222), 0.05f);
    for (int x = 16; x < 256; x += 24)
        t.Line({double(x), 140}, {double(x), 244}, QColor(160, 156, 144), 1.0);
    for (double x : {40.0, 216.0}) {
        t.Circle({x, 192}, 20, QColor(30, 60, 140));
        t.Circle({x, 192}, 13, QColor(245, 245, 245));
        t.Circle({x, 192}, 7, QColor(190, 30, 30));
    }
    return t.Image();
}

} // namespace

void AirplaneModel::Write(const MediaFolder& folder)
{
    folder.WriteText("airplane/airplane 2.x", XFileWriter::SingleMesh("Airplane", Build()));
    folder.WritePng("airplane/airplane.png", Texture());
}
