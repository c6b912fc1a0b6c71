/*
 * Times the memory passes on a thread of their own, with a larger stack and the highest priority
 * an ordinary user may set, while the GUI thread keeps processing events. The two threads share
 * one TParametry record. Through its progress field the worker hands over a value and waits until
 * the GUI thread has shown it. The worker writes the time before it sets finished. The measured
 * milliseconds then become the score, the detail text and the rate for slot 12.
 */
#include "bench/memdisk/RamTest.h"

#include "bench/memdisk/MemoryPass.h"
#include "bench/memdisk/ThreadPriority.h"
#include "common/FindProcessByName.h"
#include "common/NumberFormat.h"
#include "common/ProgramNames.h"
#include "common/TickCounter.h"
#include "run/RunContext.h"
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"

#include <limits>

#include <pthread.h>
#include <unistd.h>

#include <vector>

namespace
{

// Hands a progress value to the GUI thread and waits until it is shown.
void RequestProgress(TParametry& record, int value)
{
    // The wait returns only once the GUI thread has put something other than value back (it puts
    // -1), so each progress value is shown before the worker goes on.
    record.progress.store(value, std::memory_order_release);
    record.progress.wait(value, std::memory_order_acquire);
}

void* MemoryThread(void* argument)
{
    auto& record = *static_cast<TParametry*>(argument);
    ThreadPriority::RaiseToUserMaximum();

    // Stays 0 when no process of that name is found, which later gives "? MB/s" and a NaN rate.
    std::int32_t time = 0;
    pid_t found = 0;
    if (FindProcessByName(record.processName, found)) {
        // The request always targets this process: the code address below is
        // read-only only here, and another process of that name must never be
        // written to.
        const pid_t target = ::getpid();
        const std::vector<std::uint32_t> buffer(MemoryPass::kWords, 0u);
        RequestProgress(record, 50);

        const std::uint64_t start = TickCounter::HighResolution();
        for (int pass = 0; pass < record.passes; ++pass)
            MemoryPass::Run(buffer.data(), target);
        const std::uint64_t end = TickCounter::HighResolution();

        const std::uint64_t ms = (end - start) / 1000000u;
        // Clamped so that a very long run gives the largest int32 instead of wrapping to a
        // negative time.
        time = ms > 0x7FFFFFFFu ? 0x7FFFFFFF : static_cast<std::int32_t>(ms);
    }
    // Sent in both cases, so the GUI always reaches 100 before finished is set.
    RequestProgress(record, 100);
    record.time = time;
    // The release orders the plain write of time before finished; the GUI thread's acquire load of
    // finished then sees it.
    record.finished.store(true, std::memory_order_release);
    return nullptr;
}

} // namespace

RamTest::RamTest(int passes, QString processName)
    : passes_(passes),
      processName_(processName.isEmpty() ? QString::fromLatin1(ProgramNames::kBenchmark) : std::move(processName))
{
}

void RamTest::Run(RunContext& context)
{
    context.ShowResultSlot(kSlot);
    context.SetProgress(0);

    TParametry record;
    record.passes = passes_;
    record.processName = processName_;
    if (!RunThread(record, context))
        record.time = 0; // no thread, nothing measured

    lastTime_ = record.time;
    context.ReportResult(kSlot, Score(record.time, context.OptimizerFlag()), DetailText(record.time),
                         MegabytesPerSecond(record.time));
}

bool RamTest::RunThread(TParametry& record, RunContext& context)
{
    pthread_attr_t attr;
    if (::pthread_attr_init(&attr) != 0)
        return false;
    pthread_t thread;
    // The stack size must hold the 512 KiB copy each pass makes; the thread is only created when
    // setting it succeeded.
    const bool started = ::pthread_attr_setstacksize(&attr, kStackBytes) == 0 &&
                         ::pthread_create(&thread, &attr, &MemoryThread, &record) == 0;
    ::pthread_attr_destroy(&attr);
    if (!started)
        return false;

    // A tight loop: the GUI stays live and the thread's progress requests are
    // carried out here, on the GUI thread.
    while (!record.finished.load(std::memory_order_acquire)) {
        const int progress = record.progress.load(std::memory_order_acquire);
        if (progress >= 0) {
            context.SetProgress(progress);
            // Putting -1 back and notifying wakes the worker blocked in RequestProgress.
            record.progress.store(-1, std::memory_order_release);
            record.progress.notify_one();
        }
        context.ProcessEvents();
    }
    ::pthread_join(thread, nullptr);
    return true;
}

double RamTest::MegabytesPerSecond(std::int32_t ms)
{
    // For example, 3448 ms gives 10000 / 3448 * 1000 ≈ 2900.23 MB/s, since the passes count as
    // 10,000 MB.
    return ms <= 0 ? std::numeric_limits<double>::quiet_NaN() : 10000.0 / ms * 1000.0;
}

QString RamTest::DetailText(std::int32_t ms)
{
    if (ms <= 0)
        return QStringLiteral("? MB/s");
    return NumberFormat::Rate(MegabytesPerSecond(ms)) + QStringLiteral(" MB/s");
}

std::int32_t RamTest::Score(std::int32_t ms, bool optimizer)
{
    return ScoreRules::TimeScore(ms, ScoreTable::kScoreReferences[kSlot], ScoreTable::kScoreScales[kSlot],
                                 ScoreRules::Ram, optimizer);
}
