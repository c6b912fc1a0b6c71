// The real update tool against the real service over TLS, with real
// processes standing for Benchmark. The tool ends this user's processes of
// its folder's Benchmark; these tests still run only as the first process of
// a PID namespace of their own (scripts/with-private-pids), so that nothing
// they start or end can meet a process outside.
#include "ScratchProgram.h"
#include "ScriptedArchiveServer.h"
#include "TestPeers.h"

#include "support/ScratchFiles.h"

#include "platform/ProcessTable.h"
#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStorageInfo>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace TestPeers;

namespace
{

const QString kToken = QStringLiteral("TestToken0123456789abcdefABCDEF01");
const QString kSalt = QStringLiteral("s4LtTest");

class UpdaterProcessTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (::getpid() != 1)
            GTEST_SKIP() << "needs a PID namespace of its own (scripts/with-private-pids): the tool ends every "
                            "process called Benchmark";
        // The tools take the user's single-instance lock: shared, it would be
        // held now and then by another run of these tests or by the user's
        // own tool, and the tool here would only say that one is running.
        const QString locks = SingleInstance::DefaultFolder();
        ASSERT_EQ(QStorageInfo(locks).rootPath(), locks)
            << "the lock folder must be this run's own (scripts/with-private-pids mounts one)";
        certs_ = MakeCertificates();
        ASSERT_TRUE(certs_->Made);
        ASSERT_TRUE(program_.Valid());
    }

    void TearDown() override
    {
        // Everything here is ours: this is a namespace of our own.
        for (const auto& [pid, version] : Logged())
            if (ProcessTable::IsRunning(pid))
                ::kill(pid, SIGKILL);
        for (auto& child : children_) {
            child->kill();
            child->waitForFinished(2000);
        }
    }

    QProcessEnvironment Environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("KESTROVA_CONFIG"));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("KESTROVA_STANDIN_LOG"), program_.Log());
        return env;
    }

    // "pid version" lines of the stand-ins that started.
    std::vector<std::pair<pid_t, QString>> Logged() const
    {
        std::vector<std::pair<pid_t, QString>> lines;
        for (const QByteArray& line : ReadFile(program_.Log()).split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2)
                lines.emplace_back(parts[0].toInt(), QString::fromUtf8(parts[1]));
        }
        return lines;
    }

    // Waits up to ms for the log to reach count lines.
    bool WaitForLog(std::size_t count, int ms = 10000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (Logged().size() < count && timer.elapsed() < ms)
            QThread::msleep(20);
        return Logged().size() >= count;
    }

    pid_t StartStandIn(const QString& executable)
    {
        const std::size_t before = Logged().size();
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment());
        process->start(executable, {});
        if (!process->waitForStarted(5000) || !WaitForLog(before + 1))
            return 0;
        const pid_t pid = static_cast<pid_t>(process->processId());
        children_.push_back(std::move(process));
        return pid;
    }

    // Runs "Aktualizacja download"; true when it ended by itself with 0 within ms.
    bool RunTool(QProcess& tool, int ms)
    {
        tool.setProcessEnvironment(Environment());
        tool.start(program_.Path(QStringLiteral("Aktualizacja")), {QStringLiteral("download")});
        return tool.waitForStarted(5000) && tool.waitForFinished(ms) && tool.exitStatus() == QProcess::NormalExit &&
               tool.exitCode() == 0;
    }

    std::unique_ptr<ServiceProcess> Service(const QStringList& extra)
    {
        auto service = std::make_unique<ServiceProcess>(*certs_, kSalt, kToken, QStringLiteral("2.0"), extra);
        if (service->Running())
            program_.Configure(service->Port(), certs_->CaFile());
        return service;
    }

    std::unique_ptr<Certificates> certs_;
    ScratchProgram program_;
    std::vector<std::unique_ptr<QProcess>> children_;
};

TEST_F(UpdaterProcessTest, InstallsTheNewVersionEndsItsFoldersBenchmarksAndStartsTheNewOne)
{
    const QString archive = program_.PackNextVersion(QStringLiteral("2.0"));
    ASSERT_FALSE(archive.isEmpty());
    QFile packed(archive);
    ASSERT_TRUE(packed.open(QIODevice::ReadOnly));
    const QByteArray bytes = packed.readAll();
    EXPECT_TRUE(program_.PackOutput().contains(QStringLiteral("size: %1 bytes\n").arg(bytes.size()).toUtf8()));
    EXPECT_TRUE(program_.PackOutput().contains(
        "sha256: " + QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex() + '\n'));

    const auto service = Service({QStringLiteral("--archive"), archive});
    ASSERT_TRUE(service->Running());
    const QByteArray ini = ReadFile(program_.Path("kestrova.ini"));
    const QByteArray tool = ReadFile(program_.Path("Aktualizacja"));

    // Two processes of the program folder's file; copies of it elsewhere, one
    // of the same name, are other programs.
    ASSERT_TRUE(WriteFile(program_.Scratch("elsewhere/Benchmark"), program_.NextBenchmark(), true));
    ASSERT_TRUE(WriteFile(program_.Scratch("elsewhere/Benchmarking"), program_.NextBenchmark(), true));
    const pid_t first = StartStandIn(program_.Path("Benchmark"));
    const pid_t second = StartStandIn(program_.Path("Benchmark"));
    const pid_t copy = StartStandIn(program_.Scratch("elsewhere/Benchmark"));
    const pid_t other = StartStandIn(program_.Scratch("elsewhere/Benchmarking"));
    ASSERT_TRUE(first && second && copy && other);

    QProcess updater;
    ASSERT_TRUE(RunTool(updater, 60000)) << updater.readAllStandardError().toStdString();

    for (pid_t pid : {first, second})
        EXPECT_FALSE(ProcessTable::IsRunning(pid)) << pid;
    for (pid_t pid : {copy, other})
        EXPECT_TRUE(ProcessTable::IsRunning(pid)) << pid;

    EXPECT_EQ(ReadFile(program_.Path("Benchmark")), program_.NextBenchmark());
    EXPECT_TRUE(QFileInfo(program_.Path("Benchmark")).isExecutable());
    EXPECT_EQ(ReadFile(program_.Path("standin-version")), "2.0\n");
    EXPECT_EQ(ReadFile(program_.Path("media/mesh.x")), "new mesh");
    EXPECT_EQ(ReadFile(program_.Path("media/effects/shadow.fx")), "new effect");
    EXPECT_EQ(ReadFile(program_.Path("kestrova.ini")), ini);
    EXPECT_FALSE(QFileInfo::exists(program_.Path("data")));
    EXPECT_EQ(ReadFile(program_.Path("Aktualizacja")), tool);
    EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
    EXPECT_EQ(QDir(program_.Scratch("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"elsewhere", "kestrova-next.7z", "next", "program", "standin.log"}));

    // The new version was started, and says so.
    ASSERT_TRUE(WaitForLog(5));
    const auto [restarted, version] = Logged().back();
    EXPECT_EQ(version, QStringLiteral("2.0"));
    EXPECT_TRUE(ProcessTable::IsRunning(restarted));
    QProcess ask;
    ask.start(program_.Path("Benchmark"), {QStringLiteral("--version")});
    ASSERT_TRUE(ask.waitForFinished(5000));
    EXPECT_EQ(ask.readAllStandardOutput(), "2.0\n");
}

// The download is not complete: nothing is installed, nothing is ended, the
// main program is started and the tool ends. A server that sends a byte now
// and then never stalls; the time limit of the settings ends it.
TEST_F(UpdaterProcessTest, IncompleteDownloadsRestartTheOldProgram)
{
    const QString archive = program_.PackNextVersion(QStringLiteral("2.0"));
    ASSERT_FALSE(archive.isEmpty());
    const QByteArray good = ReadFile(archive);
    for (const auto& [what, fault] : {std::pair{"no Content-Length", ScriptedArchiveServer::Fault::NoLength},
                                      std::pair{"cut short", ScriptedArchiveServer::Fault::CutShort},
                                      std::pair{"trickling", ScriptedArchiveServer::Fault::Trickle}}) {
        SCOPED_TRACE(what);
        ScriptedArchiveServer server(*certs_, fault, good);
        ASSERT_GT(server.Port(), 0);
        ASSERT_TRUE(
            program_.Configure(server.Port(), certs_->CaFile(), QStringLiteral("UpdateDownloadLimitSeconds = 2\n")));
        const pid_t running = StartStandIn(program_.Path("Benchmark"));
        ASSERT_NE(running, 0);
        const std::size_t logged = Logged().size();
        const FolderSnapshot before = SnapshotOf(program_.Folder());

        QProcess updater;
        ASSERT_TRUE(RunTool(updater, 30000)) << updater.readAllStandardError().toStdString();

        EXPECT_EQ(SnapshotOf(program_.Folder()), before);
        EXPECT_TRUE(ProcessTable::IsRunning(running));
        ASSERT_TRUE(WaitForLog(logged + 1));
        EXPECT_EQ(Logged().back().second, QStringLiteral("1.0"));
        for (const auto& [pid, version] : Logged())
            ::kill(pid, SIGKILL);
    }
}

// An archive that would unpack to more than the settings allow is not
// unpacked: the old program stays whole and is started again.
TEST_F(UpdaterProcessTest, AnArchiveOverTheUnpackLimitInstallsNothing)
{
    const QString archive = program_.PackNextVersion(QStringLiteral("2.0"), QByteArray(2 * 1024 * 1024, 'z'));
    ASSERT_FALSE(archive.isEmpty());
    const auto service = Service({QStringLiteral("--archive"), archive});
    ASSERT_TRUE(service->Running());
    ASSERT_TRUE(program_.Configure(service->Port(), certs_->CaFile(), QStringLiteral("UpdateUnpackLimitMiB = 1\n")));
    const pid_t running = StartStandIn(program_.Path("Benchmark"));
    ASSERT_NE(running, 0);
    const FolderSnapshot before = SnapshotOf(program_.Folder());

    QProcess updater;
    ASSERT_TRUE(RunTool(updater, 60000)) << updater.readAllStandardError().toStdString();

    EXPECT_EQ(SnapshotOf(program_.Folder()), before);
    EXPECT_EQ(QDir(program_.Scratch("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"kestrova-next.7z", "next", "program", "standin.log"}));
    ASSERT_TRUE(WaitForLog(2));
    EXPECT_EQ(Logged().back().second, QStringLiteral("1.0"));
}

// One tool at a time: a second one says so and ends without asking the
// service, ending the program or unpacking anything.
TEST_F(UpdaterProcessTest, ASecondToolEndsWithoutTouchingAnything)
{
    const QString archive = program_.PackNextVersion(QStringLiteral("2.0"));
    ASSERT_FALSE(archive.isEmpty());
    const auto service = Service({QStringLiteral("--archive"), archive});
    ASSERT_TRUE(service->Running());

    // The first one, waiting for its menu. It clears an old archive once it
    // holds the lock: that says it is up.
    ASSERT_TRUE(WriteFile(program_.Path("kestrova.7z"), "left over"));
    children_.push_back(std::make_unique<QProcess>());
    QProcess& first = *children_.back();
    first.setProcessEnvironment(Environment());
    first.start(program_.Path(QStringLiteral("Aktualizacja")), {});
    ASSERT_TRUE(first.waitForStarted(5000));
    QElapsedTimer timer;
    timer.start();
    while (QFileInfo::exists(program_.Path("kestrova.7z")) && timer.elapsed() < 10000)
        QThread::msleep(20);
    ASSERT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));

    const pid_t running = StartStandIn(program_.Path("Benchmark"));
    ASSERT_NE(running, 0);
    const FolderSnapshot before = SnapshotOf(program_.Folder());
    children_.push_back(std::make_unique<QProcess>());
    QProcess& second = *children_.back();
    second.setProcessEnvironment(Environment());
    second.start(program_.Path(QStringLiteral("Aktualizacja")), {QStringLiteral("download")});
    ASSERT_TRUE(second.waitForStarted(5000));
    // It waits for its message to be read.
    const QByteArray message = "Aktualizacja: Aktualizacja jest już uruchomiona.\n";
    QByteArray said;
    timer.restart();
    while (!said.contains(message) && timer.elapsed() < 10000) {
        second.waitForReadyRead(100);
        said += second.readAllStandardError();
    }
    EXPECT_TRUE(said.contains(message)) << said.toStdString();
    EXPECT_EQ(second.state(), QProcess::Running);
    // Time for a download had it gone on.
    QThread::msleep(1000);
    EXPECT_EQ(SnapshotOf(program_.Folder()), before);
    EXPECT_TRUE(ProcessTable::IsRunning(running));
    EXPECT_EQ(Logged().size(), 1u);
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(UpdaterProcessTest, DamagedArchiveLeavesTheOldProgramWhole)
{
    const QString archive = program_.PackNextVersion(QStringLiteral("2.0"));
    ASSERT_FALSE(archive.isEmpty());
    QByteArray bytes = ReadFile(archive);
    bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x55);
    const QString damaged = program_.Scratch("damaged.7z");
    ASSERT_TRUE(WriteFile(damaged, bytes));
    const auto service = Service({QStringLiteral("--archive"), damaged});
    ASSERT_TRUE(service->Running());
    const pid_t running = StartStandIn(program_.Path("Benchmark"));
    ASSERT_NE(running, 0);
    const FolderSnapshot before = SnapshotOf(program_.Folder());

    QProcess updater;
    ASSERT_TRUE(RunTool(updater, 60000)) << updater.readAllStandardError().toStdString();

    EXPECT_FALSE(ProcessTable::IsRunning(running));
    EXPECT_EQ(SnapshotOf(program_.Folder()), before);
    ASSERT_TRUE(WaitForLog(2));
    EXPECT_EQ(Logged().back().second, QStringLiteral("1.0"));
}

// The service has no archive: the tool shows its message and waits; nothing
// is downloaded, ended or started.
TEST_F(UpdaterProcessTest, MissingArchiveKeepsTheToolWaitingAndTouchesNothing)
{
    const auto service = Service({});
    ASSERT_TRUE(service->Running());
    const pid_t running = StartStandIn(program_.Path("Benchmark"));
    ASSERT_NE(running, 0);
    const FolderSnapshot before = SnapshotOf(program_.Folder());

    QProcess updater;
    EXPECT_FALSE(RunTool(updater, 4000));
    EXPECT_EQ(updater.state(), QProcess::Running);
    updater.kill();
    updater.waitForFinished(5000);

    EXPECT_EQ(SnapshotOf(program_.Folder()), before);
    EXPECT_TRUE(ProcessTable::IsRunning(running));
    EXPECT_EQ(Logged().size(), 1u);
}

} // namespace
