#pragma once

#include "hdd/HddConfig.h"

#include <QString>

#include <functional>

// The disk test program once its command line is read: the lock on the data
// folder, the window, the measurement, and the ways it ends (its starter's
// end, a stop signal, a closed window). hdd runs the full measurement into the
// real key; the tests build their own small-size program on it.
class HddProgram
{
public:
    // The full measurement in the program's data folder, into the real key.
    HddProgram();
    HddProgram(HddConfig config, QString resultKey);

    const HddConfig& Config() const { return config_; }
    const QString& ResultKey() const { return resultKey_; }

    // Returns the exit code. withApplication runs once the application
    // object exists, before the window is shown.
    int Run(int& argc, char** argv, const std::function<void()>& withApplication = {}) const;

private:
    HddConfig config_;
    QString resultKey_;
};
