#pragma once

#include <QString>

// A per-user lock that only one running program may hold, one lock for each
// name (each program takes its own). The lock goes with the process, also
// when it is killed.
class SingleInstance
{
public:
    enum class Result { Acquired, HeldElsewhere, Unusable };

    // The lock file named after name in DefaultFolder().
    explicit SingleInstance(const QString& name);
    // The lock file named after name in folder, which must be a folder of
    // this user's own that nobody else may enter (mode 0700); it is made so
    // when missing.
    SingleInstance(const QString& name, const QString& folder);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // True when this process now holds the lock.
    bool TryAcquire() { return Acquire() == Result::Acquired; }
    Result Acquire();
    QString LockPath() const { return path_; }
    // /tmp/kestrova-<uid>: the same for every process of the user, whatever
    // its environment.
    static QString DefaultFolder();
    // Why the lock is unusable, naming the folder or file.
    const QString& Error() const { return error_; }

private:
    QString path_;
    QString error_;
    int fd_ = -1;
};
