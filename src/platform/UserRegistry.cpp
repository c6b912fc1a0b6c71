#include "platform/UserRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long a statement waits for another connection's lock (hdd writes while Benchmark reads).
constexpr int kBusyTimeoutMs = 5000;

// Keys and value names compare without regard to case, like the keys they replace.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys (path TEXT PRIMARY KEY COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS vals ("
    "  key TEXT NOT NULL COLLATE NOCASE,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  type INTEGER NOT NULL,"
    "  data BLOB,"
    "  PRIMARY KEY (key, name));";

// Key paths are stored without leading or trailing separators and with
// single backslashes, so "\Software\X\" and "Software\X" are the same key.
QString NormaliseKey(const QString& key)
{
    QStringList parts = key.split(u'\\', Qt::SkipEmptyParts);
    return parts.join(u'\\');
}

class Statement
{
public:
    Statement(sqlite3* db, const char* sql) { sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr); }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool Ok() const { return stmt_ != nullptr; }
    void Bind(int i, const QString& s)
    {
        const QByteArray utf8 = s.toUtf8();
        sqlite3_bind_text(stmt_, i, utf8.constData(), static_cast<int>(utf8.size()), SQLITE_TRANSIENT);
    }
    void Bind(int i, int v) { sqlite3_bind_int(stmt_, i, v); }
    void BindBlob(int i, const QByteArray& b)
    {
        sqlite3_bind_blob(stmt_, i, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(stmt_); }
    sqlite3_stmt* Get() { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

} // namespace

QString UserRegistry::DefaultPath()
{
    QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.config");
    return base + QStringLiteral("/KestrovaTest/registry.sqlite3");
}

namespace
{
// A file damaged inside (a crash on a disk that lies about flushing, a bad
// copy) can still open and even take writes that then read back wrong; the
// store is a few pages, so it is checked whole at every opening.
bool Intact(sqlite3* db)
{
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check;", -1, &st, nullptr) != SQLITE_OK) {
        sqlite3_finalize(st);
        return false;
    }
    const bool ok = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_text(st, 0) &&
                    std::strcmp(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok") == 0 &&
                    sqlite3_step(st) == SQLITE_DONE;
    sqlite3_finalize(st);
    return ok;
}
} // namespace

namespace
{

QString Quoted(const QString& path)
{
    return QStringLiteral("„%1”").arg(QDir::toNativeSeparators(path));
}

// The errors a settings file meets, in Polish; anything else in the system's words.
QString SystemReason(int code)
{
    switch (code) {
    case EACCES:
    case EPERM:
        return QStringLiteral("brak uprawnień");
    case EROFS:
        return QStringLiteral("system plików jest tylko do odczytu");
    case ENOSPC:
    case EDQUOT:
        return QStringLiteral("brak miejsca na dysku");
    case ELOOP:
        return QStringLiteral("dowiązania symboliczne tworzą pętlę");
    case EIO:
        return QStringLiteral("błąd odczytu lub zapisu dysku");
    case ENOENT:
        return QStringLiteral("nie ma takiego pliku ani folderu");
    case ENOTDIR:
        return QStringLiteral("część ścieżki nie jest folderem");
    case EISDIR:
        return QStringLiteral("to folder, a nie plik");
    default:
        return QString::fromLocal8Bit(std::strerror(code));
    }
}

QString KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return QStringLiteral("to folder, a nie plik");
    if (S_ISFIFO(mode))
        return QStringLiteral("to kolejka FIFO, a nie zwykły plik");
    if (S_ISSOCK(mode))
        return QStringLiteral("to gniazdo, a nie zwykły plik");
    return QStringLiteral("to urządzenie, a nie zwykły plik");
}

// Why the file cannot hold the store before SQLite touches it (a FIFO would
// be opened as a database); empty when it may. A link is judged by what it
// leads to.
QString FileProblem(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info {
    };
    const bool link = ::lstat(name.constData(), &info) == 0 && S_ISLNK(info.st_mode);
    const QString via =
        link ? QStringLiteral(" (dowiązanie symboliczne do %1)").arg(Quoted(QFile::symLinkTarget(path))) : QString();
    if (::stat(name.constData(), &info) != 0) {
        const int error = errno;
        // A missing file is made; a link to one is made at its target, when
        // the target's folder is there.
        if (error == ENOENT && (!link || QFileInfo(QFile::symLinkTarget(path)).absoluteDir().exists()))
            return {};
        return SystemReason(error) + via;
    }
    if (!S_ISREG(info.st_mode))
        return KindOf(info.st_mode) + via;
    return {};
}

// The nearest path at or above folder that exists: a folder, or a file in the way.
QString NearestExisting(const QString& folder)
{
    QFileInfo info(folder);
    while (!info.exists() && info.absolutePath() != info.absoluteFilePath())
        info = QFileInfo(info.absolutePath());
    return info.absoluteFilePath();
}

} // namespace

UserRegistry::UserRegistry(const QString& path) : path_(path)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder)) {
        const QString blocker = NearestExisting(folder);
        Refuse(path, QFileInfo(blocker).isDir() ? QStringLiteral("nie można utworzyć folderu %1").arg(Quoted(folder))
                                                : QStringLiteral("%1 nie jest folderem").arg(Quoted(blocker)));
        return;
    }
    if (const QString problem = FileProblem(path); !problem.isEmpty()) {
        Refuse(path, problem);
        return;
    }
    // SQLite keeps its journal and shared memory beside the store, under these names.
    for (const char* suffix : {"-wal", "-shm", "-journal"}) {
        const QString side = path + QLatin1String(suffix);
        if (const QString problem = FileProblem(side); !problem.isEmpty()) {
            Refuse(path, QStringLiteral("plik pomocniczy %1 – %2").arg(Quoted(side), problem));
            return;
        }
    }
    const QByteArray file = QFile::encodeName(path);
    int code = sqlite3_open_v2(file.constData(), &db_,
                               SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (code == SQLITE_OK) {
        sqlite3_busy_timeout(db_, kBusyTimeoutMs);
        // WAL lets Benchmark read while hdd writes; FULL sync makes a commit durable.
        // A corrupt file fails here ("file is not a database") and the store stays closed.
        if (!Exec("PRAGMA journal_mode=WAL;") || !Exec("PRAGMA synchronous=FULL;") || !Exec(kSchema))
            code = sqlite3_extended_errcode(db_);
        else if (!Intact(db_))
            code = SQLITE_CORRUPT;
    }
    if (code != SQLITE_OK)
        Refuse(path, SqliteFailure(path, code));
}

QString UserRegistry::SqliteFailure(const QString& path, int code) const
{
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
        return QStringLiteral("jego zawartość nie jest bazą danych ustawień");
    case SQLITE_CORRUPT:
        return QStringLiteral("plik jest uszkodzony");
    default:
        break;
    }
    // The journal and the shared-memory file are made beside the store.
    const QString folder = QFileInfo(path).absolutePath();
    if (::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0)
        return QStringLiteral("folder %1 nie pozwala na zapis (%2)").arg(Quoted(folder), SystemReason(errno));
    if (::access(QFile::encodeName(path).constData(), R_OK | W_OK) != 0)
        return QStringLiteral("plik nie pozwala na odczyt i zapis (%1)").arg(SystemReason(errno));
    const int system = db_ ? sqlite3_system_errno(db_) : 0;
    if (system != 0)
        return SystemReason(system);
    return QString::fromUtf8(sqlite3_errstr(code));
}

void UserRegistry::Refuse(const QString& path, const QString& reason)
{
    sqlite3_close(db_);
    db_ = nullptr;
    openError_ = Sentence(path, reason);
}

QString UserRegistry::Sentence(const QString& path, const QString& reason)
{
    return QStringLiteral("Nie można użyć pliku ustawień %1: %2.").arg(Quoted(path), reason);
}

QString UserRegistry::WriteError() const
{
    if (!db_)
        return openError_;
    // SQLite opens a file it may not write read-only; only the writes fail.
    if (sqlite3_db_readonly(db_, "main") == 1)
        return Sentence(path_, SqliteFailure(path_, SQLITE_READONLY));
    return {};
}

UserRegistry::~UserRegistry()
{
    sqlite3_close(db_);
}

bool UserRegistry::Exec(const char* sql)
{
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool UserRegistry::EnsureKey(const QString& key)
{
    // Creating a key creates its parents, as the registry does.
    const QStringList parts = NormaliseKey(key).split(u'\\', Qt::SkipEmptyParts);
    if (parts.isEmpty())
        return false;
    QString path;
    for (const QString& part : parts) {
        path = path.isEmpty() ? part : path + u'\\' + part;
        Statement st(db_, "INSERT OR IGNORE INTO keys(path) VALUES (?1)");
        if (!st.Ok())
            return false;
        st.Bind(1, path);
        if (st.Step() != SQLITE_DONE)
            return false;
    }
    return true;
}

bool UserRegistry::KeyExists(const QString& key)
{
    if (!db_)
        return false;
    Statement st(db_, "SELECT 1 FROM keys WHERE path = ?1");
    if (!st.Ok())
        return false;
    st.Bind(1, NormaliseKey(key));
    return st.Step() == SQLITE_ROW;
}

bool UserRegistry::OpenKey(const QString& key, bool create)
{
    if (!db_)
        return false;
    if (KeyExists(key))
        return true;
    return create && EnsureKey(key);
}

std::optional<RegistryValue> UserRegistry::Read(const QString& key, const QString& name)
{
    if (!db_)
        return std::nullopt;
    Statement st(db_, "SELECT type, data FROM vals WHERE key = ?1 AND name = ?2");
    if (!st.Ok())
        return std::nullopt;
    st.Bind(1, NormaliseKey(key));
    st.Bind(2, name);
    if (st.Step() != SQLITE_ROW)
        return std::nullopt;
    const int type = sqlite3_column_int(st.Get(), 0);
    const auto* data = static_cast<const char*>(sqlite3_column_blob(st.Get(), 1));
    const QByteArray bytes(data, sqlite3_column_bytes(st.Get(), 1));
    switch (static_cast<RegistryValue::Type>(type)) {
    case RegistryValue::Type::String:
        return RegistryValue::OfString(QString::fromUtf8(bytes));
    case RegistryValue::Type::Integer:
        if (bytes.size() != 4)
            return std::nullopt;
        return RegistryValue::OfInteger(
            static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[0])) |
                                      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[1])) << 8 |
                                      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[2])) << 16 |
                                      static_cast<std::uint32_t>(static_cast<unsigned char>(bytes[3])) << 24));
    case RegistryValue::Type::Binary:
        return RegistryValue::OfBinary(bytes);
    }
    return std::nullopt;
}

std::optional<QString> UserRegistry::ReadString(const QString& key, const QString& name)
{
    auto v = Read(key, name);
    if (!v || v->type != RegistryValue::Type::String)
        return std::nullopt;
    return v->text;
}

std::optional<std::int32_t> UserRegistry::ReadInteger(const QString& key, const QString& name)
{
    auto v = Read(key, name);
    if (!v || v->type != RegistryValue::Type::Integer)
        return std::nullopt;
    return v->number;
}

std::optional<QByteArray> UserRegistry::ReadBinary(const QString& key, const QString& name)
{
    auto v = Read(key, name);
    if (!v || v->type != RegistryValue::Type::Binary)
        return std::nullopt;
    return v->bytes;
}

bool UserRegistry::WriteOne(const QString& key, const QString& name, const RegistryValue& value)
{
    QByteArray data;
    switch (value.type) {
    case RegistryValue::Type::String:
        data = value.text.toUtf8();
        break;
    case RegistryValue::Type::Integer: {
        const auto n = static_cast<std::uint32_t>(value.number);
        data = QByteArray(4, '\0');
        for (int i = 0; i < 4; ++i)
            data[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
        break;
    }
    case RegistryValue::Type::Binary:
        data = value.bytes;
        break;
    }
    Statement st(db_, "INSERT OR REPLACE INTO vals(key, name, type, data) VALUES (?1, ?2, ?3, ?4)");
    if (!st.Ok())
        return false;
    st.Bind(1, NormaliseKey(key));
    st.Bind(2, name);
    st.Bind(3, static_cast<int>(value.type));
    st.BindBlob(4, data);
    return st.Step() == SQLITE_DONE;
}

bool UserRegistry::Write(const QString& key, const QString& name, const RegistryValue& value)
{
    return WriteAll(key, {{name, value}});
}

bool UserRegistry::WriteAll(const QString& key, const std::vector<std::pair<QString, RegistryValue>>& values)
{
    // IMMEDIATE takes the write lock up front, so a busy store waits here
    // rather than failing half-way through.
    if (!Exec("BEGIN IMMEDIATE;"))
        return false;
    bool ok = EnsureKey(key);
    for (const auto& [name, value] : values) {
        if (!ok)
            break;
        ok = WriteOne(key, name, value);
    }
    if (ok && Exec("COMMIT;"))
        return true;
    Exec("ROLLBACK;");
    return false;
}

bool UserRegistry::DeleteValue(const QString& key, const QString& name)
{
    if (!db_)
        return false;
    Statement st(db_, "DELETE FROM vals WHERE key = ?1 AND name = ?2");
    if (!st.Ok())
        return false;
    st.Bind(1, NormaliseKey(key));
    st.Bind(2, name);
    return st.Step() == SQLITE_DONE && sqlite3_changes(db_) > 0;
}
