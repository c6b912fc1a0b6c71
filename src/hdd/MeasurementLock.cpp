#include "hdd/MeasurementLock.h"

namespace
{

// The folder exists before it is locked.
const QString& Made(const HddConfig& config)
{
    config.data.MakeFolders(config.folder);
    return config.folder;
}

} // namespace

MeasurementLock::MeasurementLock(const HddConfig& config) : lock_(Made(config)) {}
