#pragma once

#include <QString>

#include <set>

// The progress lines of an unattended run: "[n/N] caption" as each slot's
// test begins, N counting the slots of the chosen groups.
class AutoRunProgress
{
public:
    explicit AutoRunProgress(unsigned groups);

    int Total() const { return total_; }
    // The line for a slot that begins; empty for one already counted or unknown.
    QString Started(int slot);

private:
    unsigned groups_;
    int total_ = 0;
    std::set<int> started_;
};
