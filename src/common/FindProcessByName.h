#pragma once

#include <QString>

#include <sys/types.h>

// Finds the first running process whose executable file name, or whole
// executable path, equals name without regard to case. On a match sets pid and
// returns true; otherwise returns false and leaves pid untouched.
bool FindProcessByName(const QString& name, pid_t& pid);
