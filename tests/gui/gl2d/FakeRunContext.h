#pragma once

#include "run/RunContext.h"

#include <QString>

#include <functional>
#include <vector>

// The main window as a 2D test sees it, recording what the test reports.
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
    int stopRequests = 0;
    int processEventsCalls = 0;
    std::vector<Report> reports;
    // Runs after the pending events of each ProcessEvents call, with the call's number (from 1).
    std::function<void(int)> onProcessEvents;

    bool StopRequested() const override { return stop; }
    void RequestStop() override;
    bool OptimizerFlag() const override { return optimizer; }
    void ShowResultSlot(int) override {}
    void ReportResult(int slot, std::int32_t score, const QString& detail) override;
    void SetProgress(int) override {}
    void ProcessEvents() override;
    void ShowMessage(const QString&) override {}
};
