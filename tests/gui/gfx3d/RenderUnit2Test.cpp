/*
 * Checks RenderUnit2's scene in three ways. Without a device, it checks where the objects start
 * and how they turn with elapsed time. With a GL device, it checks that the sphere's shadow
 * darkens the room, that spoiled media or a weakened adapter stops device creation, and that
 * TTest3d2Frm reports its frame rate into slot 19. MediaCopy gives each GL case its own editable
 * media folder. RayScene rebuilds the drawn triangles in world space so the shadow test can find a
 * shadowed point and a lit point by casting rays. It projects both points to pixels and compares
 * them in the read-back frame.
 */
#include "support/GuiTestApp.h"
#include "support/PixelProbe.h"
#include "support/RecordingRunContext.h"

#include "bench/gfx3d/RenderUnit2.h"
#include "bench/gfx3d/TTest3d2Frm.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
#include "common/ProgramFolder.h"
#include "run/ScoreRules.h"

#include <glm/geometric.hpp>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <optional>
#include <vector>

using kit::Matrix;
using kit::Vector3;
using kit::Vector4;

namespace
{

constexpr float kPi = std::numbers::pi_v<float>;

// Compares all sixteen elements with EXPECT rather than ASSERT, so every differing element is
// reported with its row and column, not just the first.
void ExpectMatrixNear(const Matrix& actual, const Matrix& expected, float tolerance)
{
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual(r, c), expected(r, c), tolerance) << "row " << r << ", column " << c;
}

// Runs the Qt event loop in slices of at most 10 ms until the condition holds or the timeout
// passes. It does not fail on timeout, so each caller asserts the condition afterwards.
void PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is checked before each slice, so a condition that already holds returns
    // without processing any events.
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// A copy of the generated media (effect, meshes, textures) that a test may
// change: drop a file, or paint the room's walls and floor one flat colour.
class MediaCopy
{
public:
    // Walks ProgramFolder recursively for meshes, textures and effects and copies each one to the
    // same relative path inside the temporary folder. For example, "airplane/airplane 2.x" lands
    // in an "airplane" subfolder, which mkpath creates before the copy.
    MediaCopy()
    {
        const QDir from(ProgramFolder());
        QDirIterator it(from.path(), {"*.x", "*.png", "*.fx"}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString source = it.next();
            const QString target = dir_.filePath(from.relativeFilePath(source));
            QDir().mkpath(QFileInfo(target).path());
            QFile::copy(source, target);
        }
    }
    QString Root() const { return dir_.path(); }
    bool Remove(const QString& file) { return QFile::remove(dir_.filePath(file)); }
    // Truncates or creates the file and returns true only if it opened and every byte of the text
    // was written.
    bool Write(const QString& file, const QByteArray& text)
    {
        QFile out(dir_.filePath(file));
        return out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(text) == text.size();
    }
    // Replaces the file with a 16 × 16 PNG filled with one colour, whatever the file held before.
    bool Paint(const QString& file, QRgb colour)
    {
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(colour);
        return image.save(dir_.filePath(file), "png");
    }

private:
    // QTemporaryDir deletes the folder and its copies when the MediaCopy is destroyed, so each
    // loop iteration starts from fresh media.
    QTemporaryDir dir_;
};

// The scene's triangles in world space, for finding by ray where the light
// falls and what the camera sees.
class RayScene
{
public:
    // t is measured in lengths of the cast direction, not in world units. The defaults, infinite t
    // and object -1, mean nothing was hit.
    struct Hit {
        float t = std::numeric_limits<float>::infinity();
        int object = -1;
        Vector3 normal{0.0f};
    };

    // Each index triple becomes one world-space triangle tagged with the object number. The i + 2
    // < size bound drops trailing indices that do not make a whole triangle.
    void Add(const kit::Mesh& mesh, const Matrix& world, int object)
    {
        const kit::MeshData& data = mesh.Data();
        for (std::size_t i = 0; i + 2 < data.indices.size(); i += 3) {
            Triangle t;
            t.a = kit::Vec3TransformCoord(data.positions[data.indices[i]], world);
            t.b = kit::Vec3TransformCoord(data.positions[data.indices[i + 1]], world);
            t.c = kit::Vec3TransformCoord(data.positions[data.indices[i + 2]], world);
            t.object = object;
            triangles_.push_back(t);
        }
    }

    // The nearest hit along origin + t·direction, t > a little, skipping one object.
    Hit Cast(const Vector3& origin, const Vector3& direction, int skip = -1) const
    {
        // Möller–Trumbore test against every triangle. A determinant near zero means the ray runs
        // parallel to the triangle's plane. u and v outside the barycentric bounds put the
        // crossing outside the triangle. Keeping the smallest t above 1e-4 gives the nearest hit
        // in front of the origin and keeps a ray from hitting the surface it starts on.
        Hit best;
        for (const Triangle& tri : triangles_) {
            if (tri.object == skip)
                continue;
            const Vector3 e1 = tri.b - tri.a;
            const Vector3 e2 = tri.c - tri.a;
            const Vector3 p = glm::cross(direction, e2);
            const float det = glm::dot(e1, p);
            if (std::fabs(det) < 1e-12f)
                continue;
            const Vector3 s = origin - tri.a;
            const float u = glm::dot(s, p) / det;
            if (u < 0.0f || u > 1.0f)
                continue;
            const Vector3 q = glm::cross(s, e1);
            const float v = glm::dot(direction, q) / det;
            if (v < 0.0f || u + v > 1.0f)
                continue;
            const float t = glm::dot(e2, q) / det;
            if (t > 1e-4f && t < best.t) {
                best.t = t;
                best.object = tri.object;
                // The normal follows the triangle's winding (e1 × e2), so it may point away from
                // the ray.
                best.normal = kit::Vec3Normalize(glm::cross(e1, e2));
            }
        }
        return best;
    }

    // Nothing of the scene lies between eye and point.
    bool Sees(const Vector3& eye, const Vector3& point, int object) const
    {
        // The direction is point − eye unnormalised, so the point itself lies at t = 1. The point
        // counts as seen only if the nearest hit is the named object within 1e-3 of t = 1; any
        // nearer triangle, of any object, hides it.
        const Hit hit = Cast(eye, point - eye);
        return hit.object == object && std::fabs(hit.t - 1.0f) < 1e-3f;
    }

private:
    struct Triangle {
        Vector3 a, b, c;
        int object = -1;
    };
    std::vector<Triangle> triangles_;
};

// Brightness of the 3 × 3 pixels around a point of the frame.
double Brightness(const QImage& frame, const QPoint& centre)
{
    // Sums PixelProbe's mean over the 3 × 3 square whose top-left corner is one pixel up and left
    // of the centre.
    return PixelProbe::MeanRgb(frame, QRect(centre - QPoint(1, 1), QSize(3, 3))).Sum();
}

class RenderUnit2Gl : public ::testing::Test
{
protected:
    // Every GL test is skipped, not failed, when no GUI application can be made.
    void SetUp() override
    {
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no X display";
    }
};

} // namespace

TEST(RenderUnit2Objects, StartFromTheirPlacesInTheRoom)
{
    struct Expected {
        const char* file;
        Vector4 rows[4];
    };
    // Every arrow shares one 3 × 3 part, which sends x to 5.5 z, y to 5.5 z… more precisely: x to
    // 5.5 x, y to 5.5 z, and z to −9 y. The eight arrows differ only in the translation row. The
    // airplane's rows are a scale of 0.5 turned 30° about z: 0.5·cos 30° = 0.43301 and 0.5·sin 30°
    // = 0.25.
    const Vector4 a0(5.5f, 0, 0, 0), a1(0, 0, 5.5f, 0), a2(0, -9, 0, 0);
    const Expected expected[RenderUnit2::kObjectCount] = {
        {"room.x", {{3.5f, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3.5f, 0}, {0, 0, 0, 1}}},
        {"airplane/airplane 2.x",
         {{0.43301f, 0.25f, 0, 0}, {-0.25f, 0.43301f, 0, 0}, {0, 0, 0.5f, 0}, {5, 1.33975f, 0, 1}}},
        {"misc/car.x", {{0.8f, 0, 0, 0}, {0, 0.8f, 0, 0}, {0, 0, 0.8f, 0}, {-14.5f, -7.1f, 0, 1}}},
        {"misc/sphere.x", {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, -7, 0, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {5, 0.2f, 5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {5, 0.2f, -5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-5, 0.2f, 5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-5, 0.2f, -5, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {14, 0.2f, 14, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {14, 0.2f, -14, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-14, 0.2f, 14, 1}}},
        {"UI/arrow.x", {a0, a1, a2, {-14, 0.2f, -14, 1}}},
        {"ring.x", {{0.9f, 0, 0, 0}, {0, 0.9f, 0, 0}, {0, 0, 0.9f, 0}, {-14.5f, -9, 0, 1}}},
        {"ring.x", {{0.9f, 0, 0, 0}, {0, 0.9f, 0, 0}, {0, 0, 0.9f, 0}, {14.5f, -9, 0, 1}}},
    };
    RenderUnit2 unit(ProgramFolder());
    unit.InitScene();
    // Worlds are compared exactly with EXPECT_EQ after ResetObjects, so the table's starting
    // matrices must come through unchanged.
    unit.ResetObjects();
    for (int i = 0; i < RenderUnit2::kObjectCount; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        EXPECT_STREQ(RenderUnit2::ObjectTable()[static_cast<std::size_t>(i)].file, e.file);
        const Matrix m = Matrix::FromRows(e.rows[0], e.rows[1], e.rows[2], e.rows[3]);
        EXPECT_EQ(unit.Object(i).World(), m);
    }
}

TEST(RenderUnit2Objects, TurnByElapsedTimeWhateverTheFrameRate)
{
    const auto& table = RenderUnit2::ObjectTable();
    // Ten seconds of motion. The airplane turns 2.5π about Y and the car −2.5π, both applied after
    // their start worlds, which is π/4 rad/s each. The sphere turns −10π/6 about a tilted axis
    // applied before its world, which is −π/6 rad/s.
    const Matrix airplane = table[1].world * kit::MatrixRotationY(2.5f * kPi);
    const Matrix car = table[2].world * kit::MatrixRotationY(-2.5f * kPi);
    const Matrix sphere = kit::MatrixRotationAxis(Vector3(0.1f, 1.0f, -0.2f), -10.0f * kPi / 6) * table[3].world;

    // Ten seconds as 600 even frames, and as 37 uneven ones.
    std::vector<float> even(600, 1.0f / 60);
    std::vector<float> uneven;
    float rest = 10.0f;
    for (int i = 0; rest > 1e-6f; ++i) {
        // Step lengths cycle through 0.05, 0.175, 0.3, 0.425 and 0.55 s, so each cycle of five
        // covers 1.5 s. The min cuts the last step to whatever remains, so the steps add up to ten
        // seconds.
        const float step = std::min(rest, 0.05f + 0.5f * static_cast<float>(i % 5) / 4);
        uneven.push_back(step);
        rest -= step;
    }
    // Each frame split gets a fresh unit, so both runs start from the table's worlds and must land
    // on the same matrices.
    for (const auto* frames : {&even, &uneven}) {
        SCOPED_TRACE(frames->size());
        RenderUnit2 unit(ProgramFolder());
        unit.InitScene();
        unit.ResetObjects();
        for (float elapsed : *frames)
            unit.MoveObjects(elapsed);
        ExpectMatrixNear(unit.Object(1).World(), airplane, 2e-4f);
        ExpectMatrixNear(unit.Object(2).World(), car, 2e-3f); // larger translation, same angle
        ExpectMatrixNear(unit.Object(3).World(), sphere, 2e-4f);
        EXPECT_EQ(unit.Object(0).World(), table[0].world); // the room stands still
    }
}

TEST_F(RenderUnit2Gl, ShadowFallsWhereTheSphereHidesTheLight)
{
    constexpr int kRoom = 0;
    constexpr int kSphere = 3;
    constexpr int kLightModel = RenderUnit2::kObjectCount;
    // Runs once with clip control and once without, to cover both depth paths.
    for (bool clipControl : {true, false}) {
        SCOPED_TRACE(clipControl ? "clip control" : "depth rewritten in the shader");
        // Flat walls and floor: brightness differences are the light's alone.
        MediaCopy media;
        // Floor and walls are painted the same grey before the unit loads, so the brightness
        // compared below differs only by lighting.
        ASSERT_TRUE(media.Paint("room_floor.png", qRgb(200, 200, 200)));
        ASSERT_TRUE(media.Paint("room_wall.png", qRgb(200, 200, 200)));
        RenderUnit2 unit(media.Root());
        unit.InitScene();
        kit::RenderWindow window;
        kit::RenderKit renderKit(window, unit);
        // The &= leaves the adapter's own clipControl when the flag is true, and forces it off
        // when the flag is false; it can never turn clip control on.
        renderKit.SetCapsAdjuster([clipControl](kit::DeviceCaps& caps) { caps.clipControl &= clipControl; });
        ASSERT_TRUE(renderKit.CreateDevice(true, 800, 600));
        // Waits up to ten seconds for at least two frames, then asserts they came.
        PumpUntil([&] { return renderKit.FramesRendered() >= 2; }, 10000);
        ASSERT_GE(renderKit.FramesRendered(), 2);
        const QImage frame = renderKit.Device()->ReadBackBuffer();
        ASSERT_EQ(frame.size(), QSize(800, 600));

        // The scene as the frame was drawn.
        RayScene scene;
        for (int i = 0; i < RenderUnit2::kObjectCount; ++i)
            scene.Add(unit.Object(i).Mesh(), unit.Object(i).World(), i);
        // Copied before the light's own model is added. Rays from the light use scene, so they are
        // not stopped by that model. Rays from the camera use viewed, which includes it.
        RayScene viewed = scene;
        viewed.Add(unit.LightModel().Mesh(), unit.LightCamera().GetWorldMatrix(), kLightModel);
        const Vector3 light = unit.LightCamera().GetEyePt();
        const Vector3 ahead = unit.LightCamera().GetWorldAhead();
        const Vector3 camera = unit.ViewCamera().GetEyePt();
        // Row-vector convention: view times projection, applied with Vec4Transform.
        const Matrix viewProj = unit.ViewCamera().GetViewMatrix() * unit.ViewCamera().GetProjMatrix();
        const auto inCone = [&](const Vector3& p) {
            // The point must lie inside half the light's field of view, with 0.05 added to the
            // cosine so points near the cone's edge are rejected.
            return glm::dot(kit::Vec3Normalize(p - light), ahead) > std::cos(unit.LightFov() / 2) + 0.05f;
        };
        const auto pixel = [&](const Vector3& p) -> std::optional<QPoint> {
            const Vector4 clip = kit::Vec4Transform(Vector4(p, 1.0f), viewProj);
            // Maps NDC to pixels, flipping y because image rows run downwards. For example, clip
            // x/w = 0 gives x = 400, and y/w = 0.5 gives y = 150. Points within a few pixels of
            // the left, right or bottom edge, or in the top 30 rows, are rejected, which keeps the
            // 3 × 3 probe inside the frame.
            const int x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * 800);
            const int y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * 600);
            if (x < 4 || y < 30 || x > 795 || y > 595)
                return std::nullopt;
            return QPoint(x, y);
        };

        // A point of the room the sphere hides from the light, seen by the camera.
        const Vector3 centre = kit::Vec3TransformCoord(Vector3(0.0f), unit.Object(kSphere).World());
        const Vector3 towards = kit::Vec3Normalize(centre - light);
        // right and up span a plane square to the light-to-sphere line, around which the candidate
        // rays are aimed.
        const Vector3 right = kit::Vec3Normalize(glm::cross(Vector3(0, 1, 0), towards));
        const Vector3 up = glm::cross(towards, right);
        std::optional<Vector3> shadowed;
        Vector3 surface(0.0f);
        // Offsets of 2·reach run from 0 to about 2.4 units in twelve directions π/6 apart. The
        // search stops at the first point that passes every check.
        for (float reach = 0.0f; reach <= 1.2f && !shadowed; reach += 0.2f) {
            for (float angle = 0.0f; angle < 2 * kPi && !shadowed; angle += kPi / 6) {
                const Vector3 through = centre + 2.0f * reach * (std::cos(angle) * right + std::sin(angle) * up);
                // The light's ray must reach the sphere first, which shows the sphere blocks the
                // light there. A second cast that skips the sphere then finds the room surface
                // behind it.
                if (scene.Cast(light, through - light).object != kSphere)
                    continue;
                const RayScene::Hit behind = scene.Cast(light, through - light, kSphere);
                if (behind.object != kRoom)
                    continue;
                // Because the direction was left unnormalised, t scales the whole light-to-through
                // vector to reach the room surface.
                const Vector3 p = light + behind.t * (through - light);
                if (inCone(p) && pixel(p) && viewed.Sees(camera, p, kRoom)) {
                    shadowed = p;
                    surface = behind.normal;
                }
            }
        }
        ASSERT_TRUE(shadowed) << "no shadow of the sphere in view";

        // A point of the same wall or floor, a few units away, in the light.
        const Vector3 along1 =
            kit::Vec3Normalize(glm::cross(surface, std::fabs(surface.z) > 0.9f ? Vector3(0, 1, 0) : Vector3(0, 0, 1)));
        const Vector3 along2 = glm::cross(surface, along1);
        std::optional<Vector3> lit;
        // Tries 3 to 6 units both ways along each in-plane direction and keeps the first point
        // that is in the cone, on screen, seen from the camera, and reached by the light with
        // nothing in between.
        for (float distance : {3.0f, 4.0f, 5.0f, 6.0f, -3.0f, -4.0f, -5.0f, -6.0f}) {
            for (const Vector3& along : {along1, along2}) {
                const Vector3 p = *shadowed + distance * along;
                if (!lit && inCone(p) && pixel(p) && scene.Sees(light, p, kRoom) && viewed.Sees(camera, p, kRoom))
                    lit = p;
            }
        }
        ASSERT_TRUE(lit) << "no lit point beside the shadow";

        // The shadowed spot must be under 60 % as bright as the lit spot beside it.
        const double dark = Brightness(frame, *pixel(*shadowed));
        const double bright = Brightness(frame, *pixel(*lit));
        EXPECT_LT(dark, 0.6 * bright) << "shadowed at (" << pixel(*shadowed)->x() << ", " << pixel(*shadowed)->y()
                                      << ") " << dark << ", lit at (" << pixel(*lit)->x() << ", " << pixel(*lit)->y()
                                      << ") " << bright;
        // The kit is shut down before the scene is cleaned up, each iteration.
        renderKit.Shutdown();
        unit.CleanupScene();
    }
}

// Each case spoils one thing in a fresh media copy. Creation must then fail even though the
// adapter was accepted, which shows the refusal came from loading.
TEST_F(RenderUnit2Gl, MissingOrBrokenMediaCreateNoDevice)
{
    const auto drop = [](const char* file) {
        return [file](MediaCopy& m) { return m.Remove(QString::fromUtf8(file)); };
    };
    // An effect that compiles but lacks the light model's technique.
    const QByteArray partial =
        "shader vertex V\nin vec3 inPosition;\nvoid main() { gl_Position = vec4(inPosition, 1.0); }\n"
        "end\nshader fragment F\nout vec4 c;\nvoid main() { c = vec4(1.0); }\nend\n"
        "technique RenderShadow\npass P\nvertex V\nfragment F\n"
        "technique RenderScene\npass P\nvertex V\nfragment F\n";
    // Per the table test, ring.x is the mesh of objects 12 and 13, so dropping it removes both
    // rings.
    const std::vector<std::pair<const char*, std::function<bool(MediaCopy&)>>> cases = {
        {"no effect", drop("ShadowMap.fx")},
        {"no room", drop("room.x")},
        {"no second ring", drop("ring.x")},
        {"no airplane", drop("airplane/airplane 2.x")},
        {"no light model", drop("spotlight.x")},
        {"effect that does not compile",
         [](MediaCopy& m) {
             // Reads the effect from ProgramFolder, not the copy, then writes it back with the
             // semicolon after "gl_Position = clip" removed.
             QFile real(QDir(ProgramFolder()).filePath("ShadowMap.fx"));
             return real.open(QIODevice::ReadOnly) &&
                    m.Write("ShadowMap.fx", real.readAll().replace("gl_Position = clip;", "gl_Position = clip"));
         }},
        {"effect without RenderLight", [&](MediaCopy& m) { return m.Write("ShadowMap.fx", partial); }},
    };
    for (const auto& [name, spoil] : cases) {
        SCOPED_TRACE(name);
        MediaCopy media;
        ASSERT_TRUE(spoil(media));
        RenderUnit2 unit(media.Root());
        unit.InitScene();
        kit::RenderWindow window;
        kit::RenderKit renderKit(window, unit);
        EXPECT_FALSE(renderKit.CreateDevice(true, 320, 240));
        EXPECT_TRUE(renderKit.DeviceAccepted()); // refused by creation, not by the adapter
        EXPECT_FALSE(renderKit.HasDevice());
        unit.CleanupScene();
    }
}

TEST_F(RenderUnit2Gl, AdapterWithoutFloatOrColourCubeTargetsIsRefused)
{
    // Each adjuster removes one capability from the real adapter. Setting both version parts to 2
    // reports GL 2.2.
    const std::vector<std::pair<const char*, std::function<void(kit::DeviceCaps&)>>> adapters = {
        {"no R32F cube target", [](kit::DeviceCaps& caps) { caps.r32fCubeTarget = false; }},
        {"no RGBA8 cube target", [](kit::DeviceCaps& caps) { caps.rgba8CubeTarget = false; }},
        {"no blending into the back buffer", [](kit::DeviceCaps& caps) { caps.rgba8Blending = false; }},
        {"shading language below 3.30", [](kit::DeviceCaps& caps) { caps.glMinor = caps.glMajor = 2; }},
    };
    for (const auto& [name, adjust] : adapters) {
        SCOPED_TRACE(name);
        RenderUnit2 unit(ProgramFolder());
        unit.InitScene();
        kit::RenderWindow window;
        kit::RenderKit renderKit(window, unit);
        renderKit.SetCapsAdjuster(adjust);
        EXPECT_FALSE(renderKit.CreateDevice(true, 320, 240));
        // DeviceAccepted false shows the adapter check refused the device before any loading.
        EXPECT_FALSE(renderKit.DeviceAccepted());
        unit.CleanupScene();
    }
    // The adapter as it is passes: the refusals above are the adjustments' doing.
    RenderUnit2 unit(ProgramFolder());
    unit.InitScene();
    kit::RenderWindow window;
    kit::RenderKit renderKit(window, unit);
    EXPECT_TRUE(renderKit.CreateDevice(true, 320, 240));
    renderKit.Shutdown();
    unit.CleanupScene();
}

TEST_F(RenderUnit2Gl, TestTwoScoresItsFrameRateIntoSlot19)
{
    // Short sampling: readings once the kit has published a rate.
    TTest3d2Frm form(std::make_unique<RenderUnit2>(ProgramFolder()), FpsSampler::Timing{3000, 1000, 3}, 200);
    RecordingRunContext context;
    bool finished = false;
    form.ShowWindow();
    form.StartTest(context, [&] { finished = true; });
    PumpUntil([&] { return finished; }, 20000);
    ASSERT_TRUE(finished);
    ASSERT_EQ(context.reports.size(), 1u);
    // The reported rate is the mean of the three readings, floored. For example, a sum of 181.7
    // gives 60.
    const auto fps = static_cast<std::int32_t>(std::floor(form.Sampler().FpsSum() / 3));
    EXPECT_GE(fps, 1) << "frames were drawn: " << form.Sampler().FpsSum();
    EXPECT_EQ(context.reports[0].slot, 19);
    EXPECT_EQ(context.reports[0].detail, QString::number(fps) + QStringLiteral(" fps"));
    // Slot 19's reference: 724 fps are worth 5000 points.
    EXPECT_EQ(context.reports[0].score, ScoreRules::RateScore(fps, 5000, 724, false));
}

TEST_F(RenderUnit2Gl, TestTwoWithoutCubeTargetsOrMediaScoresOneToFour)
{
    const auto noFloatCube = [](kit::DeviceCaps& caps) { caps.r32fCubeTarget = false; };
    const auto noColourCube = [](kit::DeviceCaps& caps) { caps.rgba8CubeTarget = false; };
    struct Case {
        const char* name;
        std::function<void(kit::DeviceCaps&)> adjust;
        const char* missing;
    };
    // A null adjust leaves the adapter as it is, and a null missing keeps all media.
    const std::vector<Case> cases = {{"no R32F cube target", noFloatCube, nullptr},
                                     {"no RGBA8 cube target", noColourCube, nullptr},
                                     {"no car mesh", nullptr, "misc/car.x"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MediaCopy media;
        if (c.missing) {
            ASSERT_TRUE(media.Remove(QString::fromUtf8(c.missing)));
        }
        // A shorter timing than the scoring test, since these runs report 0 fps without sampling
        // any frames.
        TTest3d2Frm form(std::make_unique<RenderUnit2>(media.Root()), FpsSampler::Timing{1500, 500, 3}, 200);
        if (c.adjust)
            form.SetCapsAdjuster(c.adjust);
        RecordingRunContext context;
        bool finished = false;
        form.ShowWindow();
        form.StartTest(context, [&] { finished = true; });
        PumpUntil([&] { return finished; }, 5000);
        ASSERT_TRUE(finished);
        ASSERT_EQ(context.reports.size(), 1u);
        EXPECT_EQ(context.reports[0].slot, 19);
        // A refused or failed device reports "0 fps" with a score from 1 to 4, and its sampler
        // records nothing.
        EXPECT_EQ(context.reports[0].detail, QStringLiteral("0 fps"));
        EXPECT_GE(context.reports[0].score, 1);
        EXPECT_LE(context.reports[0].score, 4);
        EXPECT_EQ(form.Sampler().FpsSum(), 0.0);
    }
}
