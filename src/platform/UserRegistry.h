#pragma once

#include "platform/RegistryValue.h"

#include <QString>

#include <optional>
#include <utility>
#include <vector>

struct sqlite3;

// The current user's store of typed values under key paths such as
// "Software\KestrovaTest" (case-insensitive, like the keys it replaces).
// Kept in SQLite so that Benchmark and hdd may read and write at the same time;
// a committed write survives a crash. Create one for an operation and let it go:
// opening is cheap. A file that cannot be opened (corrupt, unreadable, no space
// for the folder) makes every call fail quietly.
class UserRegistry
{
public:
    // $XDG_CONFIG_HOME/KestrovaTest/registry.sqlite3 (default ~/.config/...).
    static QString DefaultPath();

    explicit UserRegistry(const QString& path = DefaultPath());
    ~UserRegistry();
    UserRegistry(const UserRegistry&) = delete;
    UserRegistry& operator=(const UserRegistry&) = delete;

    bool IsOpen() const { return db_ != nullptr; }
    // Why the store cannot be used, as a Polish sentence naming its file;
    // empty while it is open.
    const QString& OpenError() const { return openError_; }
    // Why values cannot be written: OpenError(), or the store is open only
    // for reading. Empty when writes may succeed.
    QString WriteError() const;

    // Opens the key; with create, makes it when missing. False when the key
    // does not exist (and create is false) or the store cannot be used.
    bool OpenKey(const QString& key, bool create);
    bool KeyExists(const QString& key);

    std::optional<RegistryValue> Read(const QString& key, const QString& name);
    // A string value; nullopt when absent or of another type.
    std::optional<QString> ReadString(const QString& key, const QString& name);
    std::optional<std::int32_t> ReadInteger(const QString& key, const QString& name);
    std::optional<QByteArray> ReadBinary(const QString& key, const QString& name);

    // Writes create the key when it is missing.
    bool Write(const QString& key, const QString& name, const RegistryValue& value);
    // All values in one transaction: all are stored, or none.
    bool WriteAll(const QString& key, const std::vector<std::pair<QString, RegistryValue>>& values);
    bool DeleteValue(const QString& key, const QString& name);

private:
    bool Exec(const char* sql);
    bool EnsureKey(const QString& key);
    bool WriteOne(const QString& key, const QString& name, const RegistryValue& value);

    // Closes the store, keeping why.
    void Refuse(const QString& path, const QString& reason);
    // Why SQLite could not open, set up or write the file.
    QString SqliteFailure(const QString& path, int code) const;
    static QString Sentence(const QString& path, const QString& reason);

    QString path_;
    sqlite3* db_ = nullptr;
    QString openError_;
};
