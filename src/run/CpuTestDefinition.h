#pragma once

#include <QString>

#include <functional>

class RunContext;

// One CPU test as the timed worker batch runs it: eight workers of one routine.
struct CpuTestDefinition
{
    int slot = 0;
    // The worker routine; tag is the worker's number 0..7 for the tests that
    // use numbered data files, else 0. A worker fails by throwing (RunError
    // carries the reason).
    std::function<void(int tag)> work;
    bool numberedWorkers = false;
    // Whether the progress bar goes back to 0 after the workers.
    bool resetProgress = false;
    // Main-thread steps around the batch (before the workers start; after the
    // timing, outside the measured span). They may throw RunError.
    std::function<void(RunContext&)> before;
    std::function<void(RunContext&)> after;
    // Main-thread look at what the workers produced, after the after-step:
    // an empty text when the files are all there with their sizes, else why
    // not. A test whose check fails has no score.
    std::function<QString()> check;
};
