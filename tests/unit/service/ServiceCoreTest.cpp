// The reference service's parts without the network: gateway actions,
// stored password hashes and page escaping.
#include "service/AccountRules.h"
#include "service/Gateway.h"
#include "service/LoginThrottle.h"
#include "service/PasswordHasher.h"
#include "service/ServiceDatabase.h"
#include "service/ServicePages.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <set>
#include <thread>

#include <gtest/gtest.h>

namespace
{
const std::string kToken = "Tok";

class ServiceCoreTest : public ::testing::Test
{
protected:
    QTemporaryDir dir_;
    ServiceDatabase db_{dir_.filePath(QStringLiteral("s.sqlite3")).toStdString()};
    Gateway gateway_{db_, kToken, "1.2.0.0"};

    std::string Call(std::multimap<std::string, std::string> fields, const std::string& agent = kToken)
    {
        return gateway_.Handle(fields, agent);
    }
};
} // namespace

TEST_F(ServiceCoreTest, ActionsAndTheirReplies)
{
    ASSERT_TRUE(db_.IsOpen());
    std::string id;
    ASSERT_EQ(db_.AddUser("a@b.pl", "0123456789abcdef0123456789abcdef", &id), ServiceDatabase::AddResult::Added);
    EXPECT_EQ(db_.AddUser("a@b.pl", "x"), ServiceDatabase::AddResult::Exists);

    EXPECT_EQ(Call({{"action", "ping"}}), "OK");
    EXPECT_EQ(Call({{"action", "ping"}}, "Other"), "ERROR");
    EXPECT_EQ(Call({{"action", "version"}}), "1.2.0.0");
    EXPECT_EQ(Call({{"action", "nothing"}}), "ERROR");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "x@b.pl"}, {"password", "0"}}), "-1");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl"}, {"password", "ffff"}}), "0");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl' OR '1'='1"}, {"password", "0"}}), "-1");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl"}, {"password", "0123456789abcdef0123456789abcdef"}}), id);

    EXPECT_EQ(Call({{"action", "save"}, {"user", id}, {"cpu", std::string(5000, '9')}}), "ERROR");
    EXPECT_EQ(Call({{"action", "save"}, {"user", id}, {"cpu", "5000"}, {"osinfo", "Debian"}}), "OK");
    const auto runs = db_.Runs(*db_.FindUser(id));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Fields.at("cpu"), "5000");
    EXPECT_EQ(runs[0].Fields.at("osinfo"), "Debian");
    EXPECT_EQ(runs[0].Fields.at("gpu3d"), "");
    EXPECT_FALSE(runs[0].Time.empty());
}

TEST_F(ServiceCoreTest, AccountIdsAreRandomAndMadeUpIdsAreRefused)
{
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        std::string id;
        ASSERT_EQ(db_.AddUser("u" + std::to_string(i) + "@b.pl", "v", &id), ServiceDatabase::AddResult::Added);
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u);
    const std::string known = *ids.begin();
    std::string flipped = known;
    flipped[0] = flipped[0] == '0' ? '1' : '0';
    for (const std::string& madeUp :
         std::vector<std::string>{"1", "2", "3", "0", "", flipped, known + "0", "' OR 1=1 --"})
        EXPECT_EQ(Call({{"action", "save"}, {"user", madeUp}, {"cpu", "1"}}), "ERROR") << madeUp;
    EXPECT_EQ(Call({{"action", "save"}, {"user", known}, {"cpu", "1"}}), "OK");
}

TEST_F(ServiceCoreTest, EmailAddressesMatchWhateverTheCase)
{
    const std::string value = "0123456789abcdef0123456789abcdef";
    ASSERT_EQ(db_.AddUser("ola@x.pl", value), ServiceDatabase::AddResult::Added);
    ASSERT_EQ(db_.AddUser("Łucja@Poczta.PL", value), ServiceDatabase::AddResult::Added);
    for (const std::string again : {"Ola@X.pl", "OLA@x.PL", "łucja@poczta.pl"})
        EXPECT_EQ(db_.AddUser(again, value), ServiceDatabase::AddResult::Exists) << again;
    const std::string ola = Call({{"action", "login"}, {"email", "ola@x.pl"}, {"password", value}});
    const std::string lucja = Call({{"action", "login"}, {"email", "Łucja@Poczta.PL"}, {"password", value}});
    ASSERT_NE(ola, lucja);
    const std::pair<std::string, std::string> cases[] = {
        {"Ola@X.pl", ola}, {"OLA@X.PL", ola}, {"ŁUCJA@POCZTA.PL", lucja}, {"lucja@poczta.pl", "-1"}};
    for (const auto& [email, reply] : cases)
        EXPECT_EQ(Call({{"action", "login"}, {"email", email}, {"password", value}}), reply) << email;
}

// A database written before e-mail keys: two accounts whose addresses differ only in case, and a run.
TEST(ServiceDatabaseMigration, OlderDatabaseIsUpgradedInPlace)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("old.sqlite3")).toStdString();
    const std::string hash = PasswordHasher::Hash("v");
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const std::string sql =
            "CREATE TABLE users (id INTEGER PRIMARY KEY AUTOINCREMENT, email TEXT NOT NULL UNIQUE,"
            " password_hash TEXT NOT NULL, created TEXT NOT NULL DEFAULT (datetime('now')));"
            "CREATE TABLE runs (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER NOT NULL REFERENCES users(id),"
            " created TEXT NOT NULL DEFAULT (datetime('now')), cpu TEXT, hdd TEXT, ram TEXT, gpu2d TEXT, gpu3d TEXT,"
            " cpuinfo TEXT, raminfo TEXT, hddinfo TEXT, gpuinfo TEXT, osinfo TEXT, version TEXT);"
            "INSERT INTO users (email, password_hash) VALUES ('Ola@X.pl', '" +
            hash + "'), ('ola@x.pl', '" + hash +
            "');"
            "INSERT INTO runs (user_id, cpu) VALUES (2, '4321');";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    for (int open = 0; open < 2; ++open) {
        ServiceDatabase db(path);
        ASSERT_TRUE(db.IsOpen()) << open;
        Gateway gateway(db, kToken, "1.2.0.0");
        const auto login = [&gateway](const std::string& email) {
            return gateway.Handle({{"action", "login"}, {"email", email}, {"password", "v"}}, kToken);
        };
        const std::string first = login("Ola@X.pl");
        const std::string second = login("ola@x.pl");
        EXPECT_NE(first, second) << "each keeps its account by its exact address";
        EXPECT_EQ(login("OLA@X.PL"), first) << "the oldest account answers to other spellings";
        EXPECT_EQ(db.AddUser("OLA@x.pl", "v"), ServiceDatabase::AddResult::Exists);
        // Row numbers no longer name accounts; the runs stay with theirs.
        for (const std::string rowNumber : {"1", "2"})
            EXPECT_EQ(gateway.Handle({{"action", "save"}, {"user", rowNumber}}, kToken), "ERROR") << rowNumber;
        EXPECT_EQ(first.size(), 32u);
        ASSERT_TRUE(db.FindUser(second).has_value());
        const auto runs = db.Runs(*db.FindUser(second));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Fields.at("cpu"), "4321");
    }
}

TEST(LoginThrottle, FailuresPerAccountAndPerSourceWithinTheWindow)
{
    auto now = std::chrono::steady_clock::now();
    LoginThrottle throttle([&now] { return now; });
    for (int i = 0; i < LoginThrottle::kMaxFailuresPerAccount; ++i) {
        ASSERT_TRUE(throttle.Allowed("ola", "10.0.0." + std::to_string(i)));
        throttle.Failed("ola", "10.0.0." + std::to_string(i));
    }
    EXPECT_FALSE(throttle.Allowed("ola", "10.9.9.9")) << "from any source";
    EXPECT_TRUE(throttle.Allowed("jan", "10.0.0.1"));
    now += LoginThrottle::kWindow;
    EXPECT_TRUE(throttle.Allowed("ola", "10.9.9.9")) << "the window has passed";

    for (int i = 0; i < LoginThrottle::kMaxFailuresPerSource; ++i)
        throttle.Failed("konto" + std::to_string(i), "10.1.1.1");
    EXPECT_FALSE(throttle.Allowed("nowe", "10.1.1.1"));
    EXPECT_TRUE(throttle.Allowed("nowe", "10.1.1.2"));
    throttle.Succeeded("konto1");
    EXPECT_FALSE(throttle.Allowed("konto1", "10.1.1.1")) << "a success does not clear the source";
    EXPECT_TRUE(throttle.Allowed("konto1", "10.1.1.2"));
}

TEST_F(ServiceCoreTest, RepeatedFailedLoginsAreRefusedBeforeHashing)
{
    const std::string value = "0123456789abcdef0123456789abcdef";
    std::string id;
    ASSERT_EQ(db_.AddUser("ola@x.pl", value, &id), ServiceDatabase::AddResult::Added);
    for (int i = 0; i < LoginThrottle::kMaxFailuresPerAccount; ++i)
        ASSERT_EQ(Call({{"action", "login"}, {"email", "ola@x.pl"}, {"password", "zle"}}), "0") << i;
    EXPECT_EQ(Call({{"action", "login"}, {"email", "Ola@X.pl"}, {"password", value}}), "ERROR");
    EXPECT_EQ(gateway_.Handle({{"action", "login"}, {"email", "ola@x.pl"}, {"password", value}}, kToken, "10.0.0.2"),
              "ERROR");
    for (int i = 0; i < LoginThrottle::kMaxFailuresPerSource; ++i)
        gateway_.Handle({{"action", "login"}, {"email", "nikt" + std::to_string(i)}, {"password", "x"}}, kToken,
                        "10.0.0.3");
    EXPECT_EQ(gateway_.Handle({{"action", "login"}, {"email", "nowy@x.pl"}, {"password", "x"}}, kToken, "10.0.0.3"),
              "ERROR");
    EXPECT_EQ(gateway_.Handle({{"action", "login"}, {"email", "nowy@x.pl"}, {"password", "x"}}, kToken, "10.0.0.4"),
              "-1");
    EXPECT_EQ(Call({{"action", "ping"}}), "OK") << "nothing else changes";
}

TEST(AccountRules, LimitsCountCharactersNotBytes)
{
    std::string polish32;
    for (int i = 0; i < 16; ++i)
        polish32 += "żł";
    const std::string email66 = std::string(59, 'a') + "@ółż.pl";
    ASSERT_EQ(AccountRules::Characters(polish32), 32u);
    ASSERT_EQ(AccountRules::Characters(email66), 66u);
    struct Case {
        std::string email, password;
        bool accepted;
    };
    const Case cases[] = {
        {"a@b.pl", polish32, true}, {"a@b.pl", polish32 + "x", false},
        {email66, "x", true},       {email66 + "x", "x", false},
        {"ab.pl", "x", false},      {"a@b.pl", "", false},
        {"", "x", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountRules::AcceptableRegistration(c.email, c.password), c.accepted)
            << c.email << " " << c.password;
}

TEST_F(ServiceCoreTest, FieldLimitCountsCharacters)
{
    std::string polish512;
    for (int i = 0; i < 512; ++i)
        polish512 += "ł";
    EXPECT_EQ(Call({{"action", "ping"}, {"osinfo", polish512}}), "OK");
    EXPECT_EQ(Call({{"action", "ping"}, {"osinfo", polish512 + "x"}}), "ERROR");
}

TEST(PasswordHasher, SaltedSlowHashVerifiesOnlyTheSameSecret)
{
    const std::string a = PasswordHasher::Hash("secret");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_NE(PasswordHasher::Hash("secret"), a) << "salted";
    EXPECT_EQ(PasswordHasher::Verify("secret", a), PasswordHasher::Check::Match);
    EXPECT_EQ(PasswordHasher::Verify("Secret", a), PasswordHasher::Check::Mismatch);
    for (const std::string bad : {"", "pbkdf2-sha256$", "pbkdf2-sha256$x$00$00", "md5$1$00$00"})
        EXPECT_EQ(PasswordHasher::Verify("secret", bad), PasswordHasher::Check::Mismatch) << bad;
}

TEST(PasswordHasher, OnlyABoundedNumberOfHashesRunAtOnce)
{
    const std::string stored = PasswordHasher::Hash("secret");
    std::vector<std::thread> threads;
    std::atomic<int> matched{0};
    for (int i = 0; i < 4 * PasswordHasher::MaxConcurrent(); ++i)
        threads.emplace_back(
            [&] { matched += PasswordHasher::Verify("secret", stored) == PasswordHasher::Check::Match; });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(matched.load(), 4 * PasswordHasher::MaxConcurrent());
    EXPECT_LE(PasswordHasher::PeakConcurrent(), PasswordHasher::MaxConcurrent());
}

TEST(ServicePages, UserTextIsEscaped)
{
    EXPECT_EQ(ServicePages::Escape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    ServiceDatabase::Run run;
    run.Time = "2026-01-01 00:00:00";
    for (const std::string& f : ServiceDatabase::RunFields())
        run.Fields[f] = "<script>" + f;
    const std::string page = ServicePages::ResultsPage({run});
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;cpuinfo"), std::string::npos);
}
