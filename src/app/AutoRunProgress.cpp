/*
 * Counts the slots whose group bit is set in groups, where group n is bit n - 1; for example,
 * 0b101 selects groups 1 and 3. Then it numbers each slot of those groups the first time it
 * starts.
 */
#include "app/AutoRunProgress.h"

#include "run/ResultSlots.h"

AutoRunProgress::AutoRunProgress(unsigned groups) : groups_(groups)
{
    for (const ResultSlots::SlotInfo& slot : ResultSlots::All())
        if ((groups_ >> (slot.group - 1) & 1u) != 0)
            ++total_;
}

QString AutoRunProgress::Started(int slot)
{
    const ResultSlots::SlotInfo* info = ResultSlots::Find(slot);
    if (info == nullptr || (groups_ >> (info->group - 1) & 1u) == 0 || !started_.insert(slot).second)
        return {};
    return QStringLiteral("[%1/%2] %3").arg(started_.size()).arg(total_).arg(QString::fromUtf8(info->caption));
}
