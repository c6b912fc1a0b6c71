/*
 * Builds a RunSummary from a run's results, chosen groups and score table, without changing any of
 * them.
 */
#include "run/RunSummary.h"

RunSummary RunSummary::Make(const std::vector<RunSequencer::SlotResult>& results, unsigned groups,
                            const ScoreTable& table, bool complete)
{
    RunSummary summary;
    summary.complete = complete;
    bool reported[5] = {};
    for (const ResultSlots::SlotInfo& info : ResultSlots::All()) {
        // Slots come out in the table's page order whatever the report order. The break keeps only
        // the first report for a slot.
        for (const RunSequencer::SlotResult& result : results) {
            if (result.slot != info.number)
                continue;
            summary.results.push_back({&info, result});
            reported[info.group - 1] = true;
            break;
        }
    }
    // A copy is recomputed, so a stage ended by an error still gets components from its slots,
    // while the caller's table stays untouched.
    ScoreTable scores = table;
    scores.ComputeCpu();
    scores.ComputeRam();
    scores.ComputeDisk();
    scores.Compute2d();
    const std::array<std::int32_t, 5> components = scores.Components();
    for (int group = 1; group <= 5; ++group)
        if (reported[group - 1] && (groups >> (group - 1) & 1u) != 0)
            summary.components.push_back({group, components[group - 1]});
    // A stopped run, or one that skipped any group, gets no overall score.
    if (complete && groups == RunSequencer::kAllGroups)
        summary.overall = scores.Overall();
    return summary;
}

RunSummary RunSummary::Of(const RunSequencer& sequencer, bool complete)
{
    return Make(sequencer.Results(), sequencer.Groups(), sequencer.Table(), complete);
}
