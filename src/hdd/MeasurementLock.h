#pragma once

#include "hdd/HddConfig.h"
#include "platform/FolderLock.h"

// One hdd's claim on its data folder's hdd/ for the whole run: a second hdd on
// the same folder would remove and overwrite the first one's files, and its
// results would be taken for the first one's. Benchmark's clean-up leaves the
// files alone while the claim is held. It ends with the process.
class MeasurementLock
{
public:
    // Unavailable: no folder to lock; the measurement itself says why.
    using State = FolderLock::State;

    // Makes the folder when missing, then takes the lock without waiting.
    explicit MeasurementLock(const HddConfig& config);

    State Get() const { return lock_.Get(); }

private:
    FolderLock lock_;
};
