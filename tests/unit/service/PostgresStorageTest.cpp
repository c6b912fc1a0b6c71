// What only the PostgreSQL store has: migrations shared by instances that
// start together, its connection pool, and copies to and from SQLite.
#include "service/PostgresStorage.h"
#include "service/AccountRules.h"
#include "service/PasswordHasher.h"
#include "service/PostgresPool.h"
#include "service/ServiceDatabase.h"
#include "service/StorageFactory.h"
#include "support/PostgresServer.h"

#include <QFile>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <future>
#include <thread>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace
{
class PostgresStorageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server_.Running()) << server_.Error();
        std::string error;
        name_ = server_.NewDatabase(error);
        ASSERT_FALSE(name_.empty()) << error;
        uri_ = server_.Uri(name_);
    }

    std::string Value(const std::string& sql)
    {
        std::string error;
        const std::optional<std::string> value = server_.Value("postgres", sql, error);
        return value ? *value : "failed: " + error;
    }

    // Server-side connections to this test's database.
    std::string Connections() { return Value("SELECT count(*) FROM pg_stat_activity WHERE datname = '" + name_ + "'"); }

    // Ends every server-side connection to this test's database, as a restart would, and waits until they are gone.
    void CloseEveryConnection()
    {
        std::string error;
        ASSERT_TRUE(server_.Execute(
            "postgres", "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + name_ + "'",
            error))
            << error;
        for (int i = 0; i < 500 && Connections() != "0"; ++i)
            std::this_thread::sleep_for(10ms);
        ASSERT_EQ(Connections(), "0");
    }

    PostgresServer& server_ = PostgresServer::Shared();
    std::string name_;
    std::string uri_;
};
} // namespace

// Without the lock the instances' CREATE TABLEs collide and all but one fail to open.
TEST_F(PostgresStorageTest, MigrationsRunOnceWhenInstancesStartTogether)
{
    std::vector<std::unique_ptr<PostgresStorage>> stores(6);
    std::vector<std::thread> threads;
    for (auto& store : stores)
        threads.emplace_back([&store, this] { store = std::make_unique<PostgresStorage>(uri_, 1); });
    for (std::thread& t : threads)
        t.join();
    for (const auto& store : stores)
        EXPECT_TRUE(store->IsOpen());
    std::string error;
    EXPECT_EQ(server_.Value(name_, "SELECT string_agg(version::text, ',') FROM schema_version", error),
              std::to_string(PostgresStorage::SchemaVersion()))
        << error;

    std::string id;
    ASSERT_EQ(stores[0]->AddUser("ola@x.pl", "v", &id), ServiceStorage::AddResult::Added);
    PostgresStorage again(uri_, 1);
    ASSERT_TRUE(again.IsOpen());
    std::string found;
    EXPECT_EQ(again.Login("OLA@x.pl", "v", found), ServiceStorage::LoginResult::Ok) << "reopened as it was";
    EXPECT_EQ(found, id);

    // A schema from a newer program is left alone.
    ASSERT_TRUE(server_.Execute(name_, "UPDATE schema_version SET version = version + 1", error)) << error;
    EXPECT_FALSE(PostgresStorage(uri_, 1).IsOpen());
}

TEST_F(PostgresStorageTest, PoolHoldsAtMostItsSizeAndWaitsABoundedTime)
{
    PostgresPool pool(uri_, 2, 500ms);
    PostgresPool::Lease a = pool.Acquire();
    PostgresPool::Lease b = pool.Acquire();
    ASSERT_TRUE(a && b);
    EXPECT_FALSE(a.Reused());
    EXPECT_FALSE(pool.Acquire()) << "a third waits, then gives up";
    EXPECT_EQ(pool.OpenCount(), 2);

    std::thread release([&a] {
        std::this_thread::sleep_for(50ms);
        a = PostgresPool::Lease();
    });
    PostgresPool::Lease c = pool.Acquire();
    release.join();
    ASSERT_TRUE(c) << "a connection given back goes to the one waiting";
    EXPECT_TRUE(c.Reused());
    EXPECT_EQ(pool.OpenCount(), 2);
    EXPECT_EQ(Connections(), "2");
}

TEST_F(PostgresStorageTest, ThreadsShareTheStoresConnections)
{
    PostgresStorage store(uri_, 2);
    ASSERT_TRUE(store.IsOpen());
    std::string id;
    ASSERT_EQ(store.AddUser("ola@x.pl", "v", &id), ServiceStorage::AddResult::Added);
    const long long user = store.FindUser(id).value_or(-1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&store, user, t] {
            for (int i = 0; i < 5; ++i)
                EXPECT_TRUE(store.SaveRun(user, {{"cpu", std::to_string(t * 5 + i)}}));
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(store.RunCount(user), 40);
    EXPECT_EQ(store.Runs(user, 0, 1000).size(), 40u);
    const std::string open = Connections();
    EXPECT_TRUE(open == "1" || open == "2") << open << ": the pool opens no more than its size";
}

// The server closed the store's only connection while it waited in the pool (a restart, an idle timeout).
TEST_F(PostgresStorageTest, AConnectionClosedByTheServerIsReplaced)
{
    PostgresStorage store(uri_, 1);
    std::string id;
    ASSERT_EQ(store.AddUser("ola@x.pl", "v", &id), ServiceStorage::AddResult::Added);
    const std::optional<long long> user = store.FindUser(id);
    ASSERT_TRUE(user);
    ASSERT_NO_FATAL_FAILURE(CloseEveryConnection());

    EXPECT_TRUE(store.Healthy());
    EXPECT_EQ(store.FindUser(id), user);
    EXPECT_TRUE(store.SaveRun(*user, {{"cpu", "1"}}));
    EXPECT_EQ(store.RunCount(*user), 1);
    EXPECT_EQ(store.Pool().OpenCount(), 1);
}

// After a server restart every connection waiting in the pool is closed: each is dropped in turn until a
// fresh one serves the request, for reads and writes alike.
TEST_F(PostgresStorageTest, EveryClosedConnectionInThePoolIsReplaced)
{
    PostgresStorage store(uri_, 3);
    std::string id;
    ASSERT_EQ(store.AddUser("ola@x.pl", "v", &id), ServiceStorage::AddResult::Added);
    const std::optional<long long> user = store.FindUser(id);
    ASSERT_TRUE(user);
    const auto closeAllWaiting = [&] {
        {
            PostgresPool::Lease a = store.Pool().Acquire();
            PostgresPool::Lease b = store.Pool().Acquire();
            PostgresPool::Lease c = store.Pool().Acquire();
            ASSERT_TRUE(a && b && c);
        }
        ASSERT_EQ(store.Pool().OpenCount(), 3);
        ASSERT_NO_FATAL_FAILURE(CloseEveryConnection());
    };

    closeAllWaiting();
    EXPECT_EQ(store.FindUser(id), user);
    EXPECT_EQ(store.Pool().OpenCount(), 1);
    closeAllWaiting();
    EXPECT_TRUE(store.SaveRun(*user, {{"cpu", "1"}}));
    EXPECT_EQ(store.RunCount(*user), 1);
    EXPECT_EQ(store.Pool().OpenCount(), 1);
}

// A write whose connection breaks after sending may have been done by the server with only its answer lost;
// sent again it would store a run or an account twice. A trigger counts the sends in a sequence, which no
// rollback undoes, and cuts its own connection.
TEST_F(PostgresStorageTest, AWriteIsSentOnceEvenWhenItsConnectionBreaks)
{
    PostgresStorage store(uri_, 1);
    std::string id;
    ASSERT_EQ(store.AddUser("ola@x.pl", "v", &id), ServiceStorage::AddResult::Added);
    const std::optional<long long> user = store.FindUser(id);
    ASSERT_TRUE(user);
    std::string error;
    ASSERT_TRUE(server_.Execute(name_,
                                "CREATE SEQUENCE sends;"
                                "CREATE FUNCTION cut() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN"
                                " PERFORM nextval('sends'); PERFORM pg_terminate_backend(pg_backend_pid());"
                                " RETURN NEW; END $$;"
                                "CREATE TRIGGER cut_runs BEFORE INSERT ON runs FOR EACH ROW EXECUTE FUNCTION cut();"
                                "CREATE TRIGGER cut_users BEFORE INSERT ON users FOR EACH ROW EXECUTE FUNCTION cut();",
                                error))
        << error;
    const auto sends = [this] {
        std::string error;
        return server_.Value(name_, "SELECT CASE WHEN is_called THEN last_value ELSE 0 END FROM sends", error)
            .value_or("failed: " + error);
    };

    // Each write starts on the connection that waited in the pool, so a retry would be allowed to it.
    ASSERT_TRUE(store.FindUser(id));
    EXPECT_FALSE(store.SaveRun(*user, {{"cpu", "1"}}));
    EXPECT_EQ(sends(), "1");
    ASSERT_TRUE(store.FindUser(id));
    EXPECT_EQ(store.AddUser("nowy@x.pl", "v", &id), ServiceStorage::AddResult::Error);
    EXPECT_EQ(sends(), "2");

    // A connection closed while it waited is still replaced before a write, which then goes through once.
    ASSERT_TRUE(server_.Execute(name_, "DROP TRIGGER cut_runs ON runs; DROP TRIGGER cut_users ON users", error))
        << error;
    ASSERT_TRUE(store.FindUser(id));
    ASSERT_NO_FATAL_FAILURE(CloseEveryConnection());
    EXPECT_TRUE(store.SaveRun(*user, {{"cpu", "2"}}));
    EXPECT_EQ(store.RunCount(*user), 1);
}

// A host that takes the connection and never answers (hung, or another program on the port) holds the
// thread that connects no longer than the pool's wait, rounded up to the least limit libpq keeps.
TEST(PostgresPool, ConnectingToAServerThatNeverAnswersGivesUp)
{
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);

    PostgresPool pool("postgresql://kestrova@127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/none", 1, 100ms);
    std::future<bool> leased = std::async(std::launch::async, [&pool] { return static_cast<bool>(pool.Acquire()); });
    const std::future_status status = leased.wait_for(30s);
    // Closing the listener resets a connection still waiting, so a failing run ends too.
    close(listener);
    EXPECT_EQ(status, std::future_status::ready) << "still connecting after 30 s";
    EXPECT_FALSE(leased.get());
}

TEST(PostgresStorage, AnUnreachableServerGivesErrors)
{
    QTemporaryDir dir;
    PostgresStorage store("postgresql://kestrova@/none?host=" + dir.path().toStdString() + "&port=5432", 2, 100ms);
    EXPECT_FALSE(store.IsOpen());
    std::string id = "unchanged";
    EXPECT_EQ(store.AddUser("ola@x.pl", "v", &id), ServiceStorage::AddResult::Error);
    EXPECT_EQ(store.Login("ola@x.pl", "v", id), ServiceStorage::LoginResult::Error);
    EXPECT_EQ(id, "unchanged");
    EXPECT_EQ(store.FindUser("0123456789abcdef0123456789abcdef"), std::nullopt);
    EXPECT_FALSE(store.SaveRun(1, {{"cpu", "1"}}));
    EXPECT_EQ(store.RunCount(1), 0);
    EXPECT_TRUE(store.Runs(1).empty());
    EXPECT_FALSE(store.Export());
    EXPECT_FALSE(store.Import({}));
    EXPECT_FALSE(store.Healthy());
}

namespace
{
// Everything a store can hold, ids with gaps, an old account without an e-mail key, bytes that are no
// valid text.
ServiceStorage::Contents SampleContents()
{
    const std::string hash = PasswordHasher::Hash("v");
    ServiceStorage::Contents c;
    c.Accounts = {
        {3, "Ola@X.pl", AccountRules::EmailKey("Ola@X.pl"), "0123456789abcdef0123456789abcdef", hash,
         "2020-01-02 03:04:05"},
        {7, "ola@x.pl", std::nullopt, "fedcba9876543210fedcba9876543210", hash, "2021-06-07 08:09:10"},
        {9, "\xff@b.pl", AccountRules::EmailKey("\xff@b.pl"), "00000000000000000000000000000009", hash,
         "2022-12-31 23:59:59"},
    };
    const auto run = [](long long id, long long user, const std::string& time, const std::string& seed) {
        ServiceStorage::StoredRun r{id, user, time, {}};
        for (const std::string& f : ServiceStorage::RunFields())
            r.Fields[f] = f == "gpu3d" ? std::string() : seed + "ł " + f;
        return r;
    };
    c.Runs = {run(2, 3, "2023-01-01 00:00:00", "a"), run(5, 9, "2023-02-02 12:00:00", std::string("\xfe\0", 2)),
              run(11, 3, "2023-03-03 18:30:00", "c")};
    return c;
}
} // namespace

TEST_F(PostgresStorageTest, CopiesToAndFromSQLiteKeepEverything)
{
    QTemporaryDir dir;
    const std::string first = dir.filePath(QStringLiteral("first.sqlite3")).toStdString();
    const std::string back = dir.filePath(QStringLiteral("back.sqlite3")).toStdString();
    const ServiceStorage::Contents sample = SampleContents();
    ASSERT_TRUE(ServiceDatabase(first).Import(sample));

    std::string error;
    ASSERT_TRUE(StorageFactory::Copy(first, uri_, error)) << error;
    ASSERT_TRUE(StorageFactory::Copy(uri_, back, error)) << error;
    EXPECT_FALSE(StorageFactory::Copy(first, uri_, error)) << "only into an empty store";
    EXPECT_EQ(error, "cannot write the target database (it must be empty)");
    const std::string typo = dir.filePath(QStringLiteral("frist.sqlite3")).toStdString();
    EXPECT_FALSE(StorageFactory::Copy(typo, back, error));
    EXPECT_EQ(error, "the source database " + typo + " does not exist");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(typo))) << "nor is it made";

    PostgresStorage postgres(uri_);
    ServiceDatabase sqlite(back);
    for (ServiceStorage* store : std::initializer_list<ServiceStorage*>{&postgres, &sqlite}) {
        SCOPED_TRACE(store == &postgres ? "PostgreSQL" : "SQLite");
        EXPECT_EQ(store->Export(), sample);
        std::string id;
        EXPECT_EQ(store->Login("ola@x.pl", "v", id), ServiceStorage::LoginResult::Ok);
        EXPECT_EQ(id, sample.Accounts[1].PublicId) << "the exact address first";
        EXPECT_EQ(store->Login("OLA@X.PL", "v", id), ServiceStorage::LoginResult::Ok);
        EXPECT_EQ(id, sample.Accounts[0].PublicId);
        EXPECT_EQ(store->Runs(3).size(), 2u);

        // New rows continue after the copied ids.
        ASSERT_EQ(store->AddUser("nowy@x.pl", "v", &id), ServiceStorage::AddResult::Added);
        ASSERT_EQ(store->FindUser(id), 10);
        ASSERT_TRUE(store->SaveRun(10, {{"cpu", "1"}}));
        const std::optional<ServiceStorage::Contents> after = store->Export();
        ASSERT_TRUE(after);
        ASSERT_EQ(after->Runs.size(), 4u);
        EXPECT_EQ(after->Runs.back().Id, 12);
    }
}
