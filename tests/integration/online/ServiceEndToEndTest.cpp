// The client against the real kestrova-service over TLS, set up through a
// settings file as a user would.
#include "TestPeers.h"

#include "online/OnlineSession.h"
#include "online/PasswordKeyStore.h"

#include <QFile>
#include <QTemporaryFile>

#include "support/CertificateSuite.h"
#include "support/NoKeys.h"

#include <gtest/gtest.h>

using namespace TestPeers;

namespace
{

// Runs one service process for the whole suite, fed a generated archive, and gives each test a
// fresh folder, an ini file the client loads as a user's would be, and sessions whose prompts and
// opened addresses are recorded. The service and its accounts outlive each test, so every test
// registers its own e-mail address and never assumes an empty database.
class ServiceEndToEndTest : public CertificateSuite
{
protected:
    // The application object must exist before the certificates and the service process are made,
    // and the service needs Certs() filled in by the base class. SettingsFor(0, {}) is used here
    // only for the salt and the token, which must match what SetUp later writes for the client.
    static void SetUpTestSuite()
    {
        EnsureApplication();
        CertificateSuite::SetUpTestSuite();
        const ServiceSettings base = SettingsFor(0, {});
        // The archive holds 200000 bytes where byte i is i*7 cut to a char (i = 40 gives 280,
        // stored as 24), so the download in VersionAndPages is compared with a file that is
        // neither empty nor all one value.
        archive_ = new QTemporaryFile;
        if (archive_->open()) {
            QByteArray bytes;
            for (int i = 0; i < 200000; ++i)
                bytes.append(static_cast<char>(i * 7));
            archive_->write(bytes);
            archive_->flush();
        }
        // The version given here is the one VersionAndPages expects the service to report back.
        service_ = new ServiceProcess(Certs(), base.ServiceSalt, base.ClientToken, QStringLiteral("1.2.0.0"),
                                      {QStringLiteral("--archive"), archive_->fileName(),
                                       // The paging test saves more runs than one person would in an hour.
                                       QStringLiteral("--saves-per-hour"), QStringLiteral("200")});
    }
    // The service is stopped before its archive file is removed, then the certificates go last.
    static void TearDownTestSuite()
    {
        delete service_;
        delete archive_;
        CertificateSuite::TearDownTestSuite();
    }

    // The ASSERTs stop each test early when the suite's start-up failed, rather than every check
    // failing against a dead service.
    void SetUp() override
    {
        ASSERT_TRUE(Certs().Made);
        ASSERT_TRUE(service_->Running());
        const ServiceSettings s = SettingsFor(service_->Port(), {});
        QFile ini(folder_.filePath(QStringLiteral("kestrova.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // CaFile lets the client verify the service's certificate from the test authority;
        // BaseAddress carries the port the running service actually got.
        ini.write(QStringLiteral("[service]\nBaseAddress = %1\nClientToken = %2\nServiceSalt = %3\nCaFile = %4\n")
                      .arg(s.BaseAddress, s.ClientToken, s.ServiceSalt, Certs().CaFile())
                      .toUtf8());
        ini.close();
        // KESTROVA_CONFIG points at this test's file only for the one Load call and is unset right
        // after, so nothing later in the process reads a file from a folder that is gone.
        qputenv("KESTROVA_CONFIG", ini.fileName().toLocal8Bit());
        settings_ = ServiceSettings::Load();
        qunsetenv("KESTROVA_CONFIG");
    }

    // Inform messages are collected in messages_ for the tests to compare, every question is
    // declined, and the URL opener records the address and reports success instead of starting a
    // browser. Sessions made in one test share the r.sqlite3 file in that test's folder.
    std::unique_ptr<OnlineSession> MakeSession(const ServiceSettings& settings)
    {
        UserPrompt prompt;
        prompt.Inform = [this](const QString& text) { messages_ << text; };
        prompt.Ask = [](const QString&) { return false; };
        auto session =
            std::make_unique<OnlineSession>(settings, keys_, folder_.filePath(QStringLiteral("r.sqlite3")), prompt);
        session->SetUrlOpener([this](const QString& address) {
            opened_ << address;
            return true;
        });
        return session;
    }

    // Shared by all tests of the suite; created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static ServiceProcess* service_;
    static QTemporaryFile* archive_;
    QTemporaryDir folder_;
    ServiceSettings settings_;
    NoKeys keys_;
    QStringList messages_;
    QStringList opened_;
};
ServiceProcess* ServiceEndToEndTest::service_ = nullptr;
QTemporaryFile* ServiceEndToEndTest::archive_ = nullptr;

// An unknown address and a wrong password for a known one must bring different messages, each
// alone in messages_.
TEST_F(ServiceEndToEndTest, LoginRepliesOfTheService)
{
    ASSERT_TRUE(service_->AddUser(QStringLiteral("ola@poczta.pl"), QStringLiteral("zażółć 1")));
    const std::pair<QString, QString> cases[] = {
        {QStringLiteral("nikt@poczta.pl"), QStringLiteral("Nie ma takiego użytkownika!")},
        {QStringLiteral("ola@poczta.pl"), QStringLiteral("Niepoprawne dane!")},
    };
    auto session = MakeSession(settings_);
    for (const auto& [email, message] : cases) {
        messages_.clear();
        EXPECT_FALSE(session->LogIn(email, QStringLiteral("zle")));
        EXPECT_EQ(messages_, QStringList{message});
    }
    messages_.clear();
    EXPECT_TRUE(session->LogIn(QStringLiteral("ola@poczta.pl"), QStringLiteral("zażółć 1")));
    // No keyring here: the first login says once that the password is not kept.
    EXPECT_EQ(messages_, QStringList({QStringLiteral("Zalogowano pomyślnie."),
                                      QStringLiteral("Hasło nie zostanie zapamiętane, ponieważ w systemie nie działa "
                                                     "pęk kluczy (bezpieczny magazyn haseł).")}));
    EXPECT_FALSE(session->UserId().isEmpty());
    EXPECT_EQ(session->UserEmail(), QStringLiteral("ola@poczta.pl"));
    // The same session logs in again after LogOut and this time reports only the success, not the
    // keyring notice again.
    session->LogOut();
    messages_.clear();
    EXPECT_TRUE(session->LogIn(QStringLiteral("ola@poczta.pl"), QStringLiteral("zażółć 1")));
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Zalogowano pomyślnie.")});
}

// The site's form and the command line register an account with the digest the
// program logs in with: the whole password, a NUL byte and what follows included.
TEST_F(ServiceEndToEndTest, RegisteredPasswordsLogInWholeFromTheProgram)
{
    // The NUL is part of the QString, so the password is eight characters long; the form below
    // sends the same NUL as %00 after the percent-encoded UTF-8 letters.
    const QString password = QStringLiteral("zażółć") + QChar(0) + QStringLiteral("x");
    const QString registration = settings_.BaseAddress + QStringLiteral("/rejestracja");
    // The order matters: the third form reuses the address the second one registered, so it must
    // be told the account exists.
    const std::pair<QByteArray, QString> forms[] = {
        {"email=bez-malpy&password=x", QStringLiteral("Podaj adres e-mail (do 66 znaków) i hasło (do 32 znaków).")},
        {"email=formularz%40poczta.pl&password=za%C5%BC%C3%B3%C5%82%C4%87%00x",
         QStringLiteral("Konto zostało utworzone. Możesz zalogować się w programie.")},
        {"email=formularz%40poczta.pl&password=inne", QStringLiteral("Konto z tym adresem już istnieje.")},
        // Not UTF-8: it would fold into one account with every other such address.
        {"email=%FF%40poczta.pl&password=x",
         QStringLiteral("Podaj adres e-mail (do 66 znaków) i hasło (do 32 znaków).")},
        // No Windows-1250 code: the program could never send the same digest.
        {"email=znaki%40poczta.pl&password=ha%E6%BC%A2slo",
         QStringLiteral(
             "Hasło zawiera znaki, których nie można wpisać w programie. Użyj liter, cyfr i zwykłych znaków.")},
    };
    for (const auto& [form, message] : forms) {
        const auto [status, page] = PostForm(registration, form, Certs().CaFile());
        EXPECT_EQ(status, 200) << form.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("<strong>") + message + QStringLiteral("</strong>")))
            << form.toStdString() << "\n"
            << page.toStdString();
    }
    // The second account comes from the command-line path, with the same password including the
    // NUL.
    ASSERT_TRUE(service_->AddUser(QStringLiteral("wiersz@poczta.pl"), password));

    // A login with only the part before the NUL is refused for both accounts, so the digest the
    // program sends covers the whole password.
    for (const QString email : {QStringLiteral("formularz@poczta.pl"), QStringLiteral("wiersz@poczta.pl")}) {
        SCOPED_TRACE(email.toStdString());
        auto session = MakeSession(settings_);
        messages_.clear();
        EXPECT_FALSE(session->LogIn(email, QStringLiteral("zażółć")));
        EXPECT_EQ(messages_, QStringList{QStringLiteral("Niepoprawne dane!")});
        EXPECT_TRUE(session->LogIn(email, password));
    }
}

TEST_F(ServiceEndToEndTest, AnotherTokenIsRefused)
{
    ServiceSettings wrong = settings_;
    // A token of the same length as a real one but another value; the session with the loaded
    // settings must still get its ping answered.
    wrong.ClientToken = QStringLiteral("SomebodyElse0123456789abcdefABCD");
    EXPECT_FALSE(MakeSession(wrong)->PostPing());
    EXPECT_TRUE(MakeSession(settings_)->PostPing());
}

TEST_F(ServiceEndToEndTest, UploadedRunIsListedOnTheResultsPage)
{
    ASSERT_TRUE(service_->AddUser(QStringLiteral("piotr@poczta.pl"), QStringLiteral("haslo")));
    auto session = MakeSession(settings_);
    ASSERT_TRUE(session->LogIn(QStringLiteral("piotr@poczta.pl"), QStringLiteral("haslo")));
    // The order is cpu, hdd, ram, gpu2d, gpu3d, then the hardware and system texts; the processor
    // text carries <, > and & to check the page escapes them.
    ASSERT_TRUE(session->UploadCompletedRun(5123, 4100, 6200, 3000, 2500, QStringLiteral("Procesor <Test> & Co"),
                                            QStringLiteral("8192 MB "), QStringLiteral("Dysk A, Dysk B, "),
                                            QStringLiteral("Mesa llvmpipe"), QStringLiteral("Debian GNU/Linux 12")));
    ASSERT_TRUE(session->MojeWynikiBtnClick());
    // Exactly one address must have been handed to the opener by the button.
    ASSERT_EQ(opened_.size(), 1);

    const auto [status, page] = Get(opened_[0], Certs().CaFile());
    EXPECT_EQ(status, 200);
    for (const char* text : {"5123", "4100", "6200", "3000", "2500", "Procesor &lt;Test&gt; &amp; Co", "8192 MB",
                             "Dysk A, Dysk B,", "Mesa llvmpipe", "Debian GNU/Linux 12", KESTROVA_BUILD_VERSION})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    EXPECT_FALSE(page.contains(QStringLiteral("piotr@"))) << "the public page shows no e-mail address";

    // The check part of the address guards the page.
    QString forged = opened_[0];
    // The last character is set to '1' if it was '0' and to '0' otherwise, so it always differs:
    // an address ending in "3f" becomes "30".
    forged[forged.size() - 1] = forged.endsWith(QLatin1Char('0')) ? QLatin1Char('1') : QLatin1Char('0');
    EXPECT_EQ(Get(forged, Certs().CaFile()).first, 404);
}

// What the program sends after a full run: whole scores, 0 for a test it skipped.
TEST_F(ServiceEndToEndTest, TheProgramsUploadsAreAcceptedAndImplausibleScoresAreNot)
{
    ASSERT_TRUE(service_->AddUser(QStringLiteral("wyniki@poczta.pl"), QStringLiteral("haslo")));
    auto session = MakeSession(settings_);
    ASSERT_TRUE(session->LogIn(QStringLiteral("wyniki@poczta.pl"), QStringLiteral("haslo")));
    struct Case {
        int cpu, hdd, ram, gpu2d, gpu3d;
        bool accepted;
    };
    // 10000000 is the highest accepted score and 0 stands for a skipped test; one over the limit
    // or a negative score is refused.
    const Case cases[] = {
        {5123, 4100, 6200, 3000, 0, true},
        {0, 0, 0, 0, 0, true},
        {10000000, 10000000, 10000000, 10000000, 10000000, true},
        {10000001, 1, 1, 1, 1, false},
        {1, 1, 1, 1, -1, false},
    };
    for (const Case& c : cases) {
        // Each case starts a new run, so every upload is its own entry rather than a repeat of the
        // previous one.
        session->NewRun();
        EXPECT_EQ(session->UploadCompletedRun(c.cpu, c.hdd, c.ram, c.gpu2d, c.gpu3d, QStringLiteral("Procesor"),
                                              QStringLiteral("8192 MB"), QStringLiteral("Dysk"),
                                              QStringLiteral("Karta"), QStringLiteral("Debian GNU/Linux 12")),
                  c.accepted)
            << c.cpu << " " << c.gpu3d;
    }
    ASSERT_TRUE(session->MojeWynikiBtnClick());
    // value(0) gives an empty address instead of failing if nothing was opened.
    const auto [status, page] = Get(opened_.value(0), Certs().CaFile());
    ASSERT_EQ(status, 200);
    // Three cases were accepted and each shows the system name once.
    EXPECT_EQ(page.count(QStringLiteral("Debian GNU/Linux 12")), 3);
    EXPECT_TRUE(page.contains(QStringLiteral("10000000")));
    EXPECT_FALSE(page.contains(QStringLiteral("10000001")));
}

TEST_F(ServiceEndToEndTest, ResultsPageShowsTheNewestRunsPageByPage)
{
    ASSERT_TRUE(service_->AddUser(QStringLiteral("wiele@poczta.pl"), QStringLiteral("haslo")));
    auto session = MakeSession(settings_);
    ASSERT_TRUE(session->LogIn(QStringLiteral("wiele@poczta.pl"), QStringLiteral("haslo")));
    // 120 saves in a row go through the raw gateway call; the suite started the service with
    // --saves-per-hour 200 so none of them is refused.
    for (int i = 1; i <= 120; ++i)
        ASSERT_EQ(session->Client().Post({QStringLiteral("action=save"), QStringLiteral("user=") + session->UserId(),
                                          QStringLiteral("cpuinfo=przebieg %1.").arg(i)}),
                  QStringLiteral("OK"));
    ASSERT_TRUE(session->MojeWynikiBtnClick());
    const QString address = opened_.value(0);
    struct Case {
        QString query;
        int newest, oldest;
    };
    // Fifty runs to a page, newest first: page one holds 120 to 71, page two 70 to 21, a page past
    // the end shows the last one (20 to 1), and a page that is not a number shows the first.
    const Case cases[] = {{QString(), 120, 71},
                          {QStringLiteral("?strona=2"), 70, 21},
                          {QStringLiteral("?strona=99"), 20, 1},
                          {QStringLiteral("?strona=x"), 120, 71}};
    for (const Case& c : cases) {
        const auto [status, page] = Get(address + c.query, Certs().CaFile());
        ASSERT_EQ(status, 200) << c.query.toStdString();
        for (int i = 1; i <= 120; ++i)
            EXPECT_EQ(page.contains(QStringLiteral("przebieg %1.").arg(i)), i >= c.oldest && i <= c.newest)
                << c.query.toStdString() << " " << i;
        // The newest run on each page must come before the oldest one.
        EXPECT_LT(page.indexOf(QStringLiteral("przebieg %1.").arg(c.newest)),
                  page.indexOf(QStringLiteral("przebieg %1.").arg(c.oldest)));
    }
}

TEST_F(ServiceEndToEndTest, SaveForAnUnknownUserIsAnError)
{
    auto session = MakeSession(settings_);
    const auto reply =
        session->Client().Post({QStringLiteral("action=save"), QStringLiteral("user=999999"), QStringLiteral("cpu=1")});
    // The request itself is answered; only its content is refused.
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, QStringLiteral("ERROR"));
}

TEST_F(ServiceEndToEndTest, VersionAndPages)
{
    auto session = MakeSession(settings_);
    EXPECT_EQ(session->Client().Post({QStringLiteral("action=version")}).value_or(QString()),
              QStringLiteral("1.2.0.0"));
    // Start2 returns false when given the version the service reports.
    EXPECT_FALSE(session->Start2(QStringLiteral("1.2.0.0")));
    EXPECT_EQ(Get(settings_.FrontPageAddress() + QStringLiteral("/"), Certs().CaFile()).first, 200);
    EXPECT_EQ(Get(settings_.DownloadPageAddress(), Certs().CaFile()).first, 200);
    // A results address whose check part is not valid is not found.
    EXPECT_EQ(Get(settings_.BaseAddress + QStringLiteral("/api/gateway/results/1/x"), Certs().CaFile()).first, 404);

    const auto [status, body, length] =
        GetBytes(settings_.BaseAddress + QStringLiteral("/program/kestrova.7z"), Certs().CaFile());
    EXPECT_EQ(status, 200);
    // The shared archive file was read by nothing else, so it is rewound before reading it whole
    // for the comparison.
    archive_->seek(0);
    EXPECT_EQ(body, archive_->readAll());
    // The length the response declared must match the bytes actually received.
    EXPECT_EQ(length, body.size());
}

} // namespace
