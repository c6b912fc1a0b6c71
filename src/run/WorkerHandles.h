#pragma once

#include <array>
#include <cstdint>
#include <memory>

class WorkerThread;

// The process-wide table of running worker threads (1001 entries, 0 = free)
// and the eight workers of the CPU test that runs.
//
// Linux cannot kill a single thread safely, so StopAllWorkers clears the table
// and releases the workers: ended ones are joined, one still running is let go
// and dies with the process at exit.
class WorkerHandles
{
public:
    static constexpr int kEntries = 1001;
    static constexpr int kWorkers = 8;

    // Claims the first free entry (compare-and-exchange); false when all are taken.
    static bool RegisterWorker(std::uintptr_t handle);
    // Frees the first entry holding handle, if any.
    static void UnregisterWorker(std::uintptr_t handle);
    static void StopAllWorkers();
    static int RegisteredCount();

    static std::array<std::unique_ptr<WorkerThread>, kWorkers>& Workers();
};
