/*
 * Drives the rendering kit through a real window with a scripted scene, and checks its pixels, its
 * callback order and its error reporting. Squares logs each device callback by name, compiles the
 * effect text and uploads three coloured squares when the device is created, then draws and reads
 * back every frame. Each test builds a RenderWindow, a Squares and a RenderKit, creates the device
 * at 1024 × 768 and, where frames matter, pumps the Qt event loop until they arrive. Results are
 * read from the scene afterwards: the call log, the captured frame or the effect's error.
 */
#include "support/GuiTestApp.h"

#include "bench/gfx3d/kit/Effect.h"
#include "bench/gfx3d/kit/GpuMesh.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QOpenGLFunctions_3_3_Core>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace kit;

namespace
{

// A red square in front of a blue one, both given in scene conventions: the
// depth test, the 0…1 depth range and clockwise front faces all show in the
// colour of the middle pixel and of the corners.
const char* const kEffect = R"(shader vertex VS
uniform mat4 g_mWorldViewProj;
in vec3 inPosition;
in vec3 inNormal;
out vec3 vColour;
void main()
{
    gl_Position = vec4(inPosition, 1.0) * g_mWorldViewProj;
    vColour = inNormal;
}
end
shader fragment FS
in vec3 vColour;
out vec4 outColour;
void main() { outColour = vec4(vColour, 1.0); }
end
technique Draw
pass P0
vertex VS
fragment FS
)";

// Returns as soon as the condition holds or the timeout passes, whichever comes first, so callers
// must check the condition again themselves.
void PumpUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Callback sink whose calls vector the tests compare against an exact sequence; accept and
// effectText let a test force a refusal or a compile failure.
struct Squares : DeviceCallbacks {
    std::vector<std::string> calls;
    std::string effectText = kEffect;
    bool accept = true;
    DeviceCaps seenCaps;
    std::unique_ptr<Effect> effect;
    std::unique_ptr<GpuMesh> mesh;
    QImage lastFrame;

    bool AcceptDevice(const DeviceCaps& caps, bool) override
    {
        calls.push_back("accept");
        seenCaps = caps;
        return accept;
    }
    bool AdjustDeviceSettings(DeviceSettings& settings, const DeviceCaps&) override
    {
        calls.push_back("adjust");
        // A zero interval is what makes the statistics line read "vsync off" in the rate test.
        settings.presentInterval = 0;
        return true;
    }
    bool DeviceCreated(RenderDevice& device, const BackBufferDesc&) override
    {
        calls.push_back("created");
        effect = std::make_unique<Effect>();
        if (!effect->CreateFromText(device, QStringLiteral("Squares.fx"), QString::fromStdString(effectText)))
            return false;
        // Near red square (z = 2) over a far blue one (z = 4), drawn far-last;
        // a green counter-clockwise square in the lower left is culled.
        MeshGeometry g;
        // Appends four corners and two triangles; the index order alone decides the winding, and
        // the normals carry the colour, which the vertex shader passes on unchanged.
        const auto square = [&](float x0, float y0, float x1, float y1, float z, Vector3 colour, bool clockwise) {
            const auto base = static_cast<std::uint32_t>(g.positions.size());
            g.positions.insert(g.positions.end(),
                               {Vector3(x0, y0, z), Vector3(x0, y1, z), Vector3(x1, y1, z), Vector3(x1, y0, z)});
            g.normals.insert(g.normals.end(), 4, colour);
            if (clockwise)
                g.indices.insert(g.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
            else
                g.indices.insert(g.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
        };
        square(-0.5f, -0.5f, 0.5f, 0.5f, 2.0f, Vector3(1, 0, 0), true);
        square(-1.5f, -1.5f, 1.5f, 1.5f, 4.0f, Vector3(0, 0, 1), true);
        square(-3.9f, -2.9f, -2.5f, -2.0f, 3.0f, Vector3(0, 1, 0), false);
        mesh = std::make_unique<GpuMesh>();
        // A failed upload fails device creation just as a failed effect compile does.
        return mesh->Upload(device.Gl(), g);
    }
    bool DeviceReset(RenderDevice&, const BackBufferDesc& back) override
    {
        calls.push_back("reset " + std::to_string(back.width) + "x" + std::to_string(back.height));
        return true;
    }
    void DeviceLost() override { calls.push_back("lost"); }
    void DeviceDestroyed() override
    {
        calls.push_back("destroyed");
        mesh.reset();
        effect.reset();
    }
    void FrameMove(RenderDevice&, double, float) override {}
    void FrameRender(RenderDevice& device, double, float) override
    {
        // Clearing to opaque black with depth 1.0 is why a culled area reads back as (0, 0, 0).
        device.Clear(RenderDevice::ClearTarget | RenderDevice::ClearZBuffer, 0xFF000000, 1.0f, 0);
        const Matrix view = MatrixLookAtLH(Vector3(0, 0, -1), Vector3(0, 0, 0), Vector3(0, 1, 0));
        // With a 90° field from z = −1, the red square (distance 3) spans 0.5 / 3 × 384 = 64 rows
        // about the centre and the blue one (distance 5) spans 1.5 / 5 × 384 ≈ 115, so row 290
        // shows only blue.
        const Matrix proj = MatrixPerspectiveFovLH(3.14159265f / 2, 4.0f / 3.0f, 0.5f, 10.0f);
        effect->SetMatrix("g_mWorldViewProj", view * proj);
        effect->Begin();
        effect->BeginPass(0);
        mesh->Draw(0, mesh->FaceCount());
        effect->EndPass();
        effect->End();
        // Read back inside every frame, so lastFrame always holds the most recent one.
        lastFrame = device.ReadBackBuffer();
    }
};

class RenderKitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no X display";
    }
};

} // namespace

TEST_F(RenderKitTest, DrawsInSceneConventionsWithAndWithoutClipControl)
{
    for (bool clipControl : {true, false}) {
        SCOPED_TRACE(clipControl ? "clip control" : "depth rewritten in the shader");
        RenderWindow window;
        Squares scene;
        RenderKit kit(window, scene);
        // With clipControl false the feature is switched off even where the device reports it, so
        // both depth paths get tested on the same machine.
        kit.SetCapsAdjuster([clipControl](DeviceCaps& caps) { caps.clipControl = caps.clipControl && clipControl; });
        ASSERT_TRUE(kit.CreateDevice(false, 1024, 768));
        EXPECT_EQ(scene.seenCaps.maxVertexBlendMatrices, 4u);
        EXPECT_TRUE(scene.seenCaps.coreProfile);
        EXPECT_TRUE(scene.seenCaps.depthD24S8);
        // Waiting for three frames rather than one gives the read-back time to settle; the frame
        // checked is whichever came last.
        PumpUntil([&] { return kit.FramesRendered() >= 3; }, 5000);
        ASSERT_GE(kit.FramesRendered(), 3);
        const QImage& frame = scene.lastFrame;
        ASSERT_EQ(frame.size(), QSize(1024, 768));
        EXPECT_EQ(frame.pixelColor(512, 384), QColor(255, 0, 0)); // near square wins
        EXPECT_EQ(frame.pixelColor(512, 290), QColor(0, 0, 255)); // far square around it
        // The green square spans about columns 138–272 and rows 576–662, so this pixel would be
        // green if it were drawn.
        EXPECT_EQ(frame.pixelColor(200, 620), QColor(0, 0, 0));   // counter-clockwise: culled
        kit.Shutdown();
    }
}

TEST_F(RenderKitTest, CallbacksComeInTheirOrderAndTheRateIsPublished)
{
    RenderWindow window;
    Squares scene;
    int closes = 0;
    QObject::connect(&window, &RenderWindow::closeRequested, [&] { ++closes; });
    auto kit = std::make_unique<RenderKit>(window, scene);
    ASSERT_TRUE(kit->CreateDevice(false, 1024, 768));
    // CreateDevice(false, …) is expected to leave the window full screen, and the toggle further
    // down to leave it windowed.
    EXPECT_TRUE(window.IsFullScreen());
    std::shared_ptr<const FrameRate> rate = kit->FrameRateSource();
    PumpUntil([&] { return rate->Get() > 0.0; }, 4000);
    // Frames of an interval of at least a second: never more than all frames so far.
    const double published = rate->Get();
    ASSERT_GT(published, 0.0);
    EXPECT_LE(published, kit->FramesRendered());
    // The statistics line shows the rate published with it.
    EXPECT_TRUE(kit->Device()->FrameStats().startsWith(
        QStringLiteral("%1 fps (1024x768), vsync off").arg(published, 0, 'f', 2)))
        << kit->Device()->FrameStats().toStdString();
    // The toggle is expected to produce one lost and reset pair in the call log.
    kit->ToggleFullScreen();
    EXPECT_FALSE(window.IsFullScreen());
    // Destroying the kit is expected to emit closeRequested exactly once and to end the log with
    // lost and destroyed.
    kit.reset();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(scene.calls, (std::vector<std::string>{"accept", "adjust", "created", "reset 1024x768", "lost",
                                                     "reset 1024x768", "lost", "destroyed"}));
    // The rate stays readable, and unchanged, after the kit has gone.
    EXPECT_EQ(rate->Get(), published);
}

TEST_F(RenderKitTest, RefusalsAndBrokenEffectsCreateNoDevice)
{
    {
        RenderWindow window;
        Squares scene;
        scene.accept = false;
        RenderKit kit(window, scene);
        EXPECT_FALSE(kit.CreateDevice(false, 1024, 768));
        EXPECT_FALSE(kit.DeviceAccepted());
        // A refused device stops the sequence right after accept: no adjust, no created and no
        // destroyed.
        EXPECT_EQ(scene.calls, (std::vector<std::string>{"accept"}));
    }
    {
        RenderWindow window;
        Squares scene;
        // Line 9 of the file uses a name that does not exist.
        scene.effectText.replace(scene.effectText.find("vColour = inNormal;"), 19, "vColour = inNormals;");
        RenderKit kit(window, scene);
        EXPECT_FALSE(kit.CreateDevice(false, 1024, 768));
        EXPECT_TRUE(kit.DeviceAccepted());
        // A failed DeviceCreated is still followed by destroyed, with no reset in between; mesh is
        // still null then, and DeviceDestroyed resets it harmlessly.
        EXPECT_EQ(scene.calls, (std::vector<std::string>{"accept", "adjust", "created", "destroyed"}));
        EXPECT_EQ(kit.FramesRendered(), 0);
    }
}

TEST_F(RenderKitTest, ShaderErrorsNameTheEffectFileAndLine)
{
    // Reuses Squares unchanged and only copies the effect's error out before the kit tears the
    // device down.
    struct Capture : Squares {
        QString error;
        bool DeviceCreated(RenderDevice& device, const BackBufferDesc& back) override
        {
            const bool ok = Squares::DeviceCreated(device, back);
            // effect is always set here, since Squares creates it before compiling.
            error = effect->LastError();
            return ok;
        }
    } scene;
    // 19 is the length of "vColour = inNormal;", so exactly that statement is swapped for its
    // misspelled form.
    scene.effectText.replace(scene.effectText.find("vColour = inNormal;"), 19, "vColour = inNormals;");
    RenderWindow window;
    RenderKit kit(window, scene);
    EXPECT_FALSE(kit.CreateDevice(false, 1024, 768));
    EXPECT_TRUE(scene.error.startsWith(QLatin1String("Squares.fx:9: vertex shader does not compile")))
        << scene.error.toStdString();
}
