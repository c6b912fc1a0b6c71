// A disk stage in a process of its own, as Benchmark runs it: starts the hdd
// beside this program, waits for it and prints the three slots, or the
// message the stage ends with. For the tests that kill the stage or run it
// from an unusual folder.
//   disk_stage_runner KEY [HDD ARGUMENTS...]
// Prints "started" once hdd has been started; exits with 0 after the
// "slot<TAB>detail" lines, with 1 after the message (on standard error).
// With KEY prefixed by "stop:", presses the stop button as soon as hdd's
// first data file exists instead, and prints whether hdd ran before and after:
// "running before stop: 1", "running after stop: 0".
#include "bench/cpu/DataFiles.h"
#include "bench/memdisk/DiskTest.h"
#include "run/RunError.h"
#include "support/RecordingRunContext.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    if (arguments.isEmpty())
        return 2;
    QString key = arguments.takeFirst();
    const bool stop = key.startsWith(QStringLiteral("stop:"));
    if (stop)
        key.remove(0, 5);
    DiskTest stage(QString(), arguments, key);
    stage.Start();
    std::puts("started");
    std::fflush(stdout);
    if (stop) {
        const QString first = DataFiles().HddData(1);
        while (stage.IsRunning() && !QFileInfo::exists(first))
            QThread::msleep(5);
        std::printf("running before stop: %d\n", stage.IsRunning() ? 1 : 0);
        stage.Stop();
        std::printf("running after stop: %d\n", stage.IsRunning() ? 1 : 0);
        return 0;
    }
    while (stage.IsRunning()) {
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    RecordingRunContext context;
    try {
        stage.ReadResults(context);
    } catch (const RunError& error) {
        std::fputs((error.Message() + u'\n').toUtf8().constData(), stderr);
        return 1;
    }
    for (const RecordingRunContext::Report& report : context.reports)
        std::printf("%d\t%s\n", report.slot, report.detail.toUtf8().constData());
    return 0;
}
