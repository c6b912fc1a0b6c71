#pragma once

#include "service/ServiceStorage.h"

#include <memory>
#include <string>

// The store a --database value names: a postgresql:// (or postgres://) URI is a PostgreSQL database, anything
// else an SQLite file.
class StorageFactory
{
public:
    static bool IsPostgres(const std::string& location);
    // Never null; check IsOpen. connections bounds the PostgreSQL pool.
    static std::unique_ptr<ServiceStorage> Open(const std::string& location, int connections);
    // Copies every account and run of from into to, which must be empty. False with a message in error.
    static bool Copy(const std::string& from, const std::string& to, std::string& error);
};
