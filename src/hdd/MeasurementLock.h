#pragma once

#include "hdd/HddConfig.h"

// One hdd's claim on its data folder's hdd/ for the whole run: a second hdd on
// the same folder would remove and overwrite the first one's files, and its
// results would be taken for the first one's. An advisory lock on the folder
// itself, so nothing is left behind; it ends with the process.
class MeasurementLock
{
public:
    enum class State {
        Held,        // this process measures
        Busy,        // another process holds the folder
        Unavailable, // no folder to lock: the measurement itself says why
    };

    // Makes the folder when missing, then takes the lock without waiting.
    explicit MeasurementLock(const HddConfig& config);
    ~MeasurementLock();
    MeasurementLock(const MeasurementLock&) = delete;
    MeasurementLock& operator=(const MeasurementLock&) = delete;

    State Get() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};
