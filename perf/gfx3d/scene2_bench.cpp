// Frame rate of 3D test 2 (the shadow-map room) on this machine, through the
// render kit and through a bare GL loop drawing the same frame, alternately in
// the same process; medians and the kit's share (kit fps ÷ bare fps).
// --screenshot FILE saves the kit's frame after three seconds of rendering instead;
// --size WxH sets the back buffer (a small one leaves the processor's work
// a larger share of the frame).

#include "../Median.h"
#include "scene2_bare.h"

#include "bench/gfx3d/RenderUnit2.h"
#include "bench/gfx3d/kit/RenderDevice.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{

// main overwrites every field except warmUp, which is 1 s for measuring and 3 s for a screenshot.
struct Options {
    QString media;
    int width = 1024;
    int height = 768;
    double seconds = 5.0;
    double warmUp = 1.0;
};

void RunEvents(double seconds)
{
    QEventLoop loop;
    // Runs a nested event loop for the given time so the kit's event-driven rendering can proceed.
    // The seconds are truncated to whole milliseconds.
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

// Frames per second through the kit; < 0 when the device cannot be made.
double RunKit(const Options& options, const QString& screenshot = {})
{
    RenderUnit2 unit(options.media);
    unit.InitScene();
    kit::RenderWindow window;
    double fps = -1.0;
    {
        // The kit lives in an inner scope, so it is destroyed before unit.CleanupScene runs.
        kit::RenderKit renderKit(window, unit);
        if (!renderKit.CreateDevice(false, options.width, options.height))
            return -1.0;
        // Frames drawn during the warm-up are not counted.
        RunEvents(options.warmUp);
        if (!screenshot.isEmpty()) {
            const bool saved = renderKit.Device()->ReadBackBuffer().save(screenshot, "png");
            renderKit.Shutdown();
            unit.CleanupScene();
            // Returns 0.0 for a saved picture and -1.0 otherwise, which main tests with < 0.
            return saved ? 0.0 : -1.0;
        }
        const int first = renderKit.FramesRendered();
        QElapsedTimer clock;
        clock.start();
        RunEvents(options.seconds);
        // For example, 600 frames in 5.0 s gives 120 fps.
        fps = (renderKit.FramesRendered() - first) / (clock.nsecsElapsed() / 1e9);
        renderKit.Shutdown();
    }
    unit.CleanupScene();
    return fps;
}

double RunBare(const Options& options)
{
    QWindow window;
    window.setSurfaceType(QSurface::OpenGLSurface);
    window.setFlags(Qt::Window | Qt::FramelessWindowHint);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        window.setGeometry(screen->geometry());
    window.show();
    QElapsedTimer clock;
    clock.start();
    // Waits at most 5 s for the window to be exposed, then goes on regardless and leaves it to
    // Create to succeed or fail.
    while (!window.isExposed() && clock.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    BareShadowLoop bare(options.media);
    if (!bare.Create(window, options.width, options.height)) {
        std::fprintf(stderr, "bare loop: %s\n", bare.Error().toLocal8Bit().constData());
        return -1.0;
    }
    // Elapsed time goes to the objects' motion, as in the kit's loop.
    double last = 0.0;
    // Each call passes the seconds since the previous call as the motion step, and lets pending
    // window events through after drawing.
    const auto frame = [&] {
        const double now = clock.nsecsElapsed() / 1e9;
        bare.RenderFrame(static_cast<float>(now - last));
        last = now;
        QCoreApplication::processEvents();
    };
    // Restarting the clock matches last = 0, so the first frame's step starts from here.
    clock.restart();
    while (clock.nsecsElapsed() / 1e9 < options.warmUp)
        frame();
    // Only frames after the warm-up are counted.
    const double start = clock.nsecsElapsed() / 1e9;
    int frames = 0;
    while (clock.nsecsElapsed() / 1e9 - start < options.seconds) {
        frame();
        ++frames;
    }
    return frames / (clock.nsecsElapsed() / 1e9 - start);
}


} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption media(QStringLiteral("media"), QStringLiteral("Folder of the meshes and effects."),
                                   QStringLiteral("dir"));
    const QCommandLineOption runs(QStringLiteral("runs"), QStringLiteral("Measurements of each kind."),
                                  QStringLiteral("n"), QStringLiteral("3"));
    const QCommandLineOption seconds(QStringLiteral("seconds"), QStringLiteral("Length of one measurement."),
                                     QStringLiteral("s"), QStringLiteral("5"));
    const QCommandLineOption screenshot(
        QStringLiteral("screenshot"), QStringLiteral("Save the kit's frame as PNG and stop."), QStringLiteral("file"));
    const QCommandLineOption size(QStringLiteral("size"),
                                  QStringLiteral("Back buffer, e.g. 320x240 to weigh the processor's share more."),
                                  QStringLiteral("WxH"), QStringLiteral("1024x768"));
    parser.addOptions({media, runs, seconds, screenshot, size});
    parser.process(app);

    Options options;
    // Without --media, files are looked for next to the executable.
    options.media = parser.isSet(media) ? parser.value(media) : QCoreApplication::applicationDirPath();
    options.seconds = parser.value(seconds).toDouble();
    // For example, "320x240" splits into 320 and 240. Inputs such as "320" or "0x240" end the
    // program with exit code 2.
    const QStringList wh = parser.value(size).split(QLatin1Char('x'));
    if (wh.size() != 2 || wh[0].toInt() <= 0 || wh[1].toInt() <= 0) {
        std::fprintf(stderr, "--size: WIDTHxHEIGHT\n");
        return 2;
    }
    options.width = wh[0].toInt();
    options.height = wh[1].toInt();
    if (parser.isSet(screenshot)) {
        // Long enough for the statistics line to show a measured rate.
        options.warmUp = 3.0;
        if (RunKit(options, parser.value(screenshot)) < 0) {
            std::fprintf(stderr, "no frame to save\n");
            return 1;
        }
        return 0;
    }

    std::vector<double> kitFps;
    std::vector<double> bareFps;
    // Each run measures the kit and then the bare loop, so the two kinds alternate within one
    // process.
    for (int run = 0; run < parser.value(runs).toInt(); ++run) {
        const double k = RunKit(options);
        const double b = RunBare(options);
        // Either measurement failing ends the program with exit code 1.
        if (k < 0 || b < 0) {
            std::fprintf(stderr, "no device\n");
            return 1;
        }
        // For example, kit 114 fps against bare 120 fps gives a share of 0.950.
        std::printf("run %d: kit %.1f fps, bare GL %.1f fps, share %.3f\n", run + 1, k, b, k / b);
        std::fflush(stdout);
        kitFps.push_back(k);
        bareFps.push_back(b);
    }
    // Each list gets its own median, and the printed share is the ratio of those two medians.
    const double k = Median(kitFps);
    const double b = Median(bareFps);
    std::printf("test 2, %dx%d: kit %.1f fps, bare GL %.1f fps (medians of %zu); kit share %.3f (aim >= 0.95)\n",
                options.width, options.height, k, b, kitFps.size(), k / b);
    return 0;
}
