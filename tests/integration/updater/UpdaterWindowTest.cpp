// The tool's window in this process against a scripted HTTPS gateway: what
// it shows, and the checks before any download.
#include "ScratchProgram.h"
#include "ScriptedArchiveServer.h"
#include "TestPeers.h"

#include "support/ScratchFiles.h"

#include "common/ProgramFolder.h"
#include "platform/ProcessTable.h"
#include "updater/TAktualizacjaFrm.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QTextEdit>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <set>
#include <thread>
#include <tuple>
#include <unistd.h>

using namespace TestPeers;

namespace
{

const QString kUnavailable =
    QStringLiteral("Serwer programu nie odpowiada. Sprawdź stan swojego połączenia i spróbuj ponownie później.");
const QString kNotYet = QStringLiteral("Aktualizacja programu nie jest jeszcze dostępna. Spróbuj ponownie później.");
const QString kIdle = QStringLiteral("Naciśnij prawym przyciskiem myszy i wybierz opcję.");
const QString kWorking = QStringLiteral("Zaczekaj chwilę.\nTrwa aktualizacja danych...");

class UpdaterWindowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        certs_ = MakeCertificates();
        ASSERT_TRUE(certs_->Made);
        gateway_ = std::make_unique<ScriptedGateway>(*certs_);
        ASSERT_GT(gateway_->Port(), 0);
        ASSERT_TRUE(program_.Valid());
    }

    std::unique_ptr<TAktualizacjaFrm> Window(const QStringList& arguments)
    {
        TAktualizacjaFrm::Options options;
        options.programFolder = program_.Folder();
        options.settings = SettingsFor(gateway_->Port(), certs_->CaFile());
        options.inform = [this](const QString& text) { messages_ << text; };
        return std::make_unique<TAktualizacjaFrm>(options, arguments);
    }

    // Lets queued work run: the start of "download" waits for the event loop.
    static void Settle(int ms)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }

    std::unique_ptr<Certificates> certs_;
    std::unique_ptr<ScriptedGateway> gateway_;
    ScratchProgram program_;
    QStringList messages_;
};

TEST_F(UpdaterWindowTest, WithoutTheExactArgumentItOnlyShowsTheHint)
{
    for (const QStringList& arguments : {QStringList{"Aktualizacja"}, QStringList{"Aktualizacja", "Download"},
                                         QStringList{"Aktualizacja", "DOWNLOAD", "download"}}) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        gateway_->ClearRequests();
        auto window = Window(arguments);
        Settle(300);
        EXPECT_EQ(window->InfoMemo()->toPlainText(),
                  QStringLiteral("Naciśnij prawym przyciskiem myszy i wybierz opcję."));
        EXPECT_TRUE(gateway_->Requests().empty());
        EXPECT_FALSE(window->Downloading());
        EXPECT_TRUE(messages_.isEmpty());
    }
}

TEST_F(UpdaterWindowTest, WindowLayoutAndMenu)
{
    auto window = Window({"Aktualizacja", "Download"});
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Aktualizacja"));
    EXPECT_EQ(window->size(), QSize(202, 78));
    EXPECT_FALSE(window->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(window->InfoMemo()->isReadOnly());
    EXPECT_FALSE(window->ProgressBar()->isTextVisible());
    QStringList items;
    for (const QAction* action : window->InfoMenu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(items, (QStringList{"Aktualizuj program", "-", "Zamknij"}));
    EXPECT_EQ(window->AktualizujBtn()->objectName(), QStringLiteral("AktualizujBtn"));
    EXPECT_EQ(window->ZamknijBtn()->objectName(), QStringLiteral("ZamknijBtn"));
}

// "download" starts at once and keeps the two first lines; a ping that is
// not exactly "OK" is the message that the server does not answer, an
// archive the service does not have yet the message that the update is not
// available yet; nothing is downloaded.
TEST_F(UpdaterWindowTest, UnavailableServiceOrArchiveShowsTheMessageAndDownloadsNothing)
{
    const std::tuple<const char*, std::string, QString> cases[] = {
        {"archive missing (404)", "OK", kNotYet},
        {"ping with a line break", "OK\n", kUnavailable},
        {"ping in lower case", "ok", kUnavailable},
    };
    for (const auto& [what, ping, message] : cases) {
        SCOPED_TRACE(what);
        messages_.clear();
        gateway_->ClearRequests();
        gateway_->ReplyAlways(ping);
        auto window = Window({"Aktualizacja", "download"});
        EXPECT_EQ(window->InfoMemo()->toPlainText(), kWorking);
        Settle(300);
        ASSERT_EQ(messages_, QStringList{message});
        EXPECT_FALSE(window->Downloading());
        EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
        EXPECT_EQ(window->InfoMemo()->toPlainText(), kWorking);
        EXPECT_TRUE(window->AktualizujBtn()->isEnabled());
        // The ping as the service expects it.
        const std::vector<Received> requests = gateway_->Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].Body, "action=ping");
        EXPECT_EQ(requests[0].UserAgent, "TestToken0123456789abcdefABCDEF01");
        EXPECT_EQ(requests[0].Accept, "text/html, */*");
    }

    // The menu tries again.
    messages_.clear();
    gateway_->ReplyAlways("OK");
    auto window = Window({"Aktualizacja"});
    window->AktualizujBtn()->trigger();
    EXPECT_EQ(messages_, QStringList{kNotYet});
}

// Only an archive that is not there (404, 410) is "not available yet"; a
// service that fails on it does not answer.
TEST_F(UpdaterWindowTest, TheArchiveStatusChoosesTheMessage)
{
    const std::tuple<const char*, ScriptedArchiveServer::Fault, QString> cases[] = {
        {"taken down (410)", ScriptedArchiveServer::Fault::Gone, kNotYet},
        {"server error (500)", ScriptedArchiveServer::Fault::ServerError, kUnavailable},
    };
    for (const auto& [what, fault, message] : cases) {
        SCOPED_TRACE(what);
        messages_.clear();
        ScriptedArchiveServer server(*certs_, fault, {});
        ASSERT_GT(server.Port(), 0);
        TAktualizacjaFrm::Options options;
        options.programFolder = program_.Folder();
        options.settings = SettingsFor(server.Port(), certs_->CaFile());
        options.inform = [this](const QString& text) { messages_ << text; };
        TAktualizacjaFrm window(options, {"Aktualizacja", "download"});
        Settle(300);
        EXPECT_EQ(messages_, QStringList{message});
        EXPECT_FALSE(window.Downloading());
        EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
    }
}

// A read-only program folder (a system-wide installation) is never updated
// halfway: the tool says why and asks nothing of the service.
TEST_F(UpdaterWindowTest, ReadOnlyProgramFolderIsExplainedAndNothingIsAsked)
{
    gateway_->ReplyAlways("OK");
    const QString folder = program_.Folder();
    ASSERT_TRUE(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    auto window = Window({"Aktualizacja", "download"});
    Settle(300);
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Folder programu %1 jest tylko do odczytu, więc program nie może "
                                                    "się w nim zaktualizować. Zaktualizuj go tak, jak został "
                                                    "zainstalowany, np. menedżerem pakietów systemu.")
                                         .arg(QDir::cleanPath(folder))});
    EXPECT_TRUE(gateway_->Requests().empty());
    EXPECT_FALSE(window->Downloading());
    EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
    // Nothing is going on any more: the window waits for its menu.
    EXPECT_EQ(window->InfoMemo()->toPlainText(), kIdle);
}

// A settings file that cannot be used is named; the update is off, and the
// window waits for its menu.
TEST_F(UpdaterWindowTest, UnusableSettingsFileIsNamedAndNothingIsAsked)
{
    gateway_->ReplyAlways("OK");
    const QString ini = program_.Path("kestrova.ini");
    ASSERT_TRUE(QDir().mkpath(ini));
    TAktualizacjaFrm::Options options;
    options.programFolder = program_.Folder();
    options.settings = ServiceSettings::Overridden(SettingsFor(gateway_->Port(), certs_->CaFile()), ini);
    options.inform = [this](const QString& text) { messages_ << text; };
    TAktualizacjaFrm window(options, {"Aktualizacja", "download"});
    Settle(300);
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Nie można użyć pliku ustawień: \"%1\" is not a regular file. "
                                                    "Aktualizacja programu jest wyłączona.")
                                         .arg(ini)});
    EXPECT_TRUE(gateway_->Requests().empty());
    EXPECT_FALSE(window.Downloading());
    EXPECT_EQ(window.InfoMemo()->toPlainText(), kIdle);
}

// An update killed while unpacking leaves its archive and its staging
// folder; the next start removes them, and only them.
TEST_F(UpdaterWindowTest, LeftoversOfAKilledUpdateGoAtTheNextStart)
{
    const QString staging = program_.Scratch(".program-update-Qx7rTz");
    const QString inside = program_.Path(".program-update-aBcDeF");
    const QString user = program_.Scratch("program-update-Qx7rTz");
    for (const QString& folder : {staging, inside, user})
        ASSERT_TRUE(WriteFile(folder + QStringLiteral("/media/mesh.x"), QByteArray(100000, 'm')));
    ASSERT_TRUE(WriteFile(program_.Path("kestrova.7z"), QByteArray(100000, '7')));

    auto window = Window({"Aktualizacja"});

    EXPECT_FALSE(QFileInfo::exists(staging));
    EXPECT_FALSE(QFileInfo::exists(inside));
    EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
    EXPECT_TRUE(QFileInfo::exists(user + QStringLiteral("/media/mesh.x")));
    EXPECT_EQ(ReadFile(program_.Path("media/mesh.x")), "old mesh");
}

// The archive unpacks on a thread of its own: the window keeps answering,
// its bar follows the unpacking, and it cannot be closed under it.
TEST_F(UpdaterWindowTest, InstallingKeepsTheWindowAnsweringAndOpen)
{
    if (::getpid() != 1)
        GTEST_SKIP() << "needs a PID namespace of its own (scripts/with-private-pids): the tool ends every "
                        "process called Benchmark";
    const qsizetype bulkSize = 16 * 1024 * 1024;
    const QString archive = program_.PackNextVersion(QStringLiteral("2.0"), QByteArray(bulkSize, 'k'));
    ASSERT_FALSE(archive.isEmpty());
    ServiceProcess service(*certs_, QStringLiteral("s4LtTest"), QStringLiteral("TestToken0123456789abcdefABCDEF01"),
                           QStringLiteral("2.0"), {QStringLiteral("--archive"), archive});
    ASSERT_TRUE(service.Running());
    TAktualizacjaFrm::Options options;
    options.programFolder = program_.Folder();
    options.settings = SettingsFor(service.Port(), certs_->CaFile());
    options.inform = [this](const QString& text) { messages_ << text; };
    TAktualizacjaFrm window(options, {"Aktualizacja", "download"});
    window.show();

    // While installing, the window cannot be closed from its menu.
    auto installing = [&window] { return !window.ZamknijBtn()->isEnabled(); };
    std::set<int> shown;
    QObject::connect(window.ProgressBar(), &QProgressBar::valueChanged, [&](int value) {
        if (installing())
            shown.insert(value);
    });
    int turns = 0;
    bool closeTried = false;
    bool closed = false;
    QTimer turn;
    QObject::connect(&turn, &QTimer::timeout, [&] {
        if (!installing() || !window.isVisible())
            return;
        ++turns;
        if (!closeTried) {
            closeTried = true;
            closed = window.close();
        }
    });
    turn.start(0);
    QElapsedTimer timer;
    timer.start();
    while (window.isVisible() && timer.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    turn.stop();
    // The new version was started, once. It is ended by its file: a bare
    // name would be looked for beside this test program.
    const QString benchmark = program_.Path("Benchmark");
    timer.restart();
    while (ProcessTable::Find(benchmark).empty() && timer.elapsed() < 10000)
        QThread::msleep(20);
    EXPECT_EQ(ProcessTable::TerminateByName(benchmark, 2000), 1);

    ASSERT_FALSE(window.isVisible());
    EXPECT_TRUE(messages_.isEmpty());
    // The event loop went round while the archive was unpacked, and the
    // attempt to close the window then was refused.
    EXPECT_GT(turns, 1);
    EXPECT_TRUE(closeTried);
    EXPECT_FALSE(closed);
    // The bar went from empty to full through steps between.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(*shown.begin(), 0);
    EXPECT_EQ(*shown.rbegin(), window.ProgressBar()->maximum());
    EXPECT_GE(shown.size(), 4u);
    EXPECT_EQ(ReadFile(program_.Path("Benchmark")), program_.NextBenchmark());
    EXPECT_EQ(QFileInfo(program_.Path("media/bulk.bin")).size(), bulkSize);
    EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
    EXPECT_EQ(QDir(program_.Scratch("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"kestrova-next.7z", "next", "program"}));
}

// A window destroyed while it installs waits for the installation: the new
// version is whole afterwards and nothing of the work is left.
TEST_F(UpdaterWindowTest, AWindowDestroyedWhileInstallingWaitsForTheInstallation)
{
    if (::getpid() != 1)
        GTEST_SKIP() << "needs a PID namespace of its own (scripts/with-private-pids): the tool ends every "
                        "process called Benchmark";
    const qsizetype bulkSize = 16 * 1024 * 1024;
    const QString archive = program_.PackNextVersion(QStringLiteral("2.0"), QByteArray(bulkSize, 'd'));
    ASSERT_FALSE(archive.isEmpty());
    ServiceProcess service(*certs_, QStringLiteral("s4LtTest"), QStringLiteral("TestToken0123456789abcdefABCDEF01"),
                           QStringLiteral("2.0"), {QStringLiteral("--archive"), archive});
    ASSERT_TRUE(service.Running());
    TAktualizacjaFrm::Options options;
    options.programFolder = program_.Folder();
    options.settings = SettingsFor(service.Port(), certs_->CaFile());
    options.inform = [this](const QString& text) { messages_ << text; };
    auto window = std::make_unique<TAktualizacjaFrm>(options, QStringList{"Aktualizacja", "download"});

    // Destroyed as soon as the installation has begun, outside its handlers.
    QElapsedTimer timer;
    timer.start();
    while (window->ZamknijBtn()->isEnabled() && timer.elapsed() < 60000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        QThread::msleep(5);
    }
    ASSERT_FALSE(window->ZamknijBtn()->isEnabled());
    window.reset();

    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(ReadFile(program_.Path("Benchmark")), program_.NextBenchmark());
    EXPECT_EQ(QFileInfo(program_.Path("media/bulk.bin")).size(), bulkSize);
    EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
    EXPECT_EQ(QDir(program_.Scratch("")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"kestrova-next.7z", "next", "program"}));
}

// Over plain HTTP the tool sends nothing at all: a service there that
// answers everything is never asked.
TEST_F(UpdaterWindowTest, PlainHttpServiceIsNeverAsked)
{
    httplib::Server plain;
    std::atomic<int> asked = 0;
    plain.Post("/api/gateway", [&asked](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content("OK", "text/plain");
    });
    plain.Get("/program/kestrova.7z", [&asked](const httplib::Request&, httplib::Response& res) {
        ++asked;
        res.set_content("7z", "application/x-7z-compressed");
    });
    const int port = plain.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    std::thread thread([&plain] { plain.listen_after_bind(); });

    TAktualizacjaFrm::Options options;
    options.programFolder = program_.Folder();
    options.settings = SettingsFor(port, certs_->CaFile());
    options.settings.BaseAddress = QStringLiteral("http://127.0.0.1:%1").arg(port);
    options.inform = [this](const QString& text) { messages_ << text; };
    TAktualizacjaFrm window(options, {"Aktualizacja"});
    window.AktualizujBtnClick();
    Settle(200);
    plain.stop();
    thread.join();
    EXPECT_EQ(messages_, QStringList{kUnavailable});
    EXPECT_EQ(asked.load(), 0);
    EXPECT_FALSE(window.Downloading());
}

TEST(UpdaterCommandLineTest, HelpAndVersionNeedNoWindow)
{
    const std::pair<QString, QByteArray> cases[] = {
        {QStringLiteral("--version"), "Kestrova Test - aktualizacja 1.0.0.0\n"},
        {QStringLiteral("--help"), "Usage: Aktualizacja [download | --help | --version]\n"},
    };
    for (const auto& [option, begins] : cases) {
        QProcess tool;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Without a display a window could not even start.
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("none"));
        tool.setProcessEnvironment(env);
        tool.start(ProgramFolder() + QStringLiteral("Aktualizacja"), {option});
        ASSERT_TRUE(tool.waitForFinished(10000));
        EXPECT_EQ(tool.exitCode(), 0);
        EXPECT_TRUE(tool.readAllStandardOutput().startsWith(begins)) << option.toStdString();
    }
}

} // namespace
