#pragma once

#include <QString>

// A per-user lock that only one running program may hold. The lock goes with
// the process, also when it is killed.
class SingleInstance
{
public:
    // The lock file named after name in the user's runtime folder.
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock.
    bool TryAcquire();
    QString LockPath() const { return path_; }

private:
    QString path_;
    int fd_ = -1;
};
