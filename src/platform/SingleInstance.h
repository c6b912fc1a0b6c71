#pragma once

#include <QString>

// A per-user lock that only one running program may hold. The lock goes with
// the process, also when it is killed.
class SingleInstance
{
public:
    enum class Result { Acquired, HeldElsewhere, Unusable };

    // The lock file named after name in the user's runtime folder; without
    // one, in a folder of the user's own under the temporary folder.
    explicit SingleInstance(const QString& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock.
    bool TryAcquire() { return Acquire() == Result::Acquired; }
    Result Acquire();
    QString LockPath() const { return path_; }
    // Why the lock is unusable, naming the folder or file.
    const QString& Error() const { return error_; }

private:
    QString path_;
    QString error_;
    int fd_ = -1;
};
