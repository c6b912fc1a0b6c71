#pragma once

#include "run/ResultSlots.h"
#include "run/RunSequencer.h"
#include "run/ScoreTable.h"

#include <cstdint>
#include <optional>
#include <vector>

// What a run reports when it ends, the one source of its unattended text
// lines and of its JSON, so the two never disagree.
class RunSummary
{
public:
    struct Slot {
        const ResultSlots::SlotInfo* info;
        RunSequencer::SlotResult result;
    };
    struct Component {
        int group; // 1..5 of ResultSlots
        std::int32_t score;
    };

    // The slots that reported (a score or a failure), in page order; the
    // components of the chosen groups that reported at least one slot,
    // computed from the slots (a stage ended by an error never computed its
    // own); the overall score only after a complete run of every group.
    static RunSummary Make(const std::vector<RunSequencer::SlotResult>& results, unsigned groups,
                           const ScoreTable& table, bool complete);
    static RunSummary Of(const RunSequencer& sequencer, bool complete);

    std::vector<Slot> results; // page order
    std::vector<Component> components;
    std::optional<std::int32_t> overall;
    bool complete = false;
};
