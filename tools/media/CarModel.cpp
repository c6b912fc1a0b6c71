/*
 * Builds the car mesh and its texture and writes both under "misc/". The body is the side outline
 * extruded across the car, and the picture covers its two flat sides. Four tyre-and-hub pairs,
 * bumpers and lights use their own untextured materials. Texture places windows, pillars, handles
 * and arches with a helper that uses the same bounding-box formula Extrude uses for cap UVs.
 */
#include "CarModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{

// These are indices into mesh.materials, so they must follow the push_back order in Build.
enum : std::uint32_t { kBody, kRubber, kChrome, kHeadlight, kTaillight };

const float kGround = -2.375f;
// The tyre's outer radius is 0.4 + 0.2 = 0.6 from the axle at -1.775, so its lowest point is at y
// = -2.375.
const float kWheelRadius = 0.6f;

// Side outline (z, y), nose at -z; the body's sides are painted from it.
const std::vector<glm::vec2> kProfile = {{-3.8f, -1.95f}, {3.8f, -1.95f}, {3.85f, -1.0f}, {2.7f, -0.85f},
                                         {1.9f, 0.1f},    {-0.7f, 0.1f},  {-1.7f, -0.8f}, {-3.7f, -1.0f}};

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 30.0f, glm::vec3(0.7f), glm::vec3(0.0f), "car.png"});
    mesh.materials.push_back({glm::vec4(0.08f, 0.08f, 0.09f, 1.0f), 4.0f, glm::vec3(0.1f), glm::vec3(0.0f), ""});
    mesh.materials.push_back({glm::vec4(0.8f, 0.8f, 0.82f, 1.0f), 60.0f, glm::vec3(1.0f), glm::vec3(0.0f), ""});
    mesh.materials.push_back(
        {glm::vec4(1.0f, 1.0f, 0.85f, 1.0f), 10.0f, glm::vec3(0.5f), glm::vec3(0.8f, 0.8f, 0.6f), ""});
    mesh.materials.push_back(
        {glm::vec4(0.9f, 0.1f, 0.1f, 1.0f), 10.0f, glm::vec3(0.5f), glm::vec3(0.5f, 0.0f, 0.0f), ""});
    MeshBuilder m(mesh);
    const glm::mat4 id(1.0f);

    // Body: the outline extruded across the car (outline x -> z, extrusion -> x).
    m.SetMaterial(kBody);
    // Turning -90° about y sends outline x to world z and the extrusion axis to -x, so the body
    // spans x -1.5 to 1.5.
    m.SetTransform(glm::rotate(id, -glm::half_pi<float>(), {0, 1, 0}));
    // The rim (bonnet, roof, boot, front and back) takes plain paint from the picture's corner.
    m.Extrude(kProfile, -1.5f, 1.5f, UvRect{0.0f, 0.0f, 0.08f, 0.08f});

    const float axle = kGround + kWheelRadius;
    for (float x : {-1.45f, 1.45f}) {
        for (float z : {-2.4f, 2.4f}) {
            // Right to left: the quarter-turn about z lays the torus and hub axes along x, then
            // the translation moves them to each wheel position.
            const glm::mat4 wheel = glm::rotate(glm::translate(id, {x, axle, z}), glm::half_pi<float>(), {0, 0, 1});
            m.SetTransform(wheel);
            m.SetMaterial(kRubber);
            m.Torus(0.4f, 0.2f, 28, 10);
            m.SetMaterial(kChrome);
            m.Cylinder(0.3f, -0.12f, 0.12f, 20, true, true);
        }
    }
    m.SetMaterial(kChrome);
    m.SetTransform(id);
    m.Box({-1.55f, -1.95f, -4.0f}, {1.55f, -1.6f, -3.75f}, 2);
    m.Box({-1.55f, -1.95f, 3.8f}, {1.55f, -1.6f, 4.05f}, 2);
    for (float x : {-1.05f, 1.05f}) {
        m.SetMaterial(kHeadlight);
        m.SetTransform(glm::scale(glm::translate(id, {x, -1.3f, -3.8f}), {1.0f, 1.0f, 0.4f}));
        m.Sphere(0.22f, 14, 8);
        m.SetMaterial(kTaillight);
        m.SetTransform(id);
        m.Box({x - 0.25f, -1.4f, 3.8f}, {x + 0.25f, -1.2f, 3.9f}, 1);
    }
    return mesh;
}

QImage Texture()
{
    TexturePainter t(256, 256, 0xca12);
    t.Noise({0, 0, 256, 256}, QColor(150, 18, 24), QColor(210, 40, 44), 0.04f, 3);
    // The sides map the outline's bounding box (z -3.8 ... 3.85, y -1.95 ... 0.1) onto the picture.
    auto px = [](float z, float y) { return QPointF((z + 3.8) / 7.65 * 256.0, (0.1 - y) / 2.05 * 256.0); };
    const QPointF a = px(-1.45f, -0.78f), b = px(-0.55f, -0.02f), c = px(1.75f, -0.02f), d = px(2.5f, -0.8f);
    t.Polygon(QPolygonF({a, b, c, d}), QColor(40, 52, 70));
    // This line is drawn in body red over the window and splits it in two before the darker door
    // line goes on top.
    t.Line(px(0.55f, 0.0f), px(0.55f, -0.8f), QColor(150, 18, 24), 5.0);
    t.Line(px(0.55f, 0.0f), px(0.55f, -1.9f), QColor(90, 10, 14), 2.0);
    t.Line(px(-1.6f, -0.8f), px(-1.6f, -1.9f), QColor(90, 10, 14), 2.0);
    t.Line(px(2.55f, -0.85f), px(2.55f, -1.9f), QColor(90, 10, 14), 2.0);
    for (float z : {-0.3f, 1.6f})
        t.Rect(QRectF(px(z, -1.0f), QSizeF(14, 4)), QColor(220, 220, 226));
    for (float z : {-2.4f, 2.4f})
        t.Ellipse(px(z, -1.775f), 0.72 / 7.65 * 256.0, 0.72 / 2.05 * 256.0, QColor(24, 20, 20));
    t.Rect(QRectF(0, px(0, -1.7f).y(), 256, 3), QColor(230, 230, 236));
    return t.Image();
}

} // namespace

void CarModel::Write(const MediaFolder& folder)
{
    folder.WriteText("misc/car.x", XFileWriter::SingleMesh("Car", Build()));
    folder.WritePng("misc/car.png", Texture());
}
