#pragma once

#include <QString>

#include <atomic>
#include <cstdint>

// The record shared by the memory test and its thread.
struct TParametry {
    // What the thread is asked to do.
    int passes = 0;
    QString processName;

    // Milliseconds of the passes; written by the thread before finished.
    std::int32_t time = 0;
    // Released by the thread after time, acquired by the waiting GUI thread.
    std::atomic<bool> finished{false};
    // A progress value the thread wants shown, or -1. The thread waits until
    // the GUI thread has applied it and put -1 back.
    std::atomic<int> progress{-1};
};
