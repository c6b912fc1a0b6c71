#include "run/WorkerBatch.h"

#include "common/TickCounter.h"
#include "run/CpuTestDefinition.h"
#include "run/RunContext.h"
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
    WorkerHandles::StopAllWorkers();

    auto& workers = WorkerHandles::Workers();
    const std::uint32_t start = TickCounter::Milliseconds();
    for (int i = 0; i < WorkerHandles::kWorkers; ++i) {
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
        context.SetProgress(10 * finished);
    }
    const std::uint32_t elapsed = TickCounter::Elapsed(start, TickCounter::Milliseconds());

    if (test.resetProgress)
        context.SetProgress(0);
    if (test.after)
        test.after(context);

    const std::int32_t measured = static_cast<std::int32_t>(elapsed);
    const std::int32_t score = ScoreRules::TimeScore(measured, ScoreTable::ScoreReferences[test.slot],
                                                     ScoreTable::ScoreScales[test.slot], ScoreRules::Cpu,
                                                     context.OptimizerFlag());
    context.ReportResult(test.slot, score, QString::number(elapsed) + QStringLiteral(" ms"), elapsed);
    return elapsed;
}
