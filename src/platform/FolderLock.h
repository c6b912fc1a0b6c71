#pragma once

#include <QString>

// An advisory lock (flock) on a folder itself, taken without waiting: one
// process's claim on what it keeps in that folder. It leaves nothing behind
// and ends with the descriptor, also when the process is killed.
class FolderLock
{
public:
    enum class State {
        Held,        // this object holds the lock
        Busy,        // another open of the folder holds it
        Unavailable, // no folder to lock (missing, a link, not a folder)
    };

    // The last component is never followed through a link.
    explicit FolderLock(const QString& folder);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    State Get() const { return state_; }

private:
    int fd_ = -1;
    State state_ = State::Unavailable;
};
