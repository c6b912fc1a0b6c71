#include "service/ServiceDatabase.h"

#include "service/AccountRules.h"
#include "service/PasswordHasher.h"
#include "service/PublicId.h"

#include <sqlite3.h>

#include <memory>
#include <set>

namespace
{
using Statement = std::unique_ptr<sqlite3_stmt, decltype(&sqlite3_finalize)>;

// Returns an empty handle instead of an error code when the connection is null or the SQL fails to
// compile, so callers test it with !stmt; a prepared statement is finalized when the handle leaves
// scope.
Statement Prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (!db || sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK)
        stmt = nullptr;
    return Statement(stmt, &sqlite3_finalize);
}

// Passes the explicit length, so embedded NUL bytes survive. SQLITE_TRANSIENT makes SQLite copy
// the bytes, which lets callers bind temporaries such as the result of AccountRules::EmailKey.
void BindText(sqlite3_stmt* stmt, int index, const std::string& text)
{
    sqlite3_bind_text(stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// A NULL column yields an empty string; the length is read after sqlite3_column_text, which is the
// order SQLite needs for the byte count to match the returned text.
std::string ColumnText(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

// Runs one or more semicolon-separated statements and reports only success or failure; the error
// message is discarded.
bool Exec(sqlite3* db, const char* sql)
{
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Accounts made before e-mail keys existed get theirs; where two addresses differ only in case the oldest
// account keeps the key and the others stay reachable by their exact address.
bool AddEmailKeys(sqlite3* db)
{
    // On a fresh file the schema above creates users without this column, so new and old databases
    // alike reach it through this step.
    if (!Exec(db, "ALTER TABLE users ADD COLUMN email_key TEXT"))
        return false;
    // All rows are read into memory and the SELECT is finalized at the end of the block before any
    // UPDATE runs on the same table.
    std::vector<std::pair<long long, std::string>> users;
    {
        Statement stmt = Prepare(db, "SELECT id, email FROM users ORDER BY id");
        if (!stmt)
            return false;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            users.emplace_back(sqlite3_column_int64(stmt.get(), 0), ColumnText(stmt.get(), 1));
    }
    // Rows arrive in id order, so the first address to claim a key keeps it. If ids 3 and 7 give
    // the same key, 3 gets it and 7 keeps email_key NULL.
    std::set<std::string> taken;
    for (const auto& [id, email] : users) {
        const std::string key = AccountRules::EmailKey(email);
        if (!taken.insert(key).second)
            continue;
        Statement stmt = Prepare(db, "UPDATE users SET email_key = ? WHERE id = ?");
        if (!stmt)
            return false;
        BindText(stmt.get(), 1, key);
        sqlite3_bind_int64(stmt.get(), 2, id);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            return false;
    }
    // SQLite lets a unique index hold any number of NULLs, so the accounts left without a key do
    // not break the index.
    return Exec(db, "CREATE UNIQUE INDEX users_email_key ON users (email_key)");
}

// Sequential ids could be listed by anyone; every account, old ones included, gets an unguessable one.
bool AddPublicIds(sqlite3* db)
{
    if (!Exec(db, "ALTER TABLE users ADD COLUMN public_id TEXT"))
        return false;
    std::vector<long long> users;
    {
        Statement stmt = Prepare(db, "SELECT id FROM users");
        if (!stmt)
            return false;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW)
            users.push_back(sqlite3_column_int64(stmt.get(), 0));
    }
    for (const long long id : users) {
        const std::string publicId = PublicId::New();
        Statement stmt = Prepare(db, "UPDATE users SET public_id = ? WHERE id = ?");
        // An empty id from PublicId::New counts as failure; Migrate then rolls the whole step
        // back, ALTER TABLE included.
        if (publicId.empty() || !stmt)
            return false;
        BindText(stmt.get(), 1, publicId);
        sqlite3_bind_int64(stmt.get(), 2, id);
        if (sqlite3_step(stmt.get()) != SQLITE_DONE)
            return false;
    }
    // Should two random ids coincide, creating the index fails and the step is rolled back rather
    // than stored with a duplicate.
    return Exec(db, "CREATE UNIQUE INDEX users_public_id ON users (public_id)");
}

// Each step brings the schema from version (its index) to the next; they run once, in order, in place.
bool Migrate(sqlite3* db)
{
    using Step = bool (*)(sqlite3*);
    // A step's position is the version it starts from, so new steps may only be appended. A
    // database at version 1 runs only AddPublicIds; one at 2 or above runs none.
    static const Step steps[] = {AddEmailKeys, AddPublicIds};
    sqlite3_stmt* raw = nullptr;
    int version = 0;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &raw, nullptr) != SQLITE_OK)
        return false;
    Statement stmt(raw, &sqlite3_finalize);
    // With no row, version stays 0 and every step runs.
    if (sqlite3_step(stmt.get()) == SQLITE_ROW)
        version = sqlite3_column_int(stmt.get(), 0);
    stmt.reset();
    for (int v = version; v < static_cast<int>(std::size(steps)); ++v) {
        // IMMEDIATE takes the write lock at once, so another connection cannot write between a
        // step's read of users and its updates.
        if (!Exec(db, "BEGIN IMMEDIATE"))
            return false;
        // The version bump is committed in the same transaction as its step. A failure therefore
        // leaves both the schema and the version as they were, and no step is ever recorded as
        // half done.
        const std::string bump = "PRAGMA user_version = " + std::to_string(v + 1);
        if (!steps[v](db) || !Exec(db, bump.c_str()) || !Exec(db, "COMMIT")) {
            Exec(db, "ROLLBACK");
            return false;
        }
    }
    return true;
}
} // namespace

// The order here fixes the column positions used for binding and reading; every name must also be
// a column of runs in the schema.
const std::vector<std::string>& ServiceStorage::RunFields()
{
    static const std::vector<std::string> fields = {"cpu",     "hdd",     "ram",     "gpu2d",  "gpu3d",  "cpuinfo",
                                                    "raminfo", "hddinfo", "gpuinfo", "osinfo", "version"};
    return fields;
}

ServiceDatabase::ServiceDatabase(const std::string& path)
{
    // FULLMUTEX opens the connection in serialized mode. On failure SQLite may still have
    // allocated a handle, which is why it is closed before db_ is cleared.
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                        nullptr) != SQLITE_OK) {
        sqlite3_close(db_);
        db_ = nullptr;
        return;
    }
    // Waits up to 5 seconds for a lock held by another connection before a statement gives up with
    // SQLITE_BUSY.
    sqlite3_busy_timeout(db_, 5000);
    // A write-ahead log: one sync per save instead of several, and readers never wait for the writer.
    // Each answered save is still on disk before its answer.
    sqlite3_exec(db_, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
    // IF NOT EXISTS makes this harmless on an existing file; email_key and public_id are added by
    // Migrate, not here. The runs_user index on (user_id, id) serves both the per-account count
    // and the newest-first paged read.
    const char* schema = "CREATE TABLE IF NOT EXISTS users ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " email TEXT NOT NULL UNIQUE,"
                         " password_hash TEXT NOT NULL,"
                         " created TEXT NOT NULL DEFAULT (datetime('now')));"
                         "CREATE TABLE IF NOT EXISTS runs ("
                         " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                         " user_id INTEGER NOT NULL REFERENCES users(id),"
                         " created TEXT NOT NULL DEFAULT (datetime('now')),"
                         " cpu TEXT, hdd TEXT, ram TEXT, gpu2d TEXT, gpu3d TEXT,"
                         " cpuinfo TEXT, raminfo TEXT, hddinfo TEXT, gpuinfo TEXT, osinfo TEXT, version TEXT);"
                         "CREATE INDEX IF NOT EXISTS runs_user ON runs (user_id, id);";
    // After a failed schema or migration, db_ is null, so IsOpen reports false.
    if (sqlite3_exec(db_, schema, nullptr, nullptr, nullptr) != SQLITE_OK || !Migrate(db_)) {
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

ServiceDatabase::~ServiceDatabase()
{
    // sqlite3_close accepts a null handle and does nothing.
    sqlite3_close(db_);
}

// Checks under the lock, hashes without it, then inserts under the lock again. Either the exact
// address or its key counts as taken, because older accounts that lost their key are still found
// by their exact address.
ServiceDatabase::AddResult ServiceDatabase::AddUser(const std::string& email, const std::string& passwordValue,
                                                    std::string* publicId)
{
    const std::string key = AccountRules::EmailKey(email);
    const auto taken = [this, &email, &key]() -> std::optional<bool> {
        Statement stmt = Prepare(db_, "SELECT 1 FROM users WHERE email = ? OR email_key = ?");
        if (!stmt)
            return std::nullopt;
        BindText(stmt.get(), 1, email);
        BindText(stmt.get(), 2, key);
        return sqlite3_step(stmt.get()) == SQLITE_ROW;
    };
    {
        std::lock_guard lock(mutex_);
        const std::optional<bool> exists = taken();
        if (!exists)
            return AddResult::Error;
        if (*exists)
            return AddResult::Exists;
    }
    // The slow hash only for a free address, and outside the lock so that other requests go on meanwhile.
    const std::string hash = PasswordHasher::Hash(passwordValue);
    // An empty hash means hashing failed; nothing is written.
    if (hash.empty())
        return AddResult::Error;
    std::lock_guard lock(mutex_);
    // Another registration may have taken the address meanwhile; otherwise only a clash of two random
    // ids makes the insert fail, and a fresh id settles it.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string id = PublicId::New();
        Statement stmt =
            Prepare(db_, "INSERT INTO users (email, email_key, public_id, password_hash) VALUES (?, ?, ?, ?)");
        if (id.empty() || !stmt)
            return AddResult::Error;
        BindText(stmt.get(), 1, email);
        BindText(stmt.get(), 2, key);
        BindText(stmt.get(), 3, id);
        BindText(stmt.get(), 4, hash);
        const int rc = sqlite3_step(stmt.get());
        if (rc == SQLITE_DONE) {
            if (publicId)
                *publicId = id;
            return AddResult::Added;
        }
        // Only a constraint failure is worth another attempt; any other error ends the call.
        if (rc != SQLITE_CONSTRAINT)
            return AddResult::Error;
        // Finalizes the failed insert before taken() runs its own query on the connection.
        stmt.reset();
        // If the address is now taken, the clash came from a concurrent registration. Otherwise
        // the clash is taken to be a duplicate public id, and the loop tries a fresh one. After
        // three clashes the result is Error.
        if (taken().value_or(false))
            return AddResult::Exists;
    }
    return AddResult::Error;
}

// Finds at most one account, giving priority to the row whose email equals the input exactly:
// ORDER BY email = ?1 DESC sorts that row before a row matched only by its key. The hash
// comparison then happens after the lock is released.
ServiceDatabase::LoginResult ServiceDatabase::Login(const std::string& email, const std::string& passwordValue,
                                                    std::string& publicId)
{
    std::string stored;
    std::string id;
    {
        std::lock_guard lock(mutex_);
        // The exact address first: it reaches the accounts that differed only in case before keys existed.
        Statement stmt = Prepare(db_, "SELECT public_id, password_hash FROM users WHERE email = ?1 OR email_key = ?2 "
                                      "ORDER BY email = ?1 DESC LIMIT 1");
        if (!stmt)
            return LoginResult::Error;
        BindText(stmt.get(), 1, email);
        BindText(stmt.get(), 2, AccountRules::EmailKey(email));
        const int rc = sqlite3_step(stmt.get());
        // No matching row at all is reported as NoSuchUser, distinct from a wrong password.
        if (rc == SQLITE_DONE)
            return LoginResult::NoSuchUser;
        if (rc != SQLITE_ROW)
            return LoginResult::Error;
        id = ColumnText(stmt.get(), 0);
        stored = ColumnText(stmt.get(), 1);
    }
    // The slow hash runs outside the lock so that one login does not hold up the others.
    switch (PasswordHasher::Verify(passwordValue, stored)) {
    // A busy hasher is reported as Error, not as a wrong password, so callers do not treat a load
    // problem as a failed attempt.
    case PasswordHasher::Check::Busy:
        return LoginResult::Error;
    case PasswordHasher::Check::Mismatch:
        return LoginResult::WrongPassword;
    case PasswordHasher::Check::Match:
        break;
    }
    // publicId is written only on success; on any other result it is left untouched.
    publicId = id;
    return LoginResult::Ok;
}

// Each subquery counts at most one row, so the check costs the same however large the tables grow.
// Only whether a row comes back matters; the sum itself is ignored.
bool ServiceDatabase::Healthy()
{
    std::lock_guard lock(mutex_);
    // Reads both tables' first pages: a file that cannot be read fails here.
    Statement stmt = Prepare(db_, "SELECT (SELECT count(*) FROM (SELECT 1 FROM users LIMIT 1)) + "
                                  "(SELECT count(*) FROM (SELECT 1 FROM runs LIMIT 1))");
    return stmt && sqlite3_step(stmt.get()) == SQLITE_ROW;
}

std::optional<long long> ServiceDatabase::FindUser(const std::string& publicId)
{
    std::lock_guard lock(mutex_);
    Statement stmt = Prepare(db_, "SELECT id FROM users WHERE public_id = ?");
    // An empty id never matches, even if some rows have an empty public_id.
    if (!stmt || publicId.empty())
        return std::nullopt;
    BindText(stmt.get(), 1, publicId);
    if (sqlite3_step(stmt.get()) != SQLITE_ROW)
        return std::nullopt;
    return sqlite3_column_int64(stmt.get(), 0);
}

// Builds an INSERT with 12 placeholders: user_id plus the 11 run fields. A field missing from the
// map is stored as empty text, not NULL, and map keys that are not in RunFields are ignored.
bool ServiceDatabase::SaveRun(long long userId, const std::map<std::string, std::string>& fields)
{
    std::lock_guard lock(mutex_);
    // Column names come from the fixed list above, never from the request.
    std::string sql = "INSERT INTO runs (user_id";
    std::string marks = "?";
    for (const std::string& f : RunFields()) {
        sql += ", " + f;
        marks += ", ?";
    }
    sql += ") VALUES (" + marks + ")";
    Statement stmt = Prepare(db_, sql.c_str());
    if (!stmt)
        return false;
    sqlite3_bind_int64(stmt.get(), 1, userId);
    int index = 2;
    for (const std::string& f : RunFields()) {
        const auto it = fields.find(f);
        BindText(stmt.get(), index++, it == fields.end() ? std::string() : it->second);
    }
    return sqlite3_step(stmt.get()) == SQLITE_DONE;
}

long long ServiceDatabase::RunCount(long long userId)
{
    std::lock_guard lock(mutex_);
    Statement stmt = Prepare(db_, "SELECT count(*) FROM runs WHERE user_id = ?");
    if (!stmt)
        return 0;
    sqlite3_bind_int64(stmt.get(), 1, userId);
    // A failed query also yields 0, which cannot be told apart from an account without runs.
    return sqlite3_step(stmt.get()) == SQLITE_ROW ? sqlite3_column_int64(stmt.get(), 0) : 0;
}

// Newest first by id; ResultsPaging supplies skip and limit (page 3 gives skip 100, limit 50).
// Every returned Run holds every RunFields key, and NULL columns come back as empty strings.
std::vector<ServiceDatabase::Run> ServiceDatabase::Runs(long long userId, long long skip, int limit)
{
    std::lock_guard lock(mutex_);
    std::string sql = "SELECT created";
    for (const std::string& f : RunFields())
        sql += ", " + f;
    sql += " FROM runs WHERE user_id = ? ORDER BY id DESC LIMIT ? OFFSET ?";
    std::vector<Run> runs;
    Statement stmt = Prepare(db_, sql.c_str());
    if (!stmt)
        return runs;
    sqlite3_bind_int64(stmt.get(), 1, userId);
    sqlite3_bind_int(stmt.get(), 2, limit);
    sqlite3_bind_int64(stmt.get(), 3, skip);
    while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
        Run run;
        run.Time = ColumnText(stmt.get(), 0);
        int column = 1;
        for (const std::string& f : RunFields())
            run.Fields[f] = ColumnText(stmt.get(), column++);
        runs.push_back(std::move(run));
    }
    return runs;
}

std::optional<ServiceStorage::Contents> ServiceDatabase::Export()
{
    std::lock_guard lock(mutex_);
    Contents contents;
    // One read transaction: runs added meanwhile cannot name an account the copy lacks.
    if (!db_ || !Exec(db_, "BEGIN"))
        return std::nullopt;
    bool ok = true;
    {
        Statement stmt =
            Prepare(db_, "SELECT id, email, email_key, public_id, password_hash, created FROM users ORDER BY id");
        ok = stmt != nullptr;
        int rc = SQLITE_DONE;
        // The loop stops at the first step that is not a row; only SQLITE_DONE counts as success,
        // so an error partway through fails the export instead of returning a partial copy.
        while (ok && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            Account account;
            account.Id = sqlite3_column_int64(stmt.get(), 0);
            account.Email = ColumnText(stmt.get(), 1);
            // A NULL key stays an empty optional, so Import can write NULL back for accounts the
            // migration left without a key.
            if (sqlite3_column_type(stmt.get(), 2) != SQLITE_NULL)
                account.EmailKey = ColumnText(stmt.get(), 2);
            account.PublicId = ColumnText(stmt.get(), 3);
            account.PasswordHash = ColumnText(stmt.get(), 4);
            account.Created = ColumnText(stmt.get(), 5);
            contents.Accounts.push_back(std::move(account));
        }
        ok = ok && rc == SQLITE_DONE;
    }
    // Runs are read only after every account was read successfully, and both lists are in id
    // order.
    if (ok) {
        std::string sql = "SELECT id, user_id, created";
        for (const std::string& f : RunFields())
            sql += ", " + f;
        sql += " FROM runs ORDER BY id";
        Statement stmt = Prepare(db_, sql.c_str());
        ok = stmt != nullptr;
        int rc = SQLITE_DONE;
        while (ok && (rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
            StoredRun run;
            run.Id = sqlite3_column_int64(stmt.get(), 0);
            run.UserId = sqlite3_column_int64(stmt.get(), 1);
            run.Created = ColumnText(stmt.get(), 2);
            int column = 3;
            for (const std::string& f : RunFields())
                run.Fields[f] = ColumnText(stmt.get(), column++);
            contents.Runs.push_back(std::move(run));
        }
        ok = ok && rc == SQLITE_DONE;
    }
    // Ends the read transaction on failure as well; the return value decides the outcome, not
    // COMMIT.
    Exec(db_, "COMMIT");
    if (!ok)
        return std::nullopt;
    return contents;
}

// Copies into an empty database only. The count check runs inside the write transaction, so no row
// can appear between check and insert. Original ids are kept, so each run's user_id still names
// its account.
bool ServiceDatabase::Import(const Contents& contents)
{
    std::lock_guard lock(mutex_);
    if (!db_ || !Exec(db_, "BEGIN IMMEDIATE"))
        return false;
    const auto write = [this, &contents] {
        {
            Statement stmt = Prepare(db_, "SELECT (SELECT count(*) FROM users) + (SELECT count(*) FROM runs)");
            if (!stmt || sqlite3_step(stmt.get()) != SQLITE_ROW || sqlite3_column_int64(stmt.get(), 0) != 0)
                return false;
        }
        for (const Account& account : contents.Accounts) {
            Statement stmt = Prepare(db_, "INSERT INTO users (id, email, email_key, public_id, password_hash, created)"
                                          " VALUES (?, ?, ?, ?, ?, ?)");
            if (!stmt)
                return false;
            sqlite3_bind_int64(stmt.get(), 1, account.Id);
            BindText(stmt.get(), 2, account.Email);
            // A parameter left unbound is NULL in SQLite, so an absent key is restored as NULL.
            if (account.EmailKey)
                BindText(stmt.get(), 3, *account.EmailKey);
            BindText(stmt.get(), 4, account.PublicId);
            BindText(stmt.get(), 5, account.PasswordHash);
            BindText(stmt.get(), 6, account.Created);
            if (sqlite3_step(stmt.get()) != SQLITE_DONE)
                return false;
        }
        std::string sql = "INSERT INTO runs (id, user_id, created";
        std::string marks = "?, ?, ?";
        for (const std::string& f : RunFields()) {
            sql += ", " + f;
            marks += ", ?";
        }
        sql += ") VALUES (" + marks + ")";
        for (const StoredRun& run : contents.Runs) {
            // The statement is prepared again for each run, so each Statement handle finalizes the
            // previous one before the next is built.
            Statement stmt = Prepare(db_, sql.c_str());
            if (!stmt)
                return false;
            sqlite3_bind_int64(stmt.get(), 1, run.Id);
            sqlite3_bind_int64(stmt.get(), 2, run.UserId);
            BindText(stmt.get(), 3, run.Created);
            int index = 4;
            for (const std::string& f : RunFields()) {
                const auto it = run.Fields.find(f);
                BindText(stmt.get(), index++, it == run.Fields.end() ? std::string() : it->second);
            }
            if (sqlite3_step(stmt.get()) != SQLITE_DONE)
                return false;
        }
        return true;
    };
    // Any failed insert, or a failed COMMIT, rolls back the whole import and leaves the database
    // empty as it was.
    if (!write() || !Exec(db_, "COMMIT")) {
        Exec(db_, "ROLLBACK");
        return false;
    }
    return true;
}
