#pragma once

#include "bench/memdisk/TParametry.h"
#include "run/TestUnits.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The memory test: its own thread makes the memory passes while the GUI thread
// keeps processing events; the time of the passes fills result slot 12.
class RamTest : public RamTestUnit
{
public:
    static constexpr int kSlot = 12;
    static constexpr int kPasses = 20001;
    // The copy on the thread's stack needs 512 KiB; the rest is headroom for
    // the routine's frames (and for sanitizer builds).
    static constexpr std::size_t kStackBytes = 2u * 1024u * 1024u;

    // The program passes nothing; tests use fewer passes, and another process
    // name to see the test run or not.
    explicit RamTest(int passes = kPasses, QString processName = QString());

    void Run(RunContext& context) override;

    // Milliseconds measured by the last Run (0 when nothing was measured).
    std::int32_t LastTime() const { return lastTime_; }

    // "2900.23 MB/s" for 3448 ms: the passes count as 10,000 MB. "? MB/s"
    // when nothing was measured.
    // The rate DetailText shows; NaN when nothing was measured.
    static double MegabytesPerSecond(std::int32_t ms);
    static QString DetailText(std::int32_t ms);
    static std::int32_t Score(std::int32_t ms, bool optimizer);

private:
    // Runs the memory thread to its end; false when it could not be started.
    bool RunThread(TParametry& record, RunContext& context);

    int passes_;
    QString processName_;
    std::int32_t lastTime_ = 0;
};
