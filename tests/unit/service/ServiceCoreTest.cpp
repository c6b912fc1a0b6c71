// The reference service's parts without the network: gateway actions,
// stored password hashes and page escaping. Everything that goes through
// the store runs once on SQLite and once on a private PostgreSQL server.
#include "common/GatewayDigest.h"
#include "service/AccountRules.h"
#include "service/Gateway.h"
#include "service/LoginThrottle.h"
#include "service/PasswordHasher.h"
#include "service/PostgresStorage.h"
#include "service/Registration.h"
#include "service/ServiceDatabase.h"
#include "service/ServicePages.h"
#include "support/PostgresServer.h"

#include <QTemporaryDir>

#include <sqlite3.h>

#include <atomic>
#include <set>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

namespace
{
// The agent string each call sends unless told otherwise. The gateway is built with this same
// value, and a call made as any other agent is answered ERROR.
const std::string kToken = "Tok";

// Each TEST_P runs once per value, so every case that goes through the store runs against both
// ServiceStorage implementations.
enum class Backend { SQLite, PostgreSQL };

// Gives the suffix that names each instantiated test, so a failure reads as
// Stores/ServiceCoreTest.Name/SQLite or /PostgreSQL.
const char* NameOf(Backend backend)
{
    return backend == Backend::SQLite ? "SQLite" : "PostgreSQL";
}

// gtest finds this by argument-dependent lookup, so failure messages print the parameter by name.
void PrintTo(Backend backend, std::ostream* out)
{
    *out << NameOf(backend);
}

// A fresh, empty store. Without a PostgreSQL server the PostgreSQL cases fail, and say why.
std::unique_ptr<ServiceStorage> OpenStore(Backend backend, const QTemporaryDir& dir)
{
    // The SQLite file lives in the fixture's temporary directory, so it is gone with the fixture
    // and each test starts empty.
    if (backend == Backend::SQLite)
        return std::make_unique<ServiceDatabase>(dir.filePath(QStringLiteral("s.sqlite3")).toStdString());
    // One server serves every test, and each test gets its own newly made database on it, so no
    // test sees another's rows.
    PostgresServer& server = PostgresServer::Shared();
    if (!server.Running())
        throw std::runtime_error("no PostgreSQL server: " + server.Error());
    std::string error;
    const std::string name = server.NewDatabase(error);
    // NewDatabase signals failure with an empty name and leaves the reason in error.
    if (name.empty())
        throw std::runtime_error("no PostgreSQL database: " + error);
    return std::make_unique<PostgresStorage>(server.Uri(name));
}

// Members initialise in declaration order, and the fixture depends on it. dir_ must exist before
// OpenStore puts a file in it, store_ before db_ binds to it, and delays_ before gateway_ captures
// this. GetParam is usable in these initialisers, so each test gets its own backend's store.
class ServiceCoreTest : public ::testing::TestWithParam<Backend>
{
protected:
    QTemporaryDir dir_;
    std::unique_ptr<ServiceStorage> store_ = OpenStore(GetParam(), dir_);
    ServiceStorage& db_ = *store_;
    // Each wait the gateway asks for is recorded here instead of slept, so tests stay fast and can
    // check the delays the throttle chose.
    std::vector<std::chrono::milliseconds> delays_;
    // The gateway answers the version action with the version string given here. It reads time
    // from the steady clock and waits through the recording lambda.
    Gateway gateway_{db_, kToken, "1.2.0.0", std::chrono::steady_clock::now,
                     [this](std::chrono::milliseconds delay) { delays_.push_back(delay); }};

    // Sends one request as the given agent, with no source address, and returns the reply text.
    std::string Call(std::multimap<std::string, std::string> fields, const std::string& agent = kToken)
    {
        return gateway_.Handle(fields, agent);
    }
};
} // namespace

// Instantiates every TEST_P twice, and the lambda names each copy after its backend.
INSTANTIATE_TEST_SUITE_P(Stores, ServiceCoreTest, ::testing::Values(Backend::SQLite, Backend::PostgreSQL),
                         [](const ::testing::TestParamInfo<Backend>& info) { return NameOf(info.param); });

TEST_P(ServiceCoreTest, ActionsAndTheirReplies)
{
    ASSERT_TRUE(db_.IsOpen());
    std::string id;
    // The 32-hex-digit value is what a client sends as its password. The out parameter receives
    // the new account's id, which a successful login later replies with.
    ASSERT_EQ(db_.AddUser("a@b.pl", "0123456789abcdef0123456789abcdef", &id), ServiceDatabase::AddResult::Added);
    // Adding an address that is already taken is refused, whatever value comes with it.
    EXPECT_EQ(db_.AddUser("a@b.pl", "x"), ServiceDatabase::AddResult::Exists);

    EXPECT_EQ(Call({{"action", "ping"}}), "OK");
    // A wrong agent is refused even for ping.
    EXPECT_EQ(Call({{"action", "ping"}}, "Other"), "ERROR");
    EXPECT_EQ(Call({{"action", "version"}}), "1.2.0.0");
    EXPECT_EQ(Call({{"action", "nothing"}}), "ERROR");
    // Login replies -1 for an unknown address, 0 for a known address with the wrong value, and the
    // account id on success.
    EXPECT_EQ(Call({{"action", "login"}, {"email", "x@b.pl"}, {"password", "0"}}), "-1");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl"}, {"password", "ffff"}}), "0");
    // The address full of quotes finds no account, so it is matched as plain text.
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl' OR '1'='1"}, {"password", "0"}}), "-1");
    EXPECT_EQ(Call({{"action", "login"}, {"email", "a@b.pl"}, {"password", "0123456789abcdef0123456789abcdef"}}), id);

    // One score over the field limit makes the whole save fail. The next save is therefore the
    // only run stored.
    EXPECT_EQ(Call({{"action", "save"}, {"user", id}, {"cpu", std::string(5000, '9')}}), "ERROR");
    EXPECT_EQ(Call({{"action", "save"}, {"user", id}, {"cpu", "5000"}, {"osinfo", "Debian"}}), "OK");
    // FindUser turns the public id into the numeric key that Runs takes.
    const auto runs = db_.Runs(*db_.FindUser(id));
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].Fields.at("cpu"), "5000");
    EXPECT_EQ(runs[0].Fields.at("osinfo"), "Debian");
    // A field the request left out is still present, as an empty string, and the store stamps each
    // run with a time.
    EXPECT_EQ(runs[0].Fields.at("gpu3d"), "");
    EXPECT_FALSE(runs[0].Time.empty());
}

TEST_P(ServiceCoreTest, AccountIdsAreRandomAndMadeUpIdsAreRefused)
{
    std::set<std::string> ids;
    for (int i = 0; i < 3; ++i) {
        std::string id;
        ASSERT_EQ(db_.AddUser("u" + std::to_string(i) + "@b.pl", "v", &id), ServiceDatabase::AddResult::Added);
        // Ids are 32 lowercase hex digits, and the set of three must hold three distinct ids.
        EXPECT_EQ(id.size(), 32u);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 3u);
    const std::string known = *ids.begin();
    std::string flipped = known;
    // Changes only the first character, always to a different hex digit, so the result is a near
    // miss of a real id.
    flipped[0] = flipped[0] == '0' ? '1' : '0';
    // Small numbers, empty text, the near miss, a longer id, SQL text, a stray leading byte and a
    // trailing NUL are all refused. Only the exact id saves, as the next line checks.
    for (const std::string& madeUp : std::vector<std::string>{
             "1", "2", "3", "0", "", flipped, known + "0", "' OR 1=1 --", "\xff" + known, known + std::string("\0", 1)})
        EXPECT_EQ(Call({{"action", "save"}, {"user", madeUp}, {"cpu", "1"}}), "ERROR") << madeUp;
    EXPECT_EQ(Call({{"action", "save"}, {"user", known}, {"cpu", "1"}}), "OK");
}

TEST_P(ServiceCoreTest, EmailAddressesMatchWhateverTheCase)
{
    const std::string value = "0123456789abcdef0123456789abcdef";
    ASSERT_EQ(db_.AddUser("ola@x.pl", value), ServiceDatabase::AddResult::Added);
    ASSERT_EQ(db_.AddUser("Łucja@Poczta.PL", value), ServiceDatabase::AddResult::Added);
    // Other spellings of both addresses count as taken, including a different case of a letter
    // outside ASCII.
    for (const std::string again : {"Ola@X.pl", "OLA@x.PL", "łucja@poczta.pl"})
        EXPECT_EQ(db_.AddUser(again, value), ServiceDatabase::AddResult::Exists) << again;
    // These logins use the exact spellings, only to learn each account's id.
    const std::string ola = Call({{"action", "login"}, {"email", "ola@x.pl"}, {"password", value}});
    const std::string lucja = Call({{"action", "login"}, {"email", "Łucja@Poczta.PL"}, {"password", value}});
    ASSERT_NE(ola, lucja);
    // Case is ignored beyond ASCII. In the last row a different letter replaces the first one, and
    // that address finds no account.
    const std::pair<std::string, std::string> cases[] = {
        {"Ola@X.pl", ola}, {"OLA@X.PL", ola}, {"ŁUCJA@POCZTA.PL", lucja}, {"lucja@poczta.pl", "-1"}};
    for (const auto& [email, reply] : cases)
        EXPECT_EQ(Call({{"action", "login"}, {"email", email}, {"password", value}}), reply) << email;
}

TEST_P(ServiceCoreTest, RunsComeNewestFirstPageByPage)
{
    std::string ola;
    std::string ala;
    ASSERT_EQ(db_.AddUser("ola@x.pl", "v", &ola), ServiceStorage::AddResult::Added);
    ASSERT_EQ(db_.AddUser("ala@x.pl", "v", &ala), ServiceStorage::AddResult::Added);
    const long long user = db_.FindUser(ola).value_or(-1);
    const long long other = db_.FindUser(ala).value_or(-1);
    // The two accounts' saves interleave, so the cases also check that Runs and RunCount read only
    // the given user's rows. The user's cpu values are saved as 0 to 4 in that order.
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(db_.SaveRun(user, {{"cpu", std::to_string(i)}}));
        ASSERT_TRUE(db_.SaveRun(other, {{"cpu", "9" + std::to_string(i)}}));
    }
    EXPECT_EQ(db_.RunCount(user), 5);
    struct Case {
        long long skip;
        int limit;
        std::string cpus;
    };
    // Newest first is 4,3,2,1,0. Skip 0 with limit 2 gives 4,3. Skip 3 gives 1,0. Skip 5 is past
    // the end. Limit -1 sets no limit, so skip 1 gives the other four. Limit 0 gives none.
    const Case cases[] = {{0, 2, "4,3"}, {3, 10, "1,0"}, {5, 10, ""}, {1, -1, "3,2,1,0"}, {0, 0, ""}};
    for (const Case& c : cases) {
        std::string cpus;
        for (const ServiceStorage::Run& run : db_.Runs(user, c.skip, c.limit))
            cpus += (cpus.empty() ? "" : ",") + run.Fields.at("cpu");
        EXPECT_EQ(cpus, c.cpus) << "skip " << c.skip << ", limit " << c.limit;
    }
}

// Registrations of one address at once all find it free before the slow hash; the store lets one win.
TEST_P(ServiceCoreTest, OneOfParallelRegistrationsOfAnAddressWins)
{
    // Six spellings of one address, each the same apart from case.
    const std::vector<std::string> spellings = {"ola@x.pl", "Ola@x.pl", "OLA@X.PL", "ola@X.pl", "oLa@x.pl", "olA@x.PL"};
    std::vector<ServiceStorage::AddResult> results(spellings.size());
    std::vector<std::string> ids(spellings.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < spellings.size(); ++i)
        threads.emplace_back([&, i] { results[i] = db_.AddUser(spellings[i], "v", &ids[i]); });
    for (std::thread& t : threads)
        t.join();
    // At most one result may be Added and every other must be Exists. The winner's id must then be
    // the one that a seventh spelling logs into.
    std::string winner;
    for (size_t i = 0; i < spellings.size(); ++i) {
        if (results[i] == ServiceStorage::AddResult::Added) {
            EXPECT_TRUE(winner.empty()) << "a second account for " << spellings[i];
            winner = ids[i];
        } else {
            EXPECT_EQ(results[i], ServiceStorage::AddResult::Exists) << spellings[i];
        }
    }
    ASSERT_FALSE(winner.empty());
    std::string id;
    EXPECT_EQ(db_.Login("OLA@x.pl", "v", id), ServiceStorage::LoginResult::Ok);
    EXPECT_EQ(id, winner);
}

// A database written before e-mail keys: two accounts whose addresses differ only in case, and a run.
TEST(ServiceDatabaseMigration, OlderDatabaseIsUpgradedInPlace)
{
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("old.sqlite3")).toStdString();
    // The hash comes from the same hasher the service uses, so both old accounts log in with v.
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
    // The second pass reopens the file the first pass already opened, and every check must hold
    // both times.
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
        // After opening, the account ids are 32-character keys, not the row numbers 1 and 2.
        EXPECT_EQ(first.size(), 32u);
        // The run saved under row 2 stays with the account found by that exact address.
        ASSERT_TRUE(db.FindUser(second).has_value());
        const auto runs = db.Runs(*db.FindUser(second));
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].Fields.at("cpu"), "4321");
    }
}

TEST(LoginThrottle, LimitsPerPairAndSourceAndDelaysPerAccount)
{
    // The throttle reads time only through this lambda, so adding kWindow to now ends the window
    // without waiting.
    auto now = std::chrono::steady_clock::now();
    LoginThrottle throttle([&now] { return now; });
    using std::chrono::milliseconds;
    // Each reservation counts against the pair until a success is reported. None is reported here,
    // so these reservations use up the pair.
    for (int i = 0; i < LoginThrottle::kMaxFailuresPerAccountAndSource; ++i) {
        const auto admission = throttle.ReserveLogin("ola", "10.0.0.1");
        ASSERT_TRUE(admission.Allowed) << i;
        EXPECT_EQ(admission.Delay, milliseconds(0)) << i;
    }
    EXPECT_FALSE(throttle.ReserveLogin("ola", "10.0.0.1").Allowed) << "the same pair is refused";
    EXPECT_TRUE(throttle.ReserveLogin("jan", "10.0.0.1").Allowed) << "other accounts from there are not";
    // Past the free failures every source still gets in, each time a little later.
    const milliseconds expected[] = {milliseconds(1000), milliseconds(2000), milliseconds(4000), milliseconds(8000),
                                     milliseconds(8000)};
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto admission = throttle.ReserveLogin("ola", "10.0.1." + std::to_string(i));
        ASSERT_TRUE(admission.Allowed) << i;
        EXPECT_EQ(admission.Delay, expected[i]) << i;
    }
    // A success from any source clears the account's delay but keeps the count for the pair with
    // 10.0.0.1.
    throttle.LoginSucceeded("ola", "10.0.1.9");
    EXPECT_EQ(throttle.ReserveLogin("ola", "10.0.2.1").Delay, milliseconds(0)) << "the owner came back";
    EXPECT_FALSE(throttle.ReserveLogin("ola", "10.0.0.1").Allowed) << "a success elsewhere keeps a pair's count";
    now += LoginThrottle::kWindow;
    EXPECT_TRUE(throttle.ReserveLogin("ola", "10.0.0.1").Allowed) << "the window has passed";

    // Failed logins and registrations share the source's limit; a success gives its attempt back.
    for (int i = 0; i < LoginThrottle::kMaxAttemptsPerSource - 1; ++i)
        ASSERT_TRUE(i % 2 ? throttle.ReserveRegistration("10.1.1.1")
                          : throttle.ReserveLogin("konto" + std::to_string(i), "10.1.1.1").Allowed)
            << i;
    // This login takes the last attempt, and its success gives it back, leaving room for exactly
    // one registration.
    ASSERT_TRUE(throttle.ReserveLogin("wlasciciel", "10.1.1.1").Allowed);
    throttle.LoginSucceeded("wlasciciel", "10.1.1.1");
    EXPECT_TRUE(throttle.ReserveRegistration("10.1.1.1"));
    EXPECT_FALSE(throttle.ReserveRegistration("10.1.1.1"));
    // The source is now full for every account, while another address still gets in.
    EXPECT_FALSE(throttle.ReserveLogin("nowe", "10.1.1.1").Allowed);
    EXPECT_TRUE(throttle.ReserveLogin("nowe", "10.1.1.2").Allowed);
}

TEST(LoginThrottle, SavesPerAccountAndPerSourceWithinAnHour)
{
    auto now = std::chrono::steady_clock::now();
    const int limit = 3;
    // The limit passed here replaces the default number of saves per hour.
    LoginThrottle throttle([&now] { return now; }, limit);
    // One account saving from three sources uses up its own limit, so a fourth source is refused
    // for it.
    for (int i = 0; i < limit; ++i)
        ASSERT_TRUE(throttle.ReserveSave("a", "10.0.0." + std::to_string(i))) << i;
    EXPECT_FALSE(throttle.ReserveSave("a", "10.0.9.9")) << "per account, from any source";
    // Three accounts saving from one source use up that source's limit. A new account is then
    // refused there but allowed from another source.
    for (int i = 0; i < limit; ++i)
        ASSERT_TRUE(throttle.ReserveSave("b" + std::to_string(i), "10.2.2.2")) << i;
    EXPECT_FALSE(throttle.ReserveSave("c", "10.2.2.2")) << "per source, for any account";
    EXPECT_TRUE(throttle.ReserveSave("c", "10.2.2.3"));
    // After kSaveWindow both the full account and the full source may save again.
    now += LoginThrottle::kSaveWindow;
    EXPECT_TRUE(throttle.ReserveSave("a", "10.2.2.2"));
}

TEST_P(ServiceCoreTest, WrongPasswordsLimitTheirSourceButOnlySlowTheOwnerDown)
{
    const std::string value = "0123456789abcdef0123456789abcdef";
    std::string id;
    ASSERT_EQ(db_.AddUser("ola@x.pl", value, &id), ServiceDatabase::AddResult::Added);
    const auto login = [this](const std::string& email, const std::string& password, const std::string& source) {
        return gateway_.Handle({{"action", "login"}, {"email", email}, {"password", password}}, kToken, source);
    };
    // Reply 0 means a known address with a wrong value. Each one is a counted failure for this
    // pair.
    for (int i = 0; i < LoginThrottle::kMaxFailuresPerAccountAndSource; ++i)
        ASSERT_EQ(login("ola@x.pl", "zle", "10.0.0.1"), "0") << i;
    // With the pair used up, even the right value under another case spelling is answered ERROR,
    // and the sleeper is never called.
    EXPECT_EQ(login("Ola@X.pl", value, "10.0.0.1"), "ERROR") << "refused before hashing";
    EXPECT_TRUE(delays_.empty());
    // From another source the owner gets in, but first waits kFirstDelay, because the account has
    // failures against it.
    EXPECT_EQ(login("ola@x.pl", value, "10.0.0.2"), id) << "the owner from elsewhere gets in";
    ASSERT_EQ(delays_.size(), 1u);
    EXPECT_EQ(delays_[0], LoginThrottle::kFirstDelay);
    // That success cleared the account, so the next login from a third source waits for nothing.
    EXPECT_EQ(login("ola@x.pl", value, "10.0.0.3"), id);
    EXPECT_EQ(delays_.size(), 1u) << "no delay once the owner is back";

    // Logins to unknown addresses count against their source too. Once the source is full, a new
    // address is refused from there but answered -1 from elsewhere, and ping from the full source
    // still works.
    for (int i = 0; i < LoginThrottle::kMaxAttemptsPerSource; ++i)
        login("nikt" + std::to_string(i), "x", "10.0.0.4");
    EXPECT_EQ(login("nowy@x.pl", "x", "10.0.0.4"), "ERROR");
    EXPECT_EQ(login("nowy@x.pl", "x", "10.0.0.5"), "-1");
    EXPECT_EQ(gateway_.Handle({{"action", "ping"}}, kToken, "10.0.0.4"), "OK") << "nothing else changes";
}

namespace
{
// The real database, except that logins can be made to fail as when no hash turn comes.
class BusyStorage : public ServiceStorage
{
public:
    explicit BusyStorage(ServiceStorage& real) : real_(real) {}
    // When set, Login answers Error without reaching the wrapped store.
    bool Busy = false;
    // When set, Login throws before anything else, so the gateway gets an exception instead of a
    // reply.
    bool Throws = false;

    // Every other call goes straight to the wrapped store, so the accounts and runs are the real
    // ones.
    bool IsOpen() const override { return real_.IsOpen(); }
    bool Healthy() override { return real_.Healthy(); }
    AddResult AddUser(const std::string& email, const std::string& value, std::string* id) override
    {
        return real_.AddUser(email, value, id);
    }
    LoginResult Login(const std::string& email, const std::string& value, std::string& id) override
    {
        if (Throws)
            throw std::runtime_error("no memory");
        return Busy ? LoginResult::Error : real_.Login(email, value, id);
    }
    std::optional<long long> FindUser(const std::string& id) override { return real_.FindUser(id); }
    bool SaveRun(long long user, const std::map<std::string, std::string>& fields) override
    {
        return real_.SaveRun(user, fields);
    }
    long long RunCount(long long user) override { return real_.RunCount(user); }
    std::vector<Run> Runs(long long user, long long skip, int limit) override { return real_.Runs(user, skip, limit); }
    std::optional<Contents> Export() override { return real_.Export(); }
    bool Import(const Contents& contents) override { return real_.Import(contents); }

private:
    // A reference, not ownership. The wrapped store must outlive this object, as db_ does in the
    // test that uses it.
    ServiceStorage& real_;
};
} // namespace

// An attempt whose password was never checked tells the client nothing: it must not count as a failure,
// or a busy service would lock its own users out.
TEST_P(ServiceCoreTest, UncheckedLoginsGiveTheirAttemptBack)
{
    const std::string value = "0123456789abcdef0123456789abcdef";
    std::string id;
    ASSERT_EQ(db_.AddUser("ola@x.pl", value, &id), ServiceDatabase::AddResult::Added);
    BusyStorage storage(db_);
    std::vector<std::chrono::milliseconds> delays;
    Gateway gateway(storage, kToken, "1.2.0.0", std::chrono::steady_clock::now,
                    [&delays](std::chrono::milliseconds delay) { delays.push_back(delay); });
    const auto login = [&gateway, &value](const std::string& source) {
        return gateway.Handle({{"action", "login"}, {"email", "ola@x.pl"}, {"password", value}}, kToken, source);
    };
    // kMaxAttemptsPerSource + 5 tries is more than either the pair or the source allows, so if
    // these were counted, the final login would be refused.
    storage.Busy = true;
    for (int i = 0; i < LoginThrottle::kMaxAttemptsPerSource + 5; ++i)
        ASSERT_EQ(login("10.0.0.1"), "ERROR") << i;
    storage.Busy = false;
    // A thrown exception must also give the attempt back, and ASSERT_THROW checks that the gateway
    // lets it through.
    storage.Throws = true;
    for (int i = 0; i < LoginThrottle::kMaxAttemptsPerSource + 5; ++i)
        ASSERT_THROW(login("10.0.0.1"), std::runtime_error) << i;
    storage.Throws = false;
    EXPECT_EQ(login("10.0.0.1"), id) << "neither the pair nor the source was used up";
    EXPECT_TRUE(delays.empty()) << "nor does the account wait";
}

// Without the reservation made before hashing, every parallel guess passed the check before any was counted.
TEST_P(ServiceCoreTest, ParallelWrongGuessesMeetTheLimit)
{
    ASSERT_EQ(db_.AddUser("ola@x.pl", "0123456789abcdef0123456789abcdef"), ServiceDatabase::AddResult::Added);
    std::atomic<int> wrong{0};
    std::atomic<int> refused{0};
    std::vector<std::thread> threads;
    // Thirty threads guess from one source at once, and each reply should be either 0 or ERROR.
    for (int i = 0; i < 30; ++i)
        threads.emplace_back([&] {
            const std::string reply =
                gateway_.Handle({{"action", "login"}, {"email", "ola@x.pl"}, {"password", "zle"}}, kToken, "10.0.0.1");
            wrong += reply == "0";
            refused += reply == "ERROR";
        });
    for (std::thread& t : threads)
        t.join();
    // Exactly kMaxFailuresPerAccountAndSource guesses reach the password check, and the rest are
    // refused.
    EXPECT_EQ(wrong.load(), LoginThrottle::kMaxFailuresPerAccountAndSource);
    EXPECT_EQ(refused.load(), 30 - LoginThrottle::kMaxFailuresPerAccountAndSource);
}

TEST_P(ServiceCoreTest, SavesTakePlausibleScoresWithinTheirLimits)
{
    std::string id;
    ASSERT_EQ(db_.AddUser("a@b.pl", "v", &id), ServiceDatabase::AddResult::Added);
    // Each save sends one score field plus osinfo, all from the same source.
    const auto save = [this, &id](const std::string& field, const std::string& value) {
        return gateway_.Handle({{"action", "save"}, {"user", id}, {field, value}, {"osinfo", "Debian"}}, kToken,
                               "10.0.0.1");
    };
    // What the program sends: whole numbers, 0 for a test it skipped; older runs may lack a score.
    const std::pair<std::string, std::string> accepted[] = {
        {"cpu", "0"}, {"hdd", "10000000"}, {"ram", "123456"}, {"gpu2d", ""}, {"gpu3d", "7"}};
    // The upper bound 10000000 is accepted, and an empty score is accepted as a missing one.
    for (const auto& [field, value] : accepted)
        EXPECT_EQ(save(field, value), "OK") << field << "=" << value;
    // Only plain decimal digits from 0 to 10000000 pass. Signs, -0, spaces, decimals, exponents,
    // hex, markup and values too large for 64 bits are refused, and a refused save stores no run.
    const std::pair<std::string, std::string> refused[] = {
        {"cpu", "-1"},  {"hdd", "10000001"}, {"ram", "1.5"},  {"gpu2d", "1e6"}, {"gpu3d", " 5"},
        {"cpu", "+5"},  {"cpu", "-0"},       {"cpu", "0x10"}, {"hdd", "5 "},    {"ram", "99999999999999999999"},
        {"gpu3d", "x"}, {"cpu", "<b>1</b>"},
    };
    for (const auto& [field, value] : refused)
        EXPECT_EQ(save(field, value), "ERROR") << field << "=" << value;
    // Only the five accepted saves added runs.
    EXPECT_EQ(db_.RunCount(*db_.FindUser(id)), static_cast<long long>(std::size(accepted)));
    EXPECT_EQ(save("cpuinfo", "Ryzen <7>"), "OK") << "text fields stay free text";

    // Five accepted saves and the cpuinfo save make n start at 6. The save right after the limit
    // is the first refused, so refused saves did not use up the hourly limit.
    for (long long n = db_.RunCount(*db_.FindUser(id)); n < LoginThrottle::kDefaultSavesPerHour; ++n)
        ASSERT_EQ(save("cpu", "1"), "OK") << n;
    EXPECT_EQ(save("cpu", "1"), "ERROR");
    EXPECT_EQ(db_.RunCount(*db_.FindUser(id)), LoginThrottle::kDefaultSavesPerHour);
}

TEST_P(ServiceCoreTest, RegistrationIsThrottledAndTellsNothingSooner)
{
    // The registration shares the gateway's throttle. It stores the digest that
    // GatewayDigest::Password makes from the password and "Sol", which is why the login below
    // sends that digest.
    Registration registration(db_, gateway_.Limits(), "Sol");
    EXPECT_EQ(registration.Register("ola@x.pl", "haslo", "10.0.0.1"), Registration::kAdded);
    std::string id;
    EXPECT_EQ(db_.Login("ola@x.pl", GatewayDigest::Password(std::string("haslo"), std::string("Sol")), id),
              ServiceStorage::LoginResult::Ok);
    // The hash counter is process-wide, so only differences from before are compared.
    const int before = PasswordHasher::Computed();
    // AddUser alone answers Exists without hashing. Registration, next, hashes anyway, so a taken
    // address costs as much as a new one.
    EXPECT_EQ(db_.AddUser("Ola@x.pl", "inne"), ServiceDatabase::AddResult::Exists);
    ASSERT_EQ(PasswordHasher::Computed(), before) << "the address is checked before any hash";
    EXPECT_EQ(registration.Register("OLA@x.pl", "inne", "10.0.0.1"), Registration::kExists);
    EXPECT_EQ(PasswordHasher::Computed() - before, 1) << "a taken address costs the hash a new one costs";
    EXPECT_EQ(registration.Register("nowa@x.pl", "inne", "10.0.0.1"), Registration::kAdded);
    EXPECT_EQ(PasswordHasher::Computed() - before, 2);

    // Malformed UTF-8 in either field is bad input. Well-formed text the program cannot type gets
    // its own reply. Neither costs a hash.
    const struct {
        std::string email, password, reply;
    } refused[] = {
        {"\xff@b.pl", "x", Registration::kBadInput},
        {"a@b.pl", "\xc3\x28", Registration::kBadInput},
        {"a@b.pl", "ha\xe6\xbc\xa2slo", Registration::kUntypablePassword},
        {"a@b.pl", "\xf0\x9f\x98\x80", Registration::kUntypablePassword},
    };
    for (const auto& c : refused)
        EXPECT_EQ(registration.Register(c.email, c.password, "10.0.0.2"), c.reply) << c.email << " " << c.password;
    EXPECT_EQ(PasswordHasher::Computed() - before, 2) << "refused before any hash";
    // Polish letters and the euro sign are typable, so this password registers.
    EXPECT_EQ(registration.Register("zl@x.pl", "Zażółć€", "10.0.0.2"), Registration::kAdded);

    for (int i = 3; i < LoginThrottle::kMaxAttemptsPerSource; ++i)
        registration.Register("u" + std::to_string(i) + "@x.pl", "x", "10.0.0.1");
    EXPECT_EQ(registration.Register("ostatni@x.pl", "x", "10.0.0.1"), Registration::kTooMany);
    // The full source also refuses logins, since both draw on the same limit.
    EXPECT_EQ(gateway_.Handle({{"action", "login"}, {"email", "ola@x.pl"}, {"password", "x"}}, kToken, "10.0.0.1"),
              "ERROR")
        << "logins from there share the limit";
    EXPECT_EQ(registration.Register("ostatni@x.pl", "x", "10.0.0.3"), Registration::kAdded);
}

TEST(AccountRules, LimitsCountCharactersNotBytes)
{
    // ż and ł take two bytes each in UTF-8, so 32 characters here are 64 bytes.
    std::string polish32;
    for (int i = 0; i < 16; ++i)
        polish32 += "żł";
    // 59 letters plus the seven characters of "@ółż.pl" make 66 characters, though more bytes.
    const std::string email66 = std::string(59, 'a') + "@ółż.pl";
    ASSERT_EQ(AccountRules::Characters(polish32), 32u);
    ASSERT_EQ(AccountRules::Characters(email66), 66u);
    struct Case {
        std::string email, password;
        bool accepted;
    };
    // A 32-character password and a 66-character address pass, and one character more fails
    // either. An address without @, an empty password and an empty address are refused.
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

TEST(AccountRules, OnlyWellFormedUtf8IsAnAddress)
{
    const std::pair<std::string, bool> cases[] = {
        {"a@b.pl", true},
        {"żółw@b.pl", true},
        {"\xf0\x9f\x98\x80@b.pl", true},
        {"\xff@b.pl", false},
        {"\xfe@b.pl", false},
        {"\xc3@b.pl", false},
        {"\xc0\xaf@b.pl", false},
        {"\xed\xa0\x80@b.pl", false},
        {"\xf4\x90\x80\x80@b.pl", false},
        {"\x80@b.pl", false},
        {"a@b.pl\xe2\x82", false},
        // The edges of each length, and the overlong forms only the decoded value shows.
        {"\xc2\x80@b.pl", true},
        {"\xe0\xa0\x80@b.pl", true},
        {"\xed\x9f\xbf@b.pl", true},
        {"\xee\x80\x80@b.pl", true},
        {"\xf4\x8f\xbf\xbf@b.pl", true},
        {"\xe0\x80\xaf@b.pl", false},
        {"\xe0\x9f\xbf@b.pl", false},
        {"\xf0\x8f\xbf\xbf@b.pl", false},
        {"\xf5\x80\x80\x80@b.pl", false},
        {"\xed\xbf\xbf@b.pl", false},
        {"\xf0\x9f\x98@b.pl", false},
    };
    // Every row is checked both by ValidUtf8 and through AcceptableRegistration, so registration
    // refuses exactly the malformed addresses.
    for (const auto& [text, valid] : cases) {
        EXPECT_EQ(AccountRules::ValidUtf8(text), valid) << text;
        EXPECT_EQ(AccountRules::AcceptableRegistration(text, "x"), valid) << text;
    }
}

TEST(AccountRules, PasswordsTheProgramCanType)
{
    // Polish letters in both cases and a few other signs are typable. Letters from other
    // alphabets, some Latin letters and the last row are not.
    const std::pair<std::string, bool> cases[] = {
        {"ąćęłńóśźż", true},
        {"ĄĆĘŁŃÓŚŹŻ", true},
        {"Zażółć gęślą jaźń?", true},
        {"€§ßéőř", true},
        {"a\xc2\x81", false}, // a byte Windows-1250 leaves undefined
        {"ñ", false},
        {"ÿ", false},
        {"Жук", false},
        {"漢", false},
        {"\xf0\x9f\x98\x80", false},
    };
    for (const auto& [password, typable] : cases)
        EXPECT_EQ(AccountRules::TypableInProgram(password), typable) << password;
}

TEST_P(ServiceCoreTest, MalformedAddressesAreNoAccount)
{
    // Both fold to the same key; neither may name the other's account.
    ASSERT_EQ(db_.AddUser("\xff@b.pl", "v"), ServiceDatabase::AddResult::Added);
    // Both the registered spelling and its neighbour answer -1, as an unknown address would.
    for (const std::string email : {"\xff@b.pl", "\xfe@b.pl"})
        EXPECT_EQ(Call({{"action", "login"}, {"email", email}, {"password", "v"}}), "-1") << email;
}

TEST_P(ServiceCoreTest, FieldLimitCountsCharacters)
{
    std::string polish512;
    // ł takes two bytes, so the accepted value is 1024 bytes. The limit is 512 characters per
    // field, and it is checked even on ping.
    for (int i = 0; i < 512; ++i)
        polish512 += "ł";
    EXPECT_EQ(Call({{"action", "ping"}, {"osinfo", polish512}}), "OK");
    EXPECT_EQ(Call({{"action", "ping"}, {"osinfo", polish512 + "x"}}), "ERROR");
}

TEST(PasswordHasher, SaltedSlowHashVerifiesOnlyTheSameSecret)
{
    const std::string a = PasswordHasher::Hash("secret");
    ASSERT_FALSE(a.empty());
    // The stored form never contains the plain secret.
    EXPECT_EQ(a.find("secret"), std::string::npos);
    EXPECT_NE(PasswordHasher::Hash("secret"), a) << "salted";
    EXPECT_EQ(PasswordHasher::Verify("secret", a), PasswordHasher::Check::Match);
    EXPECT_EQ(PasswordHasher::Verify("Secret", a), PasswordHasher::Check::Mismatch);
    // Empty text, malformed stored strings and an unknown scheme all give Mismatch, not an error.
    for (const std::string bad : {"", "pbkdf2-sha256$", "pbkdf2-sha256$x$00$00", "md5$1$00$00"})
        EXPECT_EQ(PasswordHasher::Verify("secret", bad), PasswordHasher::Check::Mismatch) << bad;
}

TEST(PasswordHasher, OnlyABoundedNumberOfHashesRunAtOnce)
{
    const std::string stored = PasswordHasher::Hash("secret");
    std::vector<std::thread> threads;
    std::atomic<int> matched{0};
    // Four times as many verifications as may run at once are started. All must still match, and
    // the peak seen must stay within the bound.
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
    // All five HTML-special characters are replaced, the single quote by a numeric reference.
    EXPECT_EQ(ServicePages::Escape("<a href=\"x\">&'"), "&lt;a href=&quot;x&quot;&gt;&amp;&#39;");
    ServiceDatabase::Run run;
    run.Time = "2026-01-01 00:00:00";
    // Every run field carries markup, so no raw <script> may survive anywhere in the page. The
    // cpuinfo check shows that text fields appear escaped, not dropped.
    for (const std::string& f : ServiceDatabase::RunFields())
        run.Fields[f] = "<script>" + f;
    const std::string page = ServicePages::ResultsPage({run});
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;cpuinfo"), std::string::npos);
}
