#pragma once

#include <QString>
#include <QStringList>

class TMainFrm;

// The text --autorun prints when the run ends: the finished slots, then the
// component and overall scores.
class AutoRunReport
{
public:
    static QStringList Lines(const TMainFrm& window);
};
