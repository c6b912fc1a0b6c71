#pragma once

#include "run/LineBuffer.h"
#include "run/RunContext.h"
#include "run/ScoreTable.h"

#include <QCoreApplication>
#include <QString>

#include <functional>
#include <thread>
#include <utility>
#include <vector>

// The main window as a test unit sees it during a run: records what the unit
// shows and reports, and handles events like the window's wait loops do.
class RecordingRunContext : public RunContext
{
public:
    struct Report {
        int slot;
        std::int32_t score;
        QString detail;
        double value = 0;
    };

    bool stop = false;
    bool optimizer = false;
    int stopRequests = 0;
    int events = 0; // ProcessEvents calls
    ScoreTable table;
    std::vector<int> shown;
    std::vector<Report> reports;
    std::vector<std::pair<int, QString>> failures; // slot, reason
    std::vector<int> progress;
    std::vector<QString> messages;
    // Threads the GUI-side calls came from (they must all be the test's own).
    std::vector<std::thread::id> callers;
    // Runs after the pending events of each ProcessEvents call, with the call's number (from 1).
    std::function<void(int)> onProcessEvents;
    std::function<void()> onMessage;
    // A line buffer whose hand-overs ProcessEvents serves, as the window does.
    LineBuffer* memo = nullptr;

    bool StopRequested() const override { return stop; }
    void RequestStop() override
    {
        stop = true;
        ++stopRequests;
    }
    bool OptimizerFlag() const override { return optimizer; }
    void ShowResultSlot(int slot) override
    {
        callers.push_back(std::this_thread::get_id());
        shown.push_back(slot);
    }
    void ReportResult(int slot, std::int32_t score, const QString& detail, double value) override
    {
        callers.push_back(std::this_thread::get_id());
        if (slot >= 0 && slot < ScoreTable::kScoreCount)
            table.Scores[slot] = score;
        reports.push_back({slot, score, detail, value});
    }
    void ReportFailure(int slot, const QString& reason) override
    {
        callers.push_back(std::this_thread::get_id());
        failures.push_back({slot, reason});
    }
    void SetProgress(int value) override
    {
        callers.push_back(std::this_thread::get_id());
        progress.push_back(value);
    }
    void ProcessEvents() override
    {
        QCoreApplication::processEvents();
        if (memo)
            memo->ServePending();
        ++events;
        if (onProcessEvents)
            onProcessEvents(events);
    }
    void ShowMessage(const QString& text) override
    {
        messages.push_back(text);
        if (onMessage)
            onMessage();
    }

    const Report* Find(int slot) const
    {
        for (const Report& r : reports)
            if (r.slot == slot)
                return &r;
        return nullptr;
    }
};
