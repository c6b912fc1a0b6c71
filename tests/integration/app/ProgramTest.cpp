/*
 * Starts the built Benchmark program as a child process and checks its exit codes, standard output
 * and standard error from the outside. It covers the single-instance refusal, help and version
 * text, option and group errors, JSON results for one group, the text report and running without a
 * display. Every run gets the fixture's environment, whose configuration folder, runtime folder
 * and settings file lie in a per-test scratch folder. The exit codes checked are 0 for a complete
 * run, 2 for bad options, 3 for an instance already running, 5 for output that can't be written
 * and 6 for a missing display.
 */
#include "app/CommandLine.h"
#include "common/ProgramFolder.h"
#include "platform/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// True when the process holds a flock on the file (/proc/locks: "1: FLOCK
// ADVISORY WRITE <pid> <major>:<minor>:<inode> 0 EOF").
bool HoldsFlock(qint64 pid, const QString& path)
{
    struct stat info {};
    // The inode comes from stat. A path that can't be stat'ed can't hold a lock, so the function
    // returns false.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // The leading colon keeps inode 31 from matching the end of a field such as 08:01:131.
    const QString inode = QStringLiteral(":%1").arg(static_cast<qulonglong>(info.st_ino));
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QStringList f = QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
        // The line is split on spaces. For "1: FLOCK ADVISORY WRITE 4242 08:01:131 0 EOF", field 1
        // is the lock type, field 4 the pid and field 5 device and inode, so pid 4242 and inode
        // 131 match.
        if (f.size() >= 6 && f[1] == QLatin1String("FLOCK") && f[4] == QString::number(pid) && f[5].endsWith(inode))
            return true;
    }
    return false;
}

// Benchmark with its user state in a scratch folder and the service pointed at
// a closed port, so the start-up network steps fail at once.
class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QFile ini(scratch.filePath(QStringLiteral("kestrova.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write("[service]\nBaseAddress=https://127.0.0.1:9\n");
        // Closed so the settings are on disk before any child reads them.
        ini.close();
        // Starts from the real environment so display and path settings reach the child, then
        // overrides only the user-state variables.
        env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), scratch.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), scratch.path());
        env.insert(QStringLiteral("KESTROVA_CONFIG"), ini.fileName());
    }

    void Start(QProcess& process, const QStringList& arguments)
    {
        process.setProcessEnvironment(env);
        process.start(ProgramFolder() + QStringLiteral("Benchmark"), arguments);
        // This only checks that the process started. Each test waits for the finish with its own
        // timeout.
        ASSERT_TRUE(process.waitForStarted());
    }

    QTemporaryDir scratch;
    QProcessEnvironment env;
};

} // namespace

TEST_F(ProgramTest, SecondInstanceSaysSoAndAnUnattendedOneDoesNotClaimSuccess)
{
    QProcess first;
    Start(first, {});
    // Wait until the first one holds its lock, looking in the kernel's lock
    // table rather than locking: a probe lock could make the first one lose.
    const QString lockPath = SingleInstance::DefaultFolder() + QStringLiteral("/Kestrova Test.lock");
    bool held = false;
    // Up to 300 checks 100 ms apart, about 30 seconds, for the first process to take its lock.
    for (int attempt = 0; attempt < 300 && !held; ++attempt) {
        held = HoldsFlock(first.processId(), lockPath);
        if (!held)
            QThread::msleep(100);
    }
    ASSERT_TRUE(held) << first.readAllStandardError().constData();

    // Unattended, the second one writes its message instead of showing it;
    // another runtime folder makes it no other user.
    QTemporaryDir otherRuntime;
    // Only the second process sees the new runtime folder. The first keeps the environment it was
    // started with.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), otherRuntime.path());
    QProcess second;
    Start(second, {QStringLiteral("--autorun")});
    ASSERT_TRUE(second.waitForFinished(30000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 3); // 0 is a complete run, 1 a stopped one
    EXPECT_TRUE(second.readAllStandardError().contains("Kestrova Test jest już uruchomiony."));
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty()); // no run, no results

    // The refused second instance leaves the first running. The first is then asked to end with
    // SIGTERM.
    EXPECT_EQ(first.state(), QProcess::Running);
    first.terminate();
    first.waitForFinished(5000);
}

TEST_F(ProgramTest, HelpVersionAndUnknownOptions)
{
    QProcess version;
    Start(version, {QStringLiteral("--version")});
    ASSERT_TRUE(version.waitForFinished(10000));
    EXPECT_EQ(version.exitCode(), 0);
    // KESTROVA_BUILD_VERSION is a string literal joined to the expected text at compile time, so
    // the output must carry exactly the built version.
    EXPECT_EQ(version.readAllStandardOutput(), QByteArray("Kestrova Test " KESTROVA_BUILD_VERSION "\n"));

    QProcess help;
    Start(help, {QStringLiteral("--help")});
    ASSERT_TRUE(help.waitForFinished(10000));
    EXPECT_EQ(help.exitCode(), 0);
    // Exactly the help the options make, in UTF-8 ("Mój komputer", "błąd").
    EXPECT_EQ(help.readAllStandardOutput(), CommandLine::HelpText().toUtf8());

    QProcess bad;
    Start(bad, {QStringLiteral("--frobnicate")});
    ASSERT_TRUE(bad.waitForFinished(10000));
    // Unknown options end with 2 and name the option on standard error.
    EXPECT_EQ(bad.exitCode(), 2);
    EXPECT_TRUE(bad.readAllStandardError().contains("--frobnicate"));

    // An unknown group is refused before anything runs, naming the valid ones.
    QProcess group;
    // cpu is valid and gpu is not, and one bad name refuses the whole run.
    Start(group, {QStringLiteral("--autorun"), QStringLiteral("--only"), QStringLiteral("cpu,gpu")});
    ASSERT_TRUE(group.waitForFinished(10000));
    EXPECT_EQ(group.exitCode(), 2);
    EXPECT_TRUE(group.readAllStandardError().contains("unknown test group 'gpu' in --only; the groups are: cpu, ram, "
                                                      "hdd, 2d, 3d"));
    EXPECT_TRUE(group.readAllStandardOutput().isEmpty());
}

// The memory group is the shortest (a few seconds): it stands for every group here.
TEST_F(ProgramTest, OnlyOneGroupWritesItsResultsAsJson)
{
    const QString path = scratch.filePath(QStringLiteral("wyniki.json"));
    QProcess run;
    Start(run, {QStringLiteral("--autorun"), QStringLiteral("--only"), QStringLiteral("ram"), QStringLiteral("--json"),
                path});
    // Two minutes allows for the measuring itself on a slow machine.
    ASSERT_TRUE(run.waitForFinished(120000));
    const QByteArray err = run.readAllStandardError();
    ASSERT_EQ(run.exitCode(), 0) << err.constData();
    // Progress goes to standard error as [index/count] followed by the slot caption.
    EXPECT_TRUE(err.contains("[1/1] Test prędkości pamięci RAM\n")) << err.constData();

    // Standard output: the one slot and its component, no overall score.
    const QStringList lines = QString::fromUtf8(run.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Exactly two lines are expected, the slot line and one component line, so an overall score
    // line would make it fail.
    ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
    // Slot fields are tab-separated: slot number, caption, score and detail.
    const QStringList slot = lines[0].split(u'\t');
    ASSERT_EQ(slot.size(), 4);
    EXPECT_EQ(slot[0], QStringLiteral("12"));
    EXPECT_EQ(slot[1], QStringLiteral("Test prędkości pamięci RAM"));
    // The component line repeats the slot's score after the RAM label.
    EXPECT_EQ(lines[1], QStringLiteral("RAM: ") + slot[2]);

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonParseError error{};
    const QJsonObject json = QJsonDocument::fromJson(file.readAll(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError);
    // QJsonObject returns its keys sorted, so the list is alphabetical. No overall key appears for
    // a single group.
    EXPECT_EQ(json.keys(), (QStringList{"complete", "components", "computer", "finished", "slots", "started",
                                        "version"}));
    EXPECT_EQ(json.value(QStringLiteral("version")).toString(), QStringLiteral(KESTROVA_BUILD_VERSION));
    EXPECT_EQ(json.value(QStringLiteral("complete")), QJsonValue(true));
    // Both times must parse as ISO 8601, and the start may not come after the finish.
    const QDateTime started = QDateTime::fromString(json.value(QStringLiteral("started")).toString(), Qt::ISODate);
    const QDateTime finished = QDateTime::fromString(json.value(QStringLiteral("finished")).toString(), Qt::ISODate);
    ASSERT_TRUE(started.isValid() && finished.isValid());
    EXPECT_LE(started, finished);
    EXPECT_EQ(json.value(QStringLiteral("computer")).toObject().keys(),
              (QStringList{"cpu", "disk1", "disk2", "gpu", "os", "ram"}));
    // Components hold only the measured group, with the same score as standard output.
    EXPECT_EQ(json.value(QStringLiteral("components")).toObject(), (QJsonObject{{"ram", slot[2].toInt()}}));

    const QJsonArray reported = json.value(QStringLiteral("slots")).toArray();
    ASSERT_EQ(reported.size(), 1);
    const QJsonObject ram = reported[0].toObject();
    EXPECT_EQ(ram.value(QStringLiteral("slot")).toString(), QStringLiteral("12"));
    EXPECT_EQ(ram.value(QStringLiteral("caption")).toString(), slot[1]);
    EXPECT_EQ(ram.value(QStringLiteral("unit")).toString(), QStringLiteral("MB/s"));
    EXPECT_EQ(ram.value(QStringLiteral("score")).toInt(), slot[2].toInt());
    EXPECT_EQ(ram.value(QStringLiteral("detail")).toString(), slot[3]);
    // The detail shows the value with two decimals (the locale's separator).
    ASSERT_TRUE(ram.value(QStringLiteral("value")).isDouble());
    // A value of 1234.567 formats as "1234.57 MB/s". A detail of "1234,57 MB/s" under a comma
    // locale matches once its comma is replaced.
    EXPECT_EQ(QString::number(ram.value(QStringLiteral("value")).toDouble(), 'f', 2) + QStringLiteral(" MB/s"),
              QString(slot[3]).replace(u',', u'.'));
}

TEST_F(ProgramTest, JsonOnStandardOutputStandsAloneAndQuietSilencesProgress)
{
    QProcess run;
    // --only=ram is the attached form of --only ram, and "-" as the JSON target means standard
    // output.
    Start(run, {QStringLiteral("--autorun"), QStringLiteral("--only=ram"), QStringLiteral("--json"),
                QStringLiteral("-"), QStringLiteral("--quiet")});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QByteArray err = run.readAllStandardError();
    ASSERT_EQ(run.exitCode(), 0) << err.constData();
    // --quiet drops the [1/1] progress line.
    EXPECT_FALSE(err.contains("[1/1]")) << err.constData();
    QJsonParseError error{};
    // Standard output must parse as one JSON document, so nothing else may be printed there.
    const QJsonObject json = QJsonDocument::fromJson(run.readAllStandardOutput(), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    EXPECT_EQ(json.value(QStringLiteral("slots")).toArray().size(), 1);
    EXPECT_FALSE(json.contains(QStringLiteral("overall")));
}

TEST_F(ProgramTest, JsonThatCannotBeWrittenIsNotAnEndLikeSuccess)
{
    // The parent folder is never created, so the file can't be opened.
    const QString missing = scratch.filePath(QStringLiteral("brak/wyniki.json"));
    QProcess run;
    Start(run, {QStringLiteral("--autorun"), QStringLiteral("--only"), QStringLiteral("ram"), QStringLiteral("--json"),
                missing, QStringLiteral("-q")});
    ASSERT_TRUE(run.waitForFinished(120000));
    // The exit code is 5 even though measuring completed, because the results couldn't be written.
    EXPECT_EQ(run.exitCode(), 5);
    EXPECT_TRUE(QString::fromUtf8(run.readAllStandardError())
                    .contains(QStringLiteral("Nie można utworzyć pliku \"%1\".").arg(missing)));
    // The results were measured: they are still printed.
    EXPECT_TRUE(run.readAllStandardOutput().startsWith("12\tTest prędkości pamięci RAM\t"));
}

TEST_F(ProgramTest, ReportGoesToStandardOutputOrAFileWithoutAWindow)
{
    QProcess out;
    // The program surveys, prints and exits without opening a window.
    Start(out, {QStringLiteral("--report"), QStringLiteral("-")});
    ASSERT_TRUE(out.waitForFinished(30000));
    EXPECT_EQ(out.exitCode(), 0) << out.readAllStandardError().constData();
    const QByteArray text = out.readAllStandardOutput();
    // The report starts with the version row, and every row ends in CRLF.
    EXPECT_TRUE(text.startsWith("Wersja programu: " KESTROVA_BUILD_VERSION "\r\n")) << text.left(200).constData();
    EXPECT_TRUE(text.endsWith("\r\n"));
    EXPECT_TRUE(text.contains("\r\nNazwa komputera: "));

    const QString path = scratch.filePath(QStringLiteral("raport.txt"));
    QProcess toFile;
    Start(toFile, {QStringLiteral("--report"), path});
    ASSERT_TRUE(toFile.waitForFinished(30000));
    EXPECT_EQ(toFile.exitCode(), 0);
    EXPECT_TRUE(toFile.readAllStandardOutput().isEmpty());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Another survey: the same rows, though measured figures may differ.
    EXPECT_EQ(file.readAll().count("\r\n"), text.count("\r\n"));

    QProcess failed;
    const QString missing = scratch.filePath(QStringLiteral("brak/raport.txt"));
    Start(failed, {QStringLiteral("--report"), missing});
    ASSERT_TRUE(failed.waitForFinished(30000));
    // The exit code and message match those of a failed JSON write.
    EXPECT_EQ(failed.exitCode(), 5);
    EXPECT_TRUE(QString::fromUtf8(failed.readAllStandardError())
                    .contains(QStringLiteral("Nie można utworzyć pliku \"%1\".").arg(missing)));
}

// A FIFO or a device given to --report is written into, as "> target" would,
// and stays what it was; a device that is full says why.
TEST_F(ProgramTest, ReportIntoAFifoOrADeviceNeverReplacesIt)
{
    const QString fifo = scratch.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    // The reader is there first; the report fits in the pipe's buffer.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QProcess intoFifo;
    Start(intoFifo, {QStringLiteral("--report"), fifo});
    ASSERT_TRUE(intoFifo.waitForFinished(30000));
    EXPECT_EQ(intoFifo.exitCode(), 0) << intoFifo.readAllStandardError().constData();
    QByteArray got;
    char buffer[4096];
    // Reads until read returns 0 (end of file, since the writer has already exited) or -1.
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    ::close(reader);
    EXPECT_TRUE(got.startsWith("Wersja programu: " KESTROVA_BUILD_VERSION "\r\n")) << got.left(200).constData();
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    // The path is still a FIFO: the program wrote into it rather than replacing it with a regular
    // file.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));

    // Standard output on a full device.
    QProcess fullOutput;
    // Every write to /dev/full fails with no space left, and the program must report that instead
    // of ending with 0.
    fullOutput.setStandardOutputFile(QStringLiteral("/dev/full"));
    Start(fullOutput, {QStringLiteral("--report"), QStringLiteral("-")});
    ASSERT_TRUE(fullOutput.waitForFinished(30000));
    EXPECT_EQ(fullOutput.exitCode(), 5);
    // The message is the program name, what failed, then the system reason in Polish.
    EXPECT_EQ(
        QString::fromUtf8(fullOutput.readAllStandardError()),
        QStringLiteral("Benchmark: Nie można pisać na standardowe wyjście. Brak wolnego miejsca na urządzeniu.\n"));

    // A full device of our own, so that the system's is never at stake.
    const QString full = scratch.filePath(QStringLiteral("full"));
    // makedev(1, 7) is the Linux device number of /dev/full, so this node in the scratch folder
    // behaves like it. Creating a device node needs root.
    if (::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, ::makedev(1, 7)) != 0)
        GTEST_SKIP() << "device nodes need root";
    QProcess intoFull;
    Start(intoFull, {QStringLiteral("--report"), full});
    ASSERT_TRUE(intoFull.waitForFinished(30000));
    EXPECT_EQ(intoFull.exitCode(), 5);
    EXPECT_EQ(
        QString::fromUtf8(intoFull.readAllStandardError()),
        QStringLiteral("Benchmark: Nie można utworzyć pliku \"%1\". Brak wolnego miejsca na urządzeniu.\n").arg(full));
    ASSERT_EQ(::stat(QFile::encodeName(full).constData(), &info), 0);
    // The path is still a character device after the failed write.
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

// Without a display the measuring groups run on the off-screen platform;
// anything that needs a window says so in Polish and ends with 6, not Qt's abort.
TEST_F(ProgramTest, WithoutADisplayOnlyTheMeasuringGroupsRun)
{
    // With all three removed, Qt has no display to connect to and no platform override.
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    // Each list asks for something that needs a window: the plain start, a full autorun, or a run
    // naming 2d or 3d, even alongside ram.
    const QStringList needWindows[] = {
        {},
        {QStringLiteral("--autorun")},
        {QStringLiteral("--autorun"), QStringLiteral("--only"), QStringLiteral("ram,2d")},
        {QStringLiteral("--autorun"), QStringLiteral("--only"), QStringLiteral("3d")},
    };
    for (const QStringList& arguments : needWindows) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        QProcess refused;
        Start(refused, arguments);
        ASSERT_TRUE(refused.waitForFinished(30000));
        EXPECT_EQ(refused.exitStatus(), QProcess::NormalExit);
        // Expects 6 with the explanation on standard error, rather than an abort.
        EXPECT_EQ(refused.exitCode(), 6);
        const QString said = QString::fromUtf8(refused.readAllStandardError());
        EXPECT_TRUE(said.startsWith(QStringLiteral("Benchmark: Potrzebny jest ekran"))) << said.toStdString();
        EXPECT_TRUE(said.contains(QStringLiteral("./run"))) << said.toStdString();
        EXPECT_TRUE(refused.readAllStandardOutput().isEmpty());
    }

    QProcess ram;
    // ram alone needs no window, so it completes with 0 on the off-screen platform.
    Start(ram, {QStringLiteral("--autorun"), QStringLiteral("--only"), QStringLiteral("ram"), QStringLiteral("-q")});
    ASSERT_TRUE(ram.waitForFinished(120000));
    EXPECT_EQ(ram.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(ram.exitCode(), 0) << ram.readAllStandardError().constData();
    EXPECT_TRUE(ram.readAllStandardOutput().startsWith("12\tTest prędkości pamięci RAM\t"));
}
