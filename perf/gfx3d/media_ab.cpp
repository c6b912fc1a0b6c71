// Frames per second of 3D test 1 drawn from two media folders in one process:
// both characters are loaded on one device and the kit's loop draws one or
// the other in short alternating phases, so that the load of the rest of the
// machine weighs on both alike. Reports the medians and the median of the
// ratios of neighbouring phases (second folder ÷ first), and the processor
// time the whole process (the software rasteriser's threads included) spends
// per frame, which a busy machine disturbs less than the rate.
#include "../Median.h"
#include "bench/gfx3d/RenderUnit.h"
#include "bench/gfx3d/kit/RenderKit.h"
#include "bench/gfx3d/kit/RenderWindow.h"

#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QGuiApplication>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

using namespace kit;

namespace
{

// Both scenes live on the device; the frames go to the current one.
class TwoScenes : public DeviceCallbacks
{
public:
    TwoScenes(RenderUnit& first, RenderUnit& second) : units_{&first, &second} {}
    int current = 0;

    bool AcceptDevice(const DeviceCaps& c, bool w) override
    {
        return units_[0]->AcceptDevice(c, w) && units_[1]->AcceptDevice(c, w);
    }
    bool AdjustDeviceSettings(DeviceSettings& s, const DeviceCaps& c) override
    {
        return units_[0]->AdjustDeviceSettings(s, c) && units_[1]->AdjustDeviceSettings(s, c);
    }
    bool DeviceCreated(RenderDevice& d, const BackBufferDesc& b) override
    {
        return units_[0]->DeviceCreated(d, b) && units_[1]->DeviceCreated(d, b);
    }
    bool DeviceReset(RenderDevice& d, const BackBufferDesc& b) override
    {
        return units_[0]->DeviceReset(d, b) && units_[1]->DeviceReset(d, b);
    }
    void DeviceLost() override
    {
        for (RenderUnit* unit : units_)
            unit->DeviceLost();
    }
    void DeviceDestroyed() override
    {
        for (RenderUnit* unit : units_)
            unit->DeviceDestroyed();
    }
    void FrameMove(RenderDevice& d, double t, float e) override { units_[current]->FrameMove(d, t, e); }
    void FrameRender(RenderDevice& d, double t, float e) override { units_[current]->FrameRender(d, t, e); }

private:
    RenderUnit* units_[2];
};

double ProcessCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void Pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOption(
        {QStringLiteral("runs"), QStringLiteral("phases of each folder"), QStringLiteral("n"), QStringLiteral("30")});
    parser.addOption(
        {QStringLiteral("ms"), QStringLiteral("length of a phase"), QStringLiteral("ms"), QStringLiteral("1000")});
    parser.addPositionalArgument(QStringLiteral("first"), QStringLiteral("media folder"));
    parser.addPositionalArgument(QStringLiteral("second"), QStringLiteral("media folder"));
    parser.process(app);
    const QStringList folders = parser.positionalArguments();
    if (folders.size() != 2)
        parser.showHelp(2);
    const int runs = parser.value(QStringLiteral("runs")).toInt();
    const int phaseMs = parser.value(QStringLiteral("ms")).toInt();

    RenderWindow window;
    RenderUnit first(folders[0]);
    RenderUnit second(folders[1]);
    first.InitScene();
    second.InitScene();
    TwoScenes scenes(first, second);
    RenderKit kit(window, scenes);
    if (!kit.CreateDevice(false, 1024, 768)) {
        std::fprintf(stderr, "no device (media missing?)\n");
        return 1;
    }
    Pump(1000);
    std::vector<double> fps[2];
    std::vector<double> cpuMs[2];
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        for (int which = 0; which < 2; ++which) {
            scenes.current = which;
            Pump(200); // the switch settles
            const int frames0 = kit.FramesRendered();
            const double cpu0 = ProcessCpuMs();
            QElapsedTimer phase;
            phase.start();
            Pump(phaseMs);
            const int frames = std::max(1, kit.FramesRendered() - frames0);
            fps[which].push_back(frames * 1000.0 / static_cast<double>(phase.elapsed()));
            cpuMs[which].push_back((ProcessCpuMs() - cpu0) / frames);
        }
        ratios.push_back(fps[1].back() / fps[0].back());
    }
    for (const RenderUnit* unit : {&first, &second})
        std::printf("%s: %d groups on the GPU, %d on the processor\n", unit == &first ? "first " : "second",
                    unit->HardwareDraws(), unit->SoftwareDraws());
    std::printf("first:  median %.1f fps, %.2f ms processor time per frame\n", Median(fps[0]), Median(cpuMs[0]));
    std::printf("second: median %.1f fps, %.2f ms processor time per frame\n", Median(fps[1]), Median(cpuMs[1]));
    std::printf("second / first: %.3f (median of %d neighbouring phases)\n", Median(ratios), runs);
    kit.Shutdown();
    first.CleanupScene();
    second.CleanupScene();
    return 0;
}
