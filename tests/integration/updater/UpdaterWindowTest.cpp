// The tool's window in this process against a scripted HTTPS gateway: what
// it shows, and the checks before any download.
#include "ScratchProgram.h"
#include "TestPeers.h"

#include "common/ProgramFolder.h"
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

#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <thread>

using namespace TestPeers;

namespace
{

const QString kUnavailable =
    QStringLiteral("Serwer programu nie odpowiada. Sprawdź stan swojego połączenia i spróbuj ponownie później.");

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
// not exactly "OK", or an archive the service does not have, is the message,
// and nothing is downloaded.
TEST_F(UpdaterWindowTest, UnavailableServiceOrArchiveShowsTheMessageAndDownloadsNothing)
{
    const std::pair<const char*, std::string> cases[] = {
        {"archive missing (404)", "OK"},
        {"ping with a line break", "OK\n"},
        {"ping in lower case", "ok"},
    };
    for (const auto& [what, ping] : cases) {
        SCOPED_TRACE(what);
        messages_.clear();
        gateway_->ClearRequests();
        gateway_->ReplyAlways(ping);
        auto window = Window({"Aktualizacja", "download"});
        EXPECT_EQ(window->InfoMemo()->toPlainText(), QStringLiteral("Zaczekaj chwilę.\nTrwa aktualizacja danych..."));
        Settle(300);
        ASSERT_EQ(messages_, QStringList{kUnavailable});
        EXPECT_FALSE(window->Downloading());
        EXPECT_FALSE(QFileInfo::exists(program_.Path("kestrova.7z")));
        EXPECT_EQ(window->InfoMemo()->toPlainText(), QStringLiteral("Zaczekaj chwilę.\nTrwa aktualizacja danych..."));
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
    EXPECT_EQ(messages_, QStringList{kUnavailable});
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
