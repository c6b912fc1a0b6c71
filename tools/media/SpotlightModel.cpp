#include "SpotlightModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{

enum : std::uint32_t { kHousing, kLens, kBracket };

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 30.0f, glm::vec3(0.6f), glm::vec3(0.0f), "spotlight.png"});
    mesh.materials.push_back(
        {glm::vec4(1.0f, 1.0f, 0.9f, 1.0f), 2.0f, glm::vec3(0.0f), glm::vec3(1.0f, 1.0f, 0.85f), ""});
    mesh.materials.push_back({glm::vec4(0.2f, 0.2f, 0.22f, 1.0f), 10.0f, glm::vec3(0.3f), glm::vec3(0.0f), ""});
    MeshBuilder m(mesh);
    // Built about a metre long, then scaled down: the lamp stands between the camera and the
    // scene and should not hide much of it.
    const glm::mat4 base = glm::scale(glm::mat4(1.0f), glm::vec3(0.6f));
    // Lathe axis (y) turned to the beam direction (+z).
    const glm::mat4 beamward = glm::rotate(base, glm::half_pi<float>(), {1, 0, 0});

    m.SetMaterial(kHousing);
    m.SetTransform(beamward);
    m.Lathe({{0, -0.6f}, {0.3f, -0.6f}}, 32);
    m.Lathe({{0.3f, -0.6f}, {0.36f, -0.52f}, {0.38f, -0.3f}, {0.38f, 0.2f}, {0.5f, 0.5f}}, 32);
    m.Lathe({{0.5f, 0.5f}, {0.46f, 0.5f}}, 32);
    m.SetMaterial(kLens);
    m.Lathe({{0.46f, 0.5f}, {0.3f, 0.46f}, {0, 0.44f}}, 32);

    // A yoke holding the lamp at its sides, hanging from a short stem.
    m.SetMaterial(kBracket);
    m.SetTransform(base);
    for (float x : {-1.0f, 1.0f})
        m.Box({x * 0.44f - 0.04f, -0.08f, -0.1f}, {x * 0.44f + 0.04f, 0.55f, 0.1f}, 1);
    m.Box({-0.48f, 0.55f, -0.1f}, {0.48f, 0.62f, 0.1f}, 2);
    m.Cylinder(0.05f, 0.62f, 1.0f, 12, true, true);
    for (float x : {-1.0f, 1.0f}) {
        m.SetTransform(glm::rotate(glm::translate(base, {x * 0.39f, 0, 0}), glm::half_pi<float>(), {0, 0, 1}));
        m.Cylinder(0.07f, -0.03f, 0.03f, 16, true, true);
    }
    return mesh;
}

QImage Texture()
{
    TexturePainter t(128, 128, 0x5b07);
    t.Noise({0, 0, 128, 128}, QColor(40, 44, 50), QColor(84, 90, 100), 0.08f, 3);
    // Cooling slots round the back half of the housing.
    for (int x = 4; x < 128; x += 8)
        t.Rect(QRectF(x, 70, 3, 40), QColor(14, 14, 16));
    t.Rect(QRectF(0, 0, 128, 10), QColor(200, 170, 40));
    return t.Image();
}

} // namespace

void SpotlightModel::Write(const MediaFolder& folder)
{
    folder.WriteText("spotlight.x", XFileWriter::SingleMesh("Spotlight", Build()));
    folder.WritePng("spotlight.png", Texture());
}
