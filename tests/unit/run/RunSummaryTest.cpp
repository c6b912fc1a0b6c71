/*
 * Checks RunSummary::Make. From a run's slot reports, the chosen group mask, a ScoreTable and a
 * completeness flag, it builds three things: the slots that reported, in page order; one component
 * score per group that reported; and an overall score. Reports builds the reports and the table
 * together, so each slot's result and its table entry always agree. Four cases cover a complete
 * run, a full run stopped at its end, a run of two groups, and a run cut short by a failure.
 */
#include "run/RunSummary.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace
{

// A run's reports as the sequencer keeps them: the slot's entry of Scores
// holds the score (0 for a failed test).
struct Reports {
    std::vector<RunSequencer::SlotResult> results;
    ScoreTable table;

    void Add(int slot, std::int32_t score, bool failed = false)
    {
        // Results are appended in call order, so feeding slots out of order, as the cut run does,
        // tests that Make sorts them.
        results.push_back(
            {slot, failed ? 0 : score, QStringLiteral("x"), std::numeric_limits<double>::quiet_NaN(), failed});
        table.Scores[slot] = failed ? 0 : score;
    }
};

// Reduces the summary to plain numbers, so that EXPECT_EQ compares and prints whole sequences.
std::vector<int> SlotsOf(const RunSummary& summary)
{
    std::vector<int> numbers;
    for (const RunSummary::Slot& s : summary.results)
        numbers.push_back(s.result.slot);
    return numbers;
}

std::vector<std::pair<int, std::int32_t>> ComponentsOf(const RunSummary& summary)
{
    std::vector<std::pair<int, std::int32_t>> components;
    for (const RunSummary::Component& c : summary.components)
        components.emplace_back(c.group, c.score);
    return components;
}

} // namespace

TEST(RunSummary, ComponentsOfTheGroupsThatReportedAndTheOverallOnlyForACompleteFullRun)
{
    // Every slot scores 1000 + 10 × its number; the seek entry 25 scores 6000.
    Reports all;
    for (const ResultSlots::SlotInfo& info : ResultSlots::All())
        all.Add(info.number, info.number == ResultSlots::kSeek ? 6000 : 1000 + 10 * info.number);
    // The CPU stage was cut short by an error: its component was never
    // computed, and slot 4 failed.
    Reports cut;
    // Added as 3, 0, 1, 2 but expected back as 0 to 4 in page order.
    for (int slot : {3, 0, 1, 2})
        cut.Add(slot, 9000 + slot);
    cut.Add(4, 0, true);

    struct Case {
        const char* what;
        const Reports& reports;
        unsigned groups;
        bool complete;
        std::vector<int> reported; // in page order
        std::vector<std::pair<int, std::int32_t>> components;
        std::optional<std::int32_t> overall;
    };
    // Slot 13 is absent and the seek entry 25 sits between 15 and 16.
    const std::vector<int> pageOrder = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 14, 15, 25, 16, 17, 18, 19, 20};
    // CPU (1000 + ... + 1110) / 12 = 1055; RAM 1120; disk (2 × 1140 + 2 × 1150 + 6000) / 5 = 2116;
    // 2D 1165; 3D 1190; overall (1055 + 1120 + 2116 + 1165 + 1190) / 5 = 1329.
    const std::vector<std::pair<int, std::int32_t>> five = {{1, 1055}, {2, 1120}, {3, 2116}, {4, 1165}, {5, 1190}};
    // Only the complete full run gets an overall score. Stopping at the end keeps all five
    // components but drops the overall score, and a mask of 0x2 | 0x10 reports only groups 2 and
    // 5. In the cut run, the CPU component still divides by 12, so slots never reached count as 0:
    // 36006 / 12 = 3000.
    const Case cases[] = {
        {"complete", all, RunSequencer::kAllGroups, true, pageOrder, five, 1329},
        {"stopped at the end", all, RunSequencer::kAllGroups, false, pageOrder, five, std::nullopt},
        {"only RAM and 3D", all, 0x2 | 0x10, true, pageOrder, {{2, 1120}, {5, 1190}}, std::nullopt},
        {"cut short in the CPU stage",
         cut,
         RunSequencer::kAllGroups,
         false,
         {0, 1, 2, 3, 4},
         {{1, (9000 + 9001 + 9002 + 9003) / 12}},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RunSummary summary = RunSummary::Make(c.reports.results, c.groups, c.reports.table, c.complete);
        EXPECT_EQ(SlotsOf(summary), c.reported);
        EXPECT_EQ(ComponentsOf(summary), c.components);
        EXPECT_EQ(summary.overall, c.overall);
        EXPECT_EQ(summary.complete, c.complete);
    }
    const RunSummary failed = RunSummary::Make(cut.results, RunSequencer::kAllGroups, cut.table, false);
    // Index 4 holds slot 4 because the page order begins 0 to 4. Its caption comes from the slot's
    // info, not from the result.
    EXPECT_TRUE(failed.results[4].result.failed);
    EXPECT_EQ(failed.results[4].info->caption, std::string("Dekompresowanie danych graficznych"));
}
