#pragma once

#include "platform/ChildProcess.h"
#include "run/TestUnits.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The disk stage's side of the outside disk-test program: starting it, watching
// it by process name, closing it, and reading the three results it leaves in
// the user store into slots 14, 15 and 15b. The program is started as a child
// that ends when this process does, with a run token it stores beside its
// results: values without that token are never taken for this run's.
class DiskTest : public DiskTestUnit
{
public:
    static constexpr int kWriteSlot = 14;
    static constexpr int kReadSlot = 15;
    static constexpr int kSeekSlot = 25; // shown as "15b"
    // How long Stop waits for the program to close before killing it.
    static constexpr int kStopTimeoutMs = 5000;

    // program: the executable to start (default: hdd in the program folder,
    // named by the folder's own bytes, whatever their encoding);
    // the processes watched are those with its file name. resultKey: where
    // it leaves its results (default: the real run's key). Tests pass a copy,
    // a small size and that size's key; the program passes nothing.
    explicit DiskTest(QString program = QString(), QStringList arguments = {}, QString resultKey = QString());

    const QString& ResultKey() const { return resultKey_; }
    // The token handed to the program by the last Start.
    const QString& Token() const { return token_; }

    // Why the user store cannot take the results; empty when it can.
    QString StoreProblem() override;
    // Removes any earlier results first, so that only the started run's can
    // be read. A user store that cannot be used is found here, before
    // anything is measured: the program is then not started.
    void Start() override;
    // True while any process of the program's name runs, whoever started it.
    bool IsRunning() override;
    void Stop() override;
    // Reads all three results, then shows them (writeTest, readTest and
    // seekTest, each only while no stop is requested). Results that cannot
    // all be read, or that do not carry this run's token, are none: RunError
    // names the first missing one, with the reason hdd left, why the store
    // cannot be used or why the values found are not this run's, and the run
    // ends stopped.
    void ReadResults(RunContext& context) override;

    void writeTest(RunContext& context, std::int32_t ms);
    void readTest(RunContext& context, std::int32_t ms);
    void seekTest(RunContext& context, std::int32_t totalMs);

    // Reads the named 32-bit value from the result key and removes it; throws
    // RunError when the store, the value or its type fails.
    std::int32_t ReadDiskResult(const QString& name) const;

    // The measurements the texts show: NaN for a rate that was not measured.
    static double MegabytesPerSecond(std::int32_t ms);
    static double SeekMilliseconds(std::int32_t totalMs);
    // "102.40 MB/s" for 10,000 ms per 1024 MB; "? MB/s" for a time that is
    // not positive, where the rate would be infinite or negative.
    static QString RateText(std::int32_t ms);
    // The average of 500 seeks: "5.00 ms" for a total of 2,500 ms.
    static QString SeekText(std::int32_t totalMs);

    QString ProcessName() const;

private:
    void RateTest(RunContext& context, std::int32_t ms, int slot);
    // Whether the stored token is this run's.
    bool CarriesToken() const;
    // Why the stored values (if any) are not this run's, as far as known.
    QString WhyNotOurs();

    QByteArray program_; // the file system's bytes, used as they are
    QStringList arguments_;
    QString resultKey_;
    QString storeProblem_; // found by Start: why the user store cannot be used
    QString token_;
    int startError_ = 0; // errno of a failed start
    ChildProcess child_;
};
