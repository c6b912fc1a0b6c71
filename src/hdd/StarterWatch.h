#pragma once

#include "platform/ProcessHandle.h"

#include <QObject>

#include <sys/types.h>

// Ends hdd together with the process that started it: a killed Benchmark must
// not leave a measurement behind that stores results nobody reads. The
// starter is hdd's parent and passes its id; the id also tells when it had
// already ended before hdd could start watching it. Without an id (started by
// hand) nothing is followed.
class StarterWatch : public QObject
{
    Q_OBJECT
public:
    // starter: the id the starter passed, 0 when none.
    explicit StarterWatch(pid_t starter, QObject* parent = nullptr);

    // False when the starter ended before the watch began.
    bool StarterRunning() const { return running_; }

signals:
    void StarterEnded();

private:
    ProcessHandle handle_;
    bool running_ = true;
};
