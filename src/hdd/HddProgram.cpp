#include "hdd/HddProgram.h"

#include "common/DiskResultNames.h"
#include "hdd/HddController.h"
#include "hdd/HddWindow.h"
#include "hdd/MeasurementLock.h"
#include "hdd/StarterWatch.h"
#include "hdd/TerminationSignal.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>

namespace
{

// Benchmark's window-less run starts hdd where there is no display, and a
// display named may have gone: Qt would abort, so the measurement then runs
// without a visible window. Otherwise Qt's own choice, in its own order.
void UseOffscreenWithoutDisplay()
{
    if (!qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        return;
    const QByteArray session = qgetenv("XDG_SESSION_TYPE");
    QByteArray platforms;
    if (session == "wayland" || (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && session != "x11"))
        platforms += "wayland;";
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        platforms += "xcb;";
    qputenv("QT_QPA_PLATFORM", platforms + "offscreen");
}

} // namespace

HddProgram::HddProgram()
    : HddProgram(HddConfig::ForSize(DataFolder(), HddConfig::kFullSizeMiB), QString::fromLatin1(DiskResultNames::kKey))
{
}

HddProgram::HddProgram(HddConfig config, QString resultKey)
    : config_(std::move(config)), resultKey_(std::move(resultKey))
{
}

int HddProgram::Run(int& argc, char** argv, const std::function<void()>& withApplication) const
{
    // Before anything is cleared or removed: those would be the other one's.
    const MeasurementLock lock(config_);
    if (lock.Get() == MeasurementLock::State::Busy) {
        const QString text = QStringLiteral("Inny program hdd mierzy już dysk w folderze „%1”. Ten kończy pracę bez "
                                            "pomiaru.\n")
                                 .arg(config_.folder);
        std::fputs(text.toLocal8Bit().constData(), stderr);
        return HddController::Busy;
    }

    UseOffscreenWithoutDisplay();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("hdd"));
    const StarterWatch starter(qEnvironmentVariableIntValue(DiskResultNames::kStarterVariable));
    if (!starter.StarterRunning())
        return HddController::Terminated; // nobody is left to read the results
    if (withApplication)
        withApplication();
    TerminationSignal termination;
    HddWindow window;
    HddController controller(config_, window, resultKey_, qEnvironmentVariable(DiskResultNames::kTokenVariable));
    // The main program's stop, or its end: close at once, leave no results
    // and no files. The measuring thread may sit in a long fdatasync, so the
    // process ends without waiting; its open file goes with it.
    const auto end = [&window, &controller] {
        window.hide();
        controller.RemoveFiles();
        std::_Exit(HddController::Terminated);
    };
    QObject::connect(&termination, &TerminationSignal::Received, end);
    QObject::connect(&starter, &StarterWatch::StarterEnded, end);
    window.show();
    controller.Start();
    app.exec();
    // Closing the window ends the test like a stop: no results, no waiting.
    if (!controller.IsFinished()) {
        controller.RemoveFiles();
        std::_Exit(HddController::Terminated);
    }
    // Also when the window was closed while a message was showing.
    return controller.ExitCode();
}
