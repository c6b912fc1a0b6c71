#pragma once

#include "run/TestUnits.h"

#include <QString>
#include <QStringList>

#include <cstdint>

// The disk stage's side of the outside disk-test program: starting it, watching
// it by process name, closing it, and reading the three results it leaves in
// the user store into slots 14, 15 and 15b.
class DiskTest : public DiskTestUnit
{
public:
    static constexpr int kWriteSlot = 14;
    static constexpr int kReadSlot = 15;
    static constexpr int kSeekSlot = 25; // shown as "15b"
    // How long Stop waits for the program to close before killing it.
    static constexpr int kStopTimeoutMs = 5000;

    static QString ResultKey() { return QStringLiteral("Software\\KestrovaTest"); }

    // program: the executable to start (default: hdd in the program folder);
    // the processes watched are those with its file name. Tests pass a copy
    // and a small size; the program passes nothing.
    explicit DiskTest(QString program = QString(), QStringList arguments = {});

    void Start() override;
    // True while any process of the program's name runs, whoever started it.
    bool IsRunning() override;
    void Stop() override;
    // writeTest, readTest and seekTest, each only while no stop is requested.
    void ReadResults(RunContext& context) override;

    void writeTest(RunContext& context);
    void readTest(RunContext& context);
    void seekTest(RunContext& context);

    // Reads the named 32-bit value from the result key and removes it. 0 when
    // the store cannot be opened; a missing or mistyped value is shown in a
    // message box and also reads as 0, so the run goes on.
    static std::int32_t ReadDiskResult(const QString& name, RunContext& context);

    // "102.40 MB/s" for 10,000 ms per 1024 MB; "? MB/s" for a time that is
    // not positive, where the rate would be infinite or negative.
    static QString RateText(std::int32_t ms);
    // The average of 500 seeks: "5.00 ms" for a total of 2,500 ms.
    static QString SeekText(std::int32_t totalMs);

    QString ProcessName() const;

private:
    void RateTest(RunContext& context, const QString& value, int slot);

    QString program_;
    QStringList arguments_;
};
