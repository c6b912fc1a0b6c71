/*
 * Runs one CPU test as a timed batch on the GUI thread. It shows the slot, runs the optional
 * before-step, clears the handle table and starts fresh workers of the test's routine. It then
 * loops over ProcessEvents until every worker has ended, updating progress as it goes. A failure
 * from a worker, the after-step or the check is written into the slot and thrown as RunError.
 * Otherwise the elapsed milliseconds become a score through ScoreRules::TimeScore, using the
 * slot's reference and scale entries.
 */
#include "run/WorkerBatch.h"

#include "common/TickCounter.h"
#include "run/CpuTestDefinition.h"
#include "run/ResultSlots.h"
#include "run/RunContext.h"
#include "run/RunError.h"
#include "run/ScoreRules.h"
#include "run/ScoreTable.h"
#include "run/WorkerHandles.h"
#include "run/WorkerThread.h"

#include <QString>

std::uint32_t WorkerBatch::Run(const CpuTestDefinition& test, RunContext& context)
{
    context.ShowResultSlot(test.slot);
    if (test.before)
        test.before(context);
    // This clears every registered handle and releases the previous test's workers before the new
    // ones take their places in Workers().
    WorkerHandles::StopAllWorkers();

    auto& workers = WorkerHandles::Workers();
    // The clock starts before the workers are created, so thread creation and start-up count in
    // the measured time.
    const std::uint32_t start = TickCounter::Milliseconds();
    for (int i = 0; i < WorkerHandles::kWorkers; ++i) {
        // With numberedWorkers, each worker gets its index (0..7) as its tag; otherwise every
        // worker gets 0.
        workers[i] = std::make_unique<WorkerThread>(test.work, test.numberedWorkers ? i : 0);
        workers[i]->Start();
    }
    // No sleep here: the GUI thread keeps serving events and line hand-overs
    // until the last worker has ended.
    int finished = 0;
    while (finished < WorkerHandles::kWorkers) {
        context.ProcessEvents();
        finished = 0;
        for (const auto& worker : workers)
            if (!worker->IsActive())
                ++finished;
        // Progress rises by 10 for each ended worker, so it reaches 80 once all eight have ended.
        context.SetProgress(10 * finished);
    }
    const std::uint32_t elapsed = TickCounter::Elapsed(start, TickCounter::Milliseconds());

    if (test.resetProgress)
        context.SetProgress(0);

    // A time is a score only for work that was done: a failed worker, a
    // failed after-step or missing products fail the test instead.
    QString failure;
    // The first worker that reports a failure wins; the later ones are not read.
    for (const auto& worker : workers) {
        failure = worker->Failure();
        if (!failure.isEmpty())
            break;
    }
    // The after-step runs only when every worker succeeded. Its RunError is recorded in the slot
    // and then rethrown unchanged.
    if (failure.isEmpty() && test.after) {
        try {
            test.after(context);
        } catch (const RunError& error) {
            context.ReportFailure(test.slot, error.Detail());
            throw;
        }
    }
    if (failure.isEmpty() && test.check)
        failure = test.check();
    if (!failure.isEmpty()) {
        context.ReportFailure(test.slot, failure);
        const ResultSlots::SlotInfo* info = ResultSlots::Find(test.slot);
        // The message uses the slot's caption, or the bare slot number when ResultSlots has no
        // entry for it.
        throw RunError(QStringLiteral("Test \"%1\" nie powiódł się. %2")
                           .arg(info ? QString::fromUtf8(info->caption) : QString::number(test.slot), failure),
                       failure);
    }

    const std::int32_t measured = static_cast<std::int32_t>(elapsed);
    const std::int32_t score =
        ScoreRules::TimeScore(measured, ScoreTable::kScoreReferences[test.slot], ScoreTable::kScoreScales[test.slot],
                              ScoreRules::Cpu, context.OptimizerFlag());
    context.ReportResult(test.slot, score, QString::number(elapsed) + QStringLiteral(" ms"), elapsed);
    return elapsed;
}
