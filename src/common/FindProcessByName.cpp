#include "common/FindProcessByName.h"

#include "platform/ProcessTable.h"

bool FindProcessByName(const QString& name, pid_t& pid)
{
    for (const ProcessTable::Entry& entry : ProcessTable::Snapshot()) {
        if (ProcessTable::Matches(entry, name)) {
            pid = entry.pid;
            return true;
        }
    }
    return false;
}
