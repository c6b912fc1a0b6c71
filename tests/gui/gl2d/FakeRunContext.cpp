/*
 * Records stop requests and reported results, and runs a test hook on each event pump.
 */
#include "FakeRunContext.h"

#include <QCoreApplication>

void FakeRunContext::RequestStop()
{
    stop = true;
    ++stopRequests;
}

void FakeRunContext::ReportResult(int slot, std::int32_t score, const QString& detail)
{
    reports.push_back({slot, score, detail});
}

void FakeRunContext::ProcessEvents()
{
    QCoreApplication::processEvents();
    // Counted first, so the hook's first call gets 1.
    ++processEventsCalls;
    if (onProcessEvents)
        onProcessEvents(processEventsCalls);
}
