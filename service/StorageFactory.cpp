/*
 * Picks a store implementation from the location's scheme. It copies one store into another
 * through Export and Import, so a copy works between any two kinds.
 */
#include "service/StorageFactory.h"

#include "service/PostgresStorage.h"
#include "service/ServiceDatabase.h"

#include <filesystem>

bool StorageFactory::IsPostgres(const std::string& location)
{
    // Only these two prefixes count, and case matters; every other value is taken as an SQLite
    // file path.
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::unique_ptr<ServiceStorage> StorageFactory::Open(const std::string& location, int connections)
{
    if (IsPostgres(location))
        return std::make_unique<PostgresStorage>(location, connections);
    return std::make_unique<ServiceDatabase>(location);
}

bool StorageFactory::Copy(const std::string& from, const std::string& to, std::string& error)
{
    // Opening a mistyped file name would make an empty store and copy nothing.
    std::error_code missing;
    if (!IsPostgres(from) && !std::filesystem::is_regular_file(from, missing)) {
        error = "the source database " + from + " does not exist";
        return false;
    }
    // URIs stay out of messages: one may carry a password.
    const std::unique_ptr<ServiceStorage> source = Open(from, 1);
    if (!source->IsOpen()) {
        error = "cannot open the source database";
        return false;
    }
    const std::optional<ServiceStorage::Contents> contents = source->Export();
    if (!contents) {
        error = "cannot read the source database";
        return false;
    }
    // The target is opened only after the source has been read, so a source that cannot be read
    // never opens it.
    const std::unique_ptr<ServiceStorage> target = Open(to, 1);
    if (!target->IsOpen()) {
        error = "cannot open the target database";
        return false;
    }
    // Import refuses a target that is not empty, so repeating the same copy fails the second time.
    if (!target->Import(*contents)) {
        error = "cannot write the target database (it must be empty)";
        return false;
    }
    return true;
}
