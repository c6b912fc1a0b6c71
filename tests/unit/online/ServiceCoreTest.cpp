// The reference service's parts without the network: gateway actions,
// stored password hashes and page escaping.
#include "service/Gateway.h"
#include "service/PasswordHasher.h"
#include "service/ServiceDatabase.h"
#include "service/ServiceOptions.h"
#include "service/ServicePages.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{
// The agent string the gateway is built with; a call under any other agent gets "ERROR", as the
// ping check below shows.
const std::string Token = "Tok";

class ServiceCoreTest : public ::testing::Test
{
protected:
    // Members are built in declaration order. The temporary folder exists before the database file
    // is opened in it, and the database exists before the gateway is built from it.
    QTemporaryDir dir_;
    ServiceDatabase db_{dir_.filePath(QStringLiteral("s.sqlite3")).toStdString()};
    Gateway gateway_{db_, Token, "1.2.0.0"};

    // Fields form a multimap, so a name may appear more than once. The agent defaults to the
    // accepted token.
    std::string Call(std::multimap<std::string, std::string> fields, const std::string& agent = Token)
    {
        return gateway_.Handle(fields, agent);
    }
};
} // namespace

TEST_F(ServiceCoreTest, ActionsAndTheirReplies)
{
    ASSERT_TRUE(db_.IsOpen());
    long long id = 0;
    // The stored password is a 32-character hex string, and id receives the new user's row id.
    // Adding the same email again reports Exists.
    ASSERT_EQ(db_.AddUser("a@b.pl", "0123456789abcdef0123456789abcdef", &id), ServiceDatabase::AddResult::Added);
    EXPECT_EQ(db_.AddUser("a@b.pl", "x"), ServiceDatabase::AddResult::Exists);

    EXPECT_EQ(Call({{"action", "ping"}}), "OK");
    EXPECT_EQ(Call({{"action", "ping"}}, "Other"), "ERROR");
    EXPECT_EQ(Call({{"action", "version"}}), "1.2.0.0");
    EXPECT_EQ(Call({{"action", "nothing"}}), "ERROR");
    // Login replies "-1" for an unknown email, "0" for a known email with the wrong password, and
    // the user id on a match. A quote-laden email is just an unknown email.
    EXPECT_EQ(Call({{"action", "login"}, {"email", "x@b.pl"}, {"password", "0"}}), "-1");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl"}, {"password", "ffff"}}), "0");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl' OR '1'='1"}, {"password", "0"}}), "-1");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl"}, {"password", "0123456789abcdef0123456789abcdef"}}),
              std::to_string(id));

    // Save refuses an unknown user, a user id that is not all digits, and a field value 5000
    // characters long. After an accepted save, fields that were not sent, such as gpu3d, are
    // stored as empty strings, and the run gets a time stamp.
    EXPECT_EQ(Call({{"action", "save"}, {"user", "999"}, {"cpu", "1"}}), "ERROR");
    EXPECT_EQ(Call({{"action", "save"}, {"user", "1x"}, {"cpu", "1"}}), "ERROR");
    EXPECT_EQ(Call({{"action", "save"}, {"user", std::to_string(id)}, {"cpu", std::string(5000, '9')}}), "ERROR");
    EXPECT_EQ(Call({{"action", "save"}, {"user", std::to_string(id)}, {"cpu", "5000"}, {"osinfo", "Debian"}}), "OK");
    const auto runs = db_.Runs(id);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Fields.at("cpu"), "5000");
    EXPECT_EQ(runs[0].Fields.at("osinfo"), "Debian");
    EXPECT_EQ(runs[0].Fields.at("gpu3d"), "");
    EXPECT_FALSE(runs[0].Time.empty());
}

TEST(PasswordHasher, SaltedSlowHashVerifiesOnlyTheSameSecret)
{
    const std::string a = PasswordHasher::Hash("secret");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_NE(PasswordHasher::Hash("secret"), a) << "salted";
    EXPECT_TRUE(PasswordHasher::Verify("secret", a));
    EXPECT_FALSE(PasswordHasher::Verify("Secret", a));
    // Verify refuses stored strings of the wrong shape: empty, cut short, with a non-numeric part,
    // or under another scheme prefix.
    for (const std::string bad : {"", "pbkdf2-sha256$", "pbkdf2-sha256$x$00$00", "md5$1$00$00"})
        EXPECT_FALSE(PasswordHasher::Verify("secret", bad)) << bad;
}

TEST(ServicePages, UserTextIsEscaped)
{
    // Each of < > " & ' becomes its entity.
    EXPECT_EQ(ServicePages::Escape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    ServiceDatabase::Run run;
    run.Time = "2026-01-01 00:00:00";
    // Every run field and the page heading carry markup. The page must contain none of it raw,
    // only the escaped form.
    for (const std::string& f : ServiceDatabase::RunFields())
        run.Fields[f] = "<script>" + f;
    const std::string page = ServicePages::ResultsPage("<b>@x", {run});
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;cpuinfo"), std::string::npos);
}

TEST(ServiceOptions, ParsesAndRejects)
{
    std::string error;
    const auto o = ServiceOptions::Parse({"--port", "9443", "--add-user", "a@b.pl", "pw", "--salt", "S"}, error);
    ASSERT_TRUE(o.has_value());
    EXPECT_EQ(o->Port, 9443);
    EXPECT_TRUE(o->AddUser);
    EXPECT_EQ(o->AddUserEmail, "a@b.pl");
    EXPECT_EQ(o->Salt, "S");
    EXPECT_EQ(o->Listen, "127.0.0.1");
    // Refused: a port above 65535, a port with trailing letters, --cert without its value,
    // --add-user with only one value, and an unknown option.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--port", "70000"}, {"--port", "8x"}, {"--cert"}, {"--add-user", "a"}, {"--what"}})
        EXPECT_FALSE(ServiceOptions::Parse(bad, error).has_value()) << bad[0];
}
