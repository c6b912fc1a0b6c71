#pragma once

#include <QString>
#include <QStringList>

class RunSummary;
class TMainFrm;

// The text --autorun prints when the run ends: the slots that reported, then
// the component scores and, after a complete run of every group, the overall
// score. The same summary as the JSON.
class AutoRunReport
{
public:
    static QStringList Lines(const RunSummary& summary);
    // The window's last run.
    static QStringList Lines(const TMainFrm& window);
};
