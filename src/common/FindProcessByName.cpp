/*
 * Takes the pid of ProcessTable::Find's first entry for the name; when nothing is found, pid is
 * left unchanged.
 */
#include "common/FindProcessByName.h"

#include "platform/ProcessTable.h"

bool FindProcessByName(const QString& name, pid_t& pid)
{
    const std::vector<ProcessTable::Entry> found = ProcessTable::Find(name);
    if (found.empty())
        return false;
    pid = found.front().pid;
    return true;
}
