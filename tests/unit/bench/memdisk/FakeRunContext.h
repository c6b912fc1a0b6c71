/*
 * Implements RunContext by appending every call to public fields that tests read afterwards.
 * RequestStop sets the same flag StopRequested returns, so a unit sees its own stop request.
 * ReportResult also writes the score into table.Scores, so a test can compute group results from
 * the table. ShowMessage runs onMessage after recording, letting a test react to a message.
 */
#pragma once

#include "run/RunContext.h"
#include "run/ScoreTable.h"

#include <QString>

#include <functional>
#include <thread>
#include <vector>

// Records what a test unit shows of a run, in place of the main window.
class FakeRunContext : public RunContext
{
public:
    struct Report {
        int slot;
        std::int32_t score;
        QString detail;
    };

    bool stop = false;
    bool optimizer = false;
    ScoreTable table;
    std::vector<int> shown;
    std::vector<Report> reports;
    std::vector<int> progress;
    std::vector<QString> messages;
    long long events = 0;
    // Threads the GUI-side calls came from (they must all be the test's own).
    std::vector<std::thread::id> callers;
    std::function<void()> onMessage;

    bool StopRequested() const override { return stop; }
    void RequestStop() override { stop = true; }
    bool OptimizerFlag() const override { return optimizer; }
    void ShowResultSlot(int slot) override
    {
        callers.push_back(std::this_thread::get_id());
        shown.push_back(slot);
    }
    void ReportResult(int slot, std::int32_t score, const QString& detail) override
    {
        callers.push_back(std::this_thread::get_id());
        // A repeated slot overwrites its table entry but adds a second report.
        table.Scores[slot] = score;
        reports.push_back({slot, score, detail});
    }
    void SetProgress(int value) override
    {
        callers.push_back(std::this_thread::get_id());
        progress.push_back(value);
    }
    void ProcessEvents() override { ++events; }
    void ShowMessage(const QString& text) override
    {
        messages.push_back(text);
        if (onMessage)
            onMessage();
    }

    // Returns the earliest report for the slot, or nullptr if there is none; the pointer becomes
    // invalid once reports grows.
    const Report* Find(int slot) const
    {
        for (const Report& r : reports)
            if (r.slot == slot)
                return &r;
        return nullptr;
    }
};
