// The client against an in-process HTTPS gateway with scripted replies:
// what goes on the wire, and what each reply does.
#include "TestPeers.h"

#include "common/Md5Hex.h"
#include "online/FormEncoding.h"
#include "online/GatewayClient.h"
#include "online/OnlineSession.h"
#include "online/PasswordKeyStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <chrono>
#include <memory>
#include <optional>
#include <thread>

#include "support/CertificateSuite.h"
#include "support/NoKeys.h"

#include <gtest/gtest.h>

using namespace TestPeers;

namespace
{

// Fixture for every test: a fresh ScriptedGateway on its own port and an OnlineSession built from
// SettingsFor with that port and the suite's CA file. The prompt and URL-opener callbacks only
// record into the string lists below, so a test checks what the user would have been told, asked
// or shown.
class GatewayTest : public CertificateSuite
{
protected:
    // The application object is made before the base suite's setup runs. QTimer and processEvents,
    // used below, need a QCoreApplication to exist.
    static void SetUpTestSuite()
    {
        EnsureApplication();
        CertificateSuite::SetUpTestSuite();
    }

    void SetUp() override
    {
        // If the certificates could not be made, stop here rather than start a gateway that cannot
        // serve TLS.
        ASSERT_TRUE(Certs().Made);
        gateway_ = std::make_unique<ScriptedGateway>(Certs());
        // A port of 0 means the server was invalid or could not bind, as set in the
        // ScriptedGateway constructor.
        ASSERT_GT(gateway_->Port(), 0);
        session_ = MakeSession(SettingsFor(gateway_->Port(), Certs().CaFile()));
    }

    // Every callback captures this, so a session must not outlive the fixture. Ask returns answer_
    // and the opener returns browser_ as read at call time, so a test may change them after the
    // session exists. In SetTimeouts the second value bounds the whole call, redirects included,
    // which RedirectsShareTheCallsTimeLimit relies on.
    std::unique_ptr<OnlineSession> MakeSession(const ServiceSettings& settings)
    {
        UserPrompt prompt;
        prompt.Inform = [this](const QString& text) { messages_ << text; };
        prompt.Ask = [this](const QString& text) {
            questions_ << text;
            return answer_;
        };
        prompt.NoBrowser = [this](const QString& address) { unopened_ << address; };
        auto session = std::make_unique<OnlineSession>(settings, keys_, registry_.filePath("registry.sqlite3"), prompt);
        session->SetUrlOpener([this](const QString& address) {
            opened_ << address;
            return browser_;
        });
        session->Client().SetTimeouts(2000, 3000);
        return session;
    }

    // EXPECT_EQ gives a non-fatal failure when the count is not exactly one. With no request at
    // all it returns an empty string, so the caller's comparison fails instead of reading past the
    // end.
    std::string OnlyBody()
    {
        const auto requests = gateway_->Requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? std::string() : requests.back().Body;
    }

    NoKeys keys_;
    QTemporaryDir registry_;
    std::unique_ptr<ScriptedGateway> gateway_;
    std::unique_ptr<OnlineSession> session_;
    QStringList messages_;
    QStringList questions_;
    QStringList opened_;
    QStringList unopened_; // what the prompt showed for want of a browser
    // browser_ is what the URL opener reports back; answer_ is what Ask returns.
    bool browser_ = true;
    bool answer_ = false;
};

// Each email is posted with an empty password, so the password field is Md5Hex of the salt alone.
// '+' must become %2B because '+' already stands for a space. '*', '-', '.' and '_' pass unchanged
// while '~' is escaped. An empty email leaves "email=" followed directly by "&password".
TEST_F(GatewayTest, LoginBodyEncodesEveryCharacterClassAsReceived)
{
    struct Case {
        QString email;
        std::string encoded;
    };
    const Case cases[] = {
        {QStringLiteral("a b"), "a+b"},
        {QStringLiteral("a+b"), "a%2Bb"},
        {QStringLiteral("jan@poczta.pl"), "jan%40poczta.pl"},
        {QStringLiteral("ł"), "%C5%82"},
        {QStringLiteral("AZaz09*-._"), "AZaz09*-._"},
        {QStringLiteral("~/&="), "%7E%2F%26%3D"},
        {QString(), ""},
    };
    // "-1" lets each login finish without setting a user; only the request body matters in this
    // test.
    gateway_->ReplyAlways("-1");
    for (const Case& c : cases) {
        // Clearing before each case lets OnlyBody see this case's single request and nothing left
        // over from the last one.
        gateway_->ClearRequests();
        session_->PostLogin(c.email, QString());
        const std::string expected =
            "action=login&email=" + c.encoded + "&password=" + Md5Hex(session_->Settings().ServiceSalt).toStdString();
        EXPECT_EQ(OnlyBody(), expected) << c.email.toStdString();
    }
}

// The User-Agent must be the settings' ClientToken, not a library default.
TEST_F(GatewayTest, RequestsCarryTheProtocolHeaders)
{
    EXPECT_TRUE(session_->PostPing());
    const auto requests = gateway_->Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].Body, "action=ping");
    EXPECT_EQ(requests[0].UserAgent, session_->Settings().ClientToken.toStdString());
    EXPECT_EQ(requests[0].Accept, "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    EXPECT_EQ(requests[0].ContentType, "application/x-www-form-urlencoded");
}

// The cookie comes back without its "; Path=/" attribute. The first request carries none because
// nothing has been set yet.
TEST_F(GatewayTest, CookiesComeBackOnLaterRequests)
{
    gateway_->SetReplies([](const std::string&) { return Reply{200, "OK", false, "sesja=abc123; Path=/", {}}; });
    EXPECT_TRUE(session_->PostPing());
    EXPECT_TRUE(session_->PostPing());
    const auto requests = gateway_->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].Cookie, "");
    EXPECT_EQ(requests[1].Cookie, "sesja=abc123");
}

// The match is exact: a trailing newline, lowercase, a leading space or an empty reply all count
// as unavailable.
TEST_F(GatewayTest, PingIsAvailableOnlyForExactlyOK)
{
    const std::pair<std::string, bool> cases[] = {{"OK", true},     {"OK\n", false}, {"ok", false},
                                                  {"ERROR", false}, {"", false},     {" OK", false}};
    for (const auto& [reply, available] : cases) {
        gateway_->ReplyAlways(reply);
        EXPECT_EQ(session_->PostPing(), available) << '"' << reply << '"';
    }
}

// Each case gets a fresh session, so a user id from an earlier case cannot carry over. Only
// "ERROR", "0", "-1" and "" are refused. Anything else becomes the user id verbatim, even
// "ERROR\n". Setting it through PostLogin still leaves LoggedIn false.
TEST_F(GatewayTest, LoginRepliesSetTheUserOrShowTheirMessage)
{
    struct Case {
        std::string reply;
        QString userId;
        QString message;
    };
    const Case cases[] = {
        {"ERROR", {}, QStringLiteral("Wystąpił błąd!")},
        {"0", {}, QStringLiteral("Niepoprawne dane!")},
        {"-1", {}, QStringLiteral("Nie ma takiego użytkownika!")},
        {"", {}, {}},
        {"0042", QStringLiteral("0042"), QStringLiteral("Zalogowano pomyślnie.")},
        {"ERROR\n", QStringLiteral("ERROR\n"), QStringLiteral("Zalogowano pomyślnie.")},
    };
    for (const Case& c : cases) {
        session_ = MakeSession(SettingsFor(gateway_->Port(), Certs().CaFile()));
        messages_.clear();
        gateway_->ReplyAlways(c.reply);
        session_->PostLogin(QStringLiteral("jan@poczta.pl"), QStringLiteral("tajne"));
        EXPECT_EQ(session_->UserId(), c.userId) << c.reply;
        EXPECT_EQ(messages_, c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.reply;
        EXPECT_FALSE(session_->LoggedIn());
    }
}

// The same replies as the loud login, but nothing is shown. The last reply, "17", is taken as the
// user id.
TEST_F(GatewayTest, SilentLoginShowsNothing)
{
    for (const std::string reply : {"ERROR", "0", "-1", "", "17"}) {
        gateway_->ReplyAlways(reply);
        session_->PostLoginSilent(QStringLiteral("a@b.pl"), QStringLiteral("x"));
    }
    EXPECT_TRUE(messages_.isEmpty());
    EXPECT_EQ(session_->UserId(), QStringLiteral("17"));
}

// LogIn pings first. "ERROR" is not "OK", so the login request is never sent.
TEST_F(GatewayTest, LoginButtonWithoutPingShowsNoConnection)
{
    gateway_->ReplyAlways("ERROR");
    EXPECT_FALSE(session_->LogIn(QStringLiteral("a@b.pl"), QStringLiteral("x")));
    EXPECT_EQ(messages_, QStringList{QStringLiteral("Brak połączenia z Internetem.")});
    EXPECT_EQ(gateway_->Requests().size(), 1u); // the ping only
}

// Six peers that each fail in a different way: a certificate from another CA, a refused port, a
// port that accepts but never answers, status 500, an endless 307 back to itself, and a body one
// byte over kMaxReplyBytes. Ping and a raw Post must both fail without any message to the user.
TEST_F(GatewayTest, FailuresAreQuietAndKeepTheEventLoopRunning)
{
    std::unique_ptr<Certificates> otherCa = MakeCertificates();
    ASSERT_TRUE(otherCa->Made);
    ScriptedGateway untrusted(*otherCa);
    SilentPort silent;
    ASSERT_GT(silent.Port(), 0);
    gateway_->SetReplies([](const std::string&) { return Reply{500, "OK", false, {}, {}}; });
    ScriptedGateway looping(Certs());
    looping.SetReplies([](const std::string&) { return Reply{200, "", true, {}, {}}; });
    ScriptedGateway huge(Certs());
    huge.ReplyAlways(std::string(GatewayClient::kMaxReplyBytes + 1, 'x'));

    const std::pair<const char*, int> peers[] = {
        {"untrusted certificate", untrusted.Port()},
        {"refused", RefusedPort()},
        {"never answers", silent.Port()},
        {"status 500", gateway_->Port()},
        {"redirect loop", looping.Port()},
        {"oversized reply", huge.Port()},
    };
    for (const auto& [name, port] : peers) {
        auto session = MakeSession(SettingsFor(port, Certs().CaFile()));
        // Shorter limits keep the silent peer from slowing the loop.
        session->Client().SetTimeouts(500, 1500);
        int ticks = 0;
        // The timer counts 50 ms ticks. If a request blocked the event loop, the silent peer's
        // wait would leave ticks at 0.
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
        timer.start(50);
        EXPECT_FALSE(session->PostPing()) << name;
        EXPECT_FALSE(session->Client().Post({QStringLiteral("action=version")}).has_value()) << name;
        if (std::string(name) == "never answers") {
            EXPECT_GT(ticks, 0) << "timers must keep running while a request waits";
        }
    }
    EXPECT_TRUE(messages_.isEmpty());
    // At least two requests prove the self-redirect was followed before the limit stopped it.
    EXPECT_GE(looping.Requests().size(), 2u);
}

TEST_F(GatewayTest, RedirectsLeadOnlyToTheServiceItself)
{
    ScriptedGateway elsewhere(Certs());
    ASSERT_GT(elsewhere.Port(), 0);
    const std::string targets[] = {
        "https://127.0.0.1:" + std::to_string(elsewhere.Port()) + "/api/gateway",
        "https://localhost:" + std::to_string(gateway_->Port()) + "/api/gateway",
        "http://127.0.0.1:" + std::to_string(gateway_->Port()) + "/api/gateway",
    };
    for (const std::string& target : targets) {
        gateway_->SetReplies([target](const std::string&) { return Reply{200, "", false, {}, target}; });
        gateway_->ClearRequests();
        EXPECT_FALSE(session_->Client().Post({QStringLiteral("action=login"), QStringLiteral("password=x")})) << target;
        EXPECT_EQ(gateway_->Requests().size(), 1u) << target;
    }
    EXPECT_TRUE(elsewhere.Requests().empty());
}

// 307 and 308 resend the POST with its body, while 303, 302 and 301 switch to a GET with no body.
// The User-Agent and a cookie set on the redirect reply must go with the next hop.
TEST_F(GatewayTest, RedirectsWithinTheServiceAreFollowedUpToTheLimit)
{
    session_->Client().SetTimeouts(5000, 30000);
    struct Case {
        int status;
        std::string method; // of the request sent to the new address
        std::string body;
    };
    const Case cases[] = {
        {307, "POST", "action=version"},
        {308, "POST", "action=version"},
        {303, "GET", ""},
        {302, "GET", ""},
        {301, "GET", ""},
    };
    for (const Case& c : cases) {
        // The handler copies the std::function for each request, so the hop count lives behind a
        // shared_ptr to survive the copies. The first call redirects; every later call answers.
        auto hops = std::make_shared<int>(0);
        gateway_->SetReplies([hops, status = c.status](const std::string&) {
            if ((*hops)++ > 0)
                return Reply{200, "1.2.3.4", false, {}, {}};
            // A cookie set on the redirect goes with the next hop.
            Reply moved{200, "", false, "hop=" + std::to_string(status) + "; Path=/", "/api/gateway/next"};
            // The handler passes RedirectStatus to set_redirect and never looks at the 200 in this
            // Reply.
            moved.RedirectStatus = status;
            return moved;
        });
        gateway_->ClearRequests();
        EXPECT_EQ(session_->Client().Post({QStringLiteral("action=version")}), std::optional(QStringLiteral("1.2.3.4")))
            << c.status;
        const auto requests = gateway_->Requests();
        ASSERT_EQ(requests.size(), 2u) << c.status;
        EXPECT_EQ(requests[0].Method, "POST");
        EXPECT_EQ(requests[1].Path, "/api/gateway/next") << c.status;
        EXPECT_EQ(requests[1].Method, c.method) << c.status;
        EXPECT_EQ(requests[1].Body, c.body) << c.status;
        EXPECT_EQ(requests[1].UserAgent, session_->Settings().ClientToken.toStdString());
        EXPECT_EQ(requests[1].Cookie, "hop=" + std::to_string(c.status));
    }

    // A loop ends at the limit: the first request and MaxRedirects more, then failure.
    gateway_->SetReplies([](const std::string&) { return Reply{200, "", true, {}, {}}; });
    gateway_->ClearRequests();
    EXPECT_FALSE(session_->Client().Post({QStringLiteral("action=version")}).has_value());
    // Counting the first request, the loop stops after kMaxRedirects + 1. For a limit of 5 that is
    // six requests, then failure.
    EXPECT_EQ(gateway_->Requests().size(), static_cast<size_t>(GatewayClient::kMaxRedirects + 1));
}

// An empty location makes the handler skip set_redirect. It sends the bare 302 or 307 with no
// Location header. The other two locations have an unclosed IPv6 bracket.
TEST_F(GatewayTest, ARedirectWithoutAUsableLocationFails)
{
    // The address asked would answer a second request: only the first may be sent.
    const std::pair<int, std::string> redirects[] = {
        {302, ""},
        {307, ""},
        {301, "https://[::1"},
        {308, "//[bad"},
    };
    for (const auto& redirect : redirects) {
        const int status = redirect.first;
        const std::string location = redirect.second;
        auto hops = std::make_shared<int>(0);
        gateway_->SetReplies([hops, status, location](const std::string&) {
            if ((*hops)++ > 0)
                return Reply{200, "1.2.3.4", false, {}, {}};
            Reply moved{status, "", false, {}, location};
            moved.RedirectStatus = status;
            return moved;
        });
        gateway_->ClearRequests();
        EXPECT_FALSE(session_->Client().Post({QStringLiteral("action=version")}).has_value()) << status << location;
        EXPECT_EQ(gateway_->Requests().size(), 1u) << status << location;
    }
}

// Each reply sleeps 400 ms, and the sixth would be the answer. Six hops need 2400 ms against a
// 1200 ms limit for the whole call, so the call gives up before the sixth request.
TEST_F(GatewayTest, RedirectsShareTheCallsTimeLimit)
{
    // Each hop alone is well within the limit; the six together are not.
    session_->Client().SetTimeouts(5000, 1200);
    auto hops = std::make_shared<int>(0);
    gateway_->SetReplies([hops](const std::string&) {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        if ((*hops)++ == 5)
            return Reply{200, "1.2.3.4", false, {}, {}};
        return Reply{200, "", false, {}, "/api/gateway/next"};
    });
    EXPECT_FALSE(session_->Client().Post({QStringLiteral("action=version")}).has_value());
    EXPECT_LT(gateway_->Requests().size(), 6u);
}

// Only the scheme changes. The client must refuse before connecting, so the gateway records
// nothing.
TEST_F(GatewayTest, PlainHttpAddressIsNeverContacted)
{
    ServiceSettings settings = SettingsFor(gateway_->Port(), Certs().CaFile());
    settings.BaseAddress = QStringLiteral("http://127.0.0.1:%1").arg(gateway_->Port());
    EXPECT_FALSE(MakeSession(settings)->PostPing());
    EXPECT_TRUE(gateway_->Requests().empty());
}

// ReplyAfterPing("17") lets Start1's ping pass and its login return user 17. "0" then answers the
// save. After "action", the body holds twelve fields: user, five scores, five descriptions and the
// version. '(', ')', '@' and ',' are escaped, spaces become '+', and trailing spaces are kept.
TEST_F(GatewayTest, UploadSendsTheTwelveFieldsInOrder)
{
    gateway_->ReplyAfterPing("17");
    session_->Start1(QStringLiteral("jan@poczta.pl"), QStringLiteral("tajne"));
    ASSERT_TRUE(session_->LoggedIn());
    gateway_->ClearRequests();
    gateway_->ReplyAfterPing("0");

    EXPECT_TRUE(session_->UploadCompletedRun(5123, 4100, 6200, 3000, 2500, QStringLiteral("Intel(R) Core i5 @ 3.0GHz"),
                                             QStringLiteral("8192 MB "), QStringLiteral("WDC WD10, ST500, "),
                                             QStringLiteral("Mesa llvmpipe"), QStringLiteral("Debian 12 (bookworm)")));
    EXPECT_TRUE(session_->ResultsUploaded());
    const auto requests = gateway_->Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].Body, "action=save&user=17&cpu=5123&hdd=4100&ram=6200&gpu2d=3000&gpu3d=2500"
                                "&cpuinfo=Intel%28R%29+Core+i5+%40+3.0GHz&raminfo=8192+MB+"
                                "&hddinfo=WDC+WD10%2C+ST500%2C+&gpuinfo=Mesa+llvmpipe"
                                "&osinfo=Debian+12+%28bookworm%29&version=" KESTROVA_BUILD_VERSION);
    // The caption names the host of the base address, here 127.0.0.1.
    EXPECT_EQ(session_->ResultsAssignedCaption(),
              QStringLiteral("Wyniki przypisano do Twojego konta w portalu 127.0.0.1."));

    // Once uploaded, the same run is not sent again; a new run may be.
    gateway_->ClearRequests();
    // A run already uploaded is refused before anything is sent. NewRun clears ResultsUploaded so
    // the next run may go.
    EXPECT_FALSE(session_->UploadCompletedRun(1, 1, 1, 1, 1, {}, {}, {}, {}, {}));
    EXPECT_TRUE(gateway_->Requests().empty());
    session_->NewRun();
    EXPECT_FALSE(session_->ResultsUploaded());
}

// Before Start1 neither upload path sends a request, even when PostTest is given a user id.
TEST_F(GatewayTest, UploadRepliesAndLoggedOutRuns)
{
    // Logged out: nothing at all is sent.
    EXPECT_FALSE(session_->UploadCompletedRun(1, 2, 3, 4, 5, {}, {}, {}, {}, {}));
    EXPECT_FALSE(session_->PostTest(QStringLiteral("1"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}));
    EXPECT_TRUE(gateway_->Requests().empty());

    gateway_->ReplyAfterPing("9");
    session_->Start1({}, {});
    ASSERT_TRUE(session_->LoggedIn());
    // "0" and "OK" both count as stored, while "ERROR" and "" do not. NewRun before each case
    // keeps an earlier success from blocking the next upload.
    const std::pair<std::string, bool> cases[] = {{"ERROR", false}, {"", false}, {"0", true}, {"OK", true}};
    for (const auto& [reply, stored] : cases) {
        session_->NewRun();
        gateway_->ReplyAlways(reply);
        EXPECT_EQ(session_->PostTest(QStringLiteral("9"), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}), stored) << reply;
        EXPECT_EQ(session_->ResultsUploaded(), stored) << reply;
    }
}

TEST_F(GatewayTest, VersionCheckAsksOnAnyDifference)
{
    struct Case {
        std::string reply;
        bool asked;
    };
    const Case cases[] = {{"1.2.0.0", false}, {"1.2.0.0\n", true}, {"ERROR", true}, {"1.3.0.0", true}};
    for (const Case& c : cases) {
        questions_.clear();
        // Capturing c by reference is sound here because the server thread calls this only while
        // Start2 runs within the same iteration.
        gateway_->SetReplies([&c](const std::string& body) {
            return Reply{200, body == "action=ping" ? "OK" : c.reply, false, {}, {}};
        });
        EXPECT_FALSE(session_->Start2(QStringLiteral("1.2.0.0"))) << c.reply;
        EXPECT_EQ(questions_.size(), c.asked ? 1 : 0) << c.reply;
    }
    EXPECT_EQ(questions_.value(0), QStringLiteral("Dostępna jest nowa wersja programu. Czy chcesz ją pobrać?"));
    EXPECT_TRUE(opened_.isEmpty());

    // With the answer yes, Start2 opens the download page and returns true.
    answer_ = true;
    EXPECT_TRUE(session_->Start2(QStringLiteral("1.2.0.0")));
    EXPECT_EQ(opened_, QStringList{session_->Settings().BaseAddress + QStringLiteral("/pobierz")});

    // No ping, no question.
    questions_.clear();
    gateway_->ReplyAlways("1.3.0.0");
    EXPECT_FALSE(session_->Start2(QStringLiteral("1.2.0.0")));
    EXPECT_TRUE(questions_.isEmpty());
}

TEST_F(GatewayTest, ResultsPageAndSiblingAddresses)
{
    // Logged out, the results button opens nothing and no results address exists. The sibling
    // button still opens the address from the settings.
    EXPECT_FALSE(session_->MojeWynikiBtnClick());
    EXPECT_FALSE(session_->ResultsPageAddress().has_value());
    session_->DralminBtnClick();
    EXPECT_EQ(opened_, QStringList{QStringLiteral("https://sibling.example/p/777")});

    gateway_->ReplyAfterPing("31");
    session_->Start1({}, {});
    ASSERT_TRUE(session_->LoggedIn());
    opened_.clear();
    EXPECT_TRUE(session_->MojeWynikiBtnClick());
    // The address carries the user id and Md5Hex of the id followed by the salt. For user 31 that
    // is Md5Hex("31" + salt) after "/results/31/".
    const QString expected = session_->Settings().BaseAddress + QStringLiteral("/api/gateway/results/31/") +
                             Md5Hex(QStringLiteral("31") + session_->Settings().ServiceSalt);
    EXPECT_EQ(opened_, QStringList{expected});
    EXPECT_TRUE(unopened_.isEmpty());
}

TEST_F(GatewayTest, AddressesNoBrowserCouldOpenAreShownToTheUser)
{
    // The opener is still called for each address, and because it reports failure, each is also
    // passed to NoBrowser in the same order.
    browser_ = false;
    session_->OpenFrontPage();
    session_->DralminBtnClick();
    gateway_->ReplyAfterPing("31");
    session_->Start1({}, {});
    ASSERT_TRUE(session_->LoggedIn());
    EXPECT_TRUE(session_->MojeWynikiBtnClick());
    const QStringList expected = {session_->Settings().FrontPageAddress(),
                                  QStringLiteral("https://sibling.example/p/777"),
                                  session_->ResultsPageAddress().value()};
    EXPECT_EQ(opened_, expected);
    EXPECT_EQ(unopened_, expected);
}

// The desktop's own opener: an xdg-open (a stand-in on PATH) that starts but
// then finds no browser shows the address as one that cannot start does.
TEST_F(GatewayTest, AnXdgOpenThatEndsInFailureShowsTheAddressToo)
{
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("openers"));
    QFile opener(bin.filePath(QStringLiteral("xdg-open")));
    ASSERT_TRUE(opener.open(QIODevice::WriteOnly));
    // The script appends its own PID to the file named in one variable and exits with the status
    // named in another.
    opener.write("#!/bin/sh\necho $$ >> \"$KESTROVA_OPENERS\"\nexit \"$KESTROVA_OPEN_STATUS\"\n");
    opener.close();
    ASSERT_TRUE(opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner));
    const QByteArray savedPath = qgetenv("PATH");
    // PATH holds only the temporary directory, so the session's opener finds this script. This
    // session has no SetUrlOpener, so the desktop opener path is the one taken.
    qputenv("PATH", QFile::encodeName(bin.path()));
    qputenv("KESTROVA_OPENERS", QFile::encodeName(log));

    UserPrompt prompt;
    prompt.NoBrowser = [this](const QString& address) { unopened_ << address; };
    OnlineSession session(SettingsFor(gateway_->Port(), Certs().CaFile()), keys_,
                          registry_.filePath("registry.sqlite3"), prompt);
    // Exit status "0" shows nothing; "4" must pass the front page address to NoBrowser.
    for (const auto& [status, told] : {std::pair{"0", false}, std::pair{"4", true}}) {
        SCOPED_TRACE(status);
        unopened_.clear();
        // Removing the log stops the previous iteration's PID from being read.
        QFile::remove(log);
        qputenv("KESTROVA_OPEN_STATUS", status);
        session.OpenFrontPage();
        // Until the stand-in has ended and been reaped (its /proc entry is
        // gone), which is when its status is looked at.
        QElapsedTimer clock;
        clock.start();
        pid_t pid = 0;
        // Wait up to 10 s for the script to write its PID, processing events meanwhile.
        while (pid == 0 && clock.elapsed() < 10000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            QFile file(log);
            if (file.open(QIODevice::ReadOnly))
                pid = file.readAll().trimmed().toInt();
        }
        ASSERT_GT(pid, 0);
        // Keep processing events until the process has been reaped, then once more so its finish
        // is delivered before the check.
        while (QDir(QStringLiteral("/proc/%1").arg(pid)).exists() && clock.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
        QCoreApplication::processEvents();
        EXPECT_EQ(unopened_, told ? QStringList{session.Settings().FrontPageAddress()} : QStringList());
    }
    // The original PATH goes back for the tests that follow.
    qputenv("PATH", savedPath);
}

} // namespace
