// The shadow-volume scene of 3D test 3 as the test draws it, full screen at
// 1024 × 768: frames per second for each active light count 1 … 6, the time
// of building the character's shadow volume on the CPU, and optionally one
// frame saved as a picture. With --bare the same frames come from a plain
// OpenGL loop instead (scene3_bare.cpp), the baseline of the kit's overhead.
//   scene3_frames [--bare] [--seconds S] [--runs N] [--screenshot OUT.png --lights N]
// Prints "fps:" and the six rates (medians over the runs) on the last line.
#include "../Median.h"
#include "bench/gfx3d/RenderUnit3.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"
#include "bench/gfx3d/shadow/ShadowVolumeBuilder.h"

#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{


// Frames the kit's own loop renders in the given time.
double MeasureFps(kit::RenderKit& kit, double seconds)
{
    const int first = kit.FramesRendered();
    QElapsedTimer timer;
    timer.start();
    while (timer.nsecsElapsed() < static_cast<qint64>(seconds * 1e9))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return (kit.FramesRendered() - first) / (static_cast<double>(timer.nsecsElapsed()) / 1e9);
}

void Settle(kit::RenderKit& kit, int frames)
{
    const int until = kit.FramesRendered() + frames;
    while (kit.FramesRendered() < until)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

std::vector<double> RunBareLoop(double seconds);

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    double seconds = 2.0;
    int runs = 3;
    int shotLights = 0;
    QString shotPath;
    bool bare = false;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--bare")) {
            bare = true;
            continue;
        }
        if (i + 1 >= argc)
            break;
        if (!std::strcmp(argv[i], "--seconds"))
            seconds = std::atof(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--runs"))
            runs = std::max(1, std::atoi(argv[i + 1]));
        else if (!std::strcmp(argv[i], "--screenshot"))
            shotPath = QString::fromLocal8Bit(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--lights"))
            shotLights = std::clamp(std::atoi(argv[i + 1]), 1, RenderUnit3::kLightCount);
        ++i;
    }

    if (bare) {
        std::vector<std::vector<double>> fps(RenderUnit3::kLightCount);
        for (int r = 0; r < runs; ++r) {
            const std::vector<double> one = RunBareLoop(seconds);
            if (one.size() != fps.size()) {
                std::fprintf(stderr, "plain loop: no window, context or media\n");
                return 1;
            }
            for (std::size_t i = 0; i < one.size(); ++i)
                fps[i].push_back(one[i]);
        }
        std::printf("fps:");
        for (const auto& values : fps)
            std::printf(" %.2f", Median(values));
        std::printf("\n");
        return 0;
    }

    kit::RenderWindow window;
    RenderUnit3 scene;
    scene.InitScene();
    scene.StartSampling();
    kit::RenderKit kit(window, scene);
    if (!kit.CreateDevice(false, 1024, 768)) {
        std::fprintf(stderr, "no device\n");
        return 1;
    }
    std::printf("renderer: %s\n", qPrintable(kit.Caps().renderer));

    if (!shotPath.isEmpty()) {
        while (scene.ActiveLightCount() < shotLights)
            scene.RaiseActiveLightCount();
        Settle(kit, 3);
        QImage picture;
        QObject::connect(&kit, &kit::RenderKit::frameRendered, [&] {
            if (picture.isNull())
                picture = kit.Device()->ReadBackBuffer();
        });
        Settle(kit, 1);
        return picture.save(shotPath) ? 0 : 1;
    }

    const kit::MeshData& data = scene.Character()->Data();
    TriangleMesh input;
    input.positions = data.positions;
    input.indices = data.indices;
    std::vector<double> build;
    for (int r = 0; r < std::max(runs, 5); ++r) {
        QElapsedTimer timer;
        timer.start();
        const ShadowVolumeResult result = BuildShadowVolumeMesh(input);
        build.push_back(static_cast<double>(timer.nsecsElapsed()) / 1e6);
        if (!result.mesh)
            std::printf("shadow volume build failed\n");
    }
    std::printf(
        "character: %zu faces -> shadow volume %zu vertices, %zu faces, %s indices; build %.2f ms (median of %zu)\n",
        data.FaceCount(), scene.ShadowVolume().VertexCount(), scene.ShadowVolume().FaceCount(),
        scene.ShadowVolume().Uses32BitIndices() ? "32-bit" : "16-bit", Median(build), build.size());

    Settle(kit, 5);
    std::vector<std::vector<double>> fps(RenderUnit3::kLightCount);
    for (int r = 0; r < runs; ++r) {
        // Lights only grow, as in the test: a fresh count per run.
        scene.StartSampling();
        for (int lights = 1; lights <= RenderUnit3::kLightCount; ++lights) {
            if (lights > 1)
                scene.RaiseActiveLightCount();
            Settle(kit, 2);
            fps[static_cast<std::size_t>(lights - 1)].push_back(MeasureFps(kit, seconds));
        }
    }
    kit.Shutdown();
    std::printf("fps:");
    for (const auto& values : fps)
        std::printf(" %.2f", Median(values));
    std::printf("\n");
    return 0;
}
