#pragma once

#include <QString>

#include <sys/types.h>

// Finds this user's first running process (lowest id) whose executable is the
// file name stands for: the program folder's file of that name, or the file at
// a whole path (see ProcessTable::Executable), also when that file has been
// replaced since the process started. On a match sets pid and returns true;
// otherwise returns false and leaves pid untouched.
bool FindProcessByName(const QString& name, pid_t& pid);
