/*
 * Keeps a lock-free table of running worker thread handles, where each entry is an atomic word and
 * 0 marks a free entry. Registering claims the first zero entry with compare-and-exchange, and
 * unregistering zeroes the first entry that matches. StopAllWorkers zeroes every entry, then
 * resets the eight worker objects. A worker that ends after that finds no entry and changes
 * nothing.
 */
#include "run/WorkerHandles.h"

#include "run/WorkerThread.h"

#include <atomic>

namespace {
std::array<std::atomic<std::uintptr_t>, WorkerHandles::kEntries> g_handles{};
} // namespace

bool WorkerHandles::RegisterWorker(std::uintptr_t handle)
{
    // Zero is the free marker, so it can never be stored as a handle.
    if (handle == 0)
        return false;
    for (auto& entry : g_handles) {
        std::uintptr_t expected = 0;
        // expected is reset to 0 on each pass, because a failed compare-and-exchange overwrites it
        // with the entry's current value.
        if (entry.compare_exchange_strong(expected, handle, std::memory_order_acq_rel))
            return true;
    }
    return false;
}

void WorkerHandles::UnregisterWorker(std::uintptr_t handle)
{
    if (handle == 0)
        return;
    for (auto& entry : g_handles) {
        // expected is reset to handle on each pass for the same reason: a failed exchange
        // overwrites it.
        std::uintptr_t expected = handle;
        if (entry.compare_exchange_strong(expected, 0, std::memory_order_acq_rel))
            return;
    }
}

void WorkerHandles::StopAllWorkers()
{
    for (auto& entry : g_handles)
        entry.store(0, std::memory_order_release);
    for (auto& worker : Workers())
        worker.reset();
}

int WorkerHandles::RegisteredCount()
{
    int count = 0;
    for (const auto& entry : g_handles)
        if (entry.load(std::memory_order_acquire) != 0)
            ++count;
    return count;
}

std::array<std::unique_ptr<WorkerThread>, WorkerHandles::kWorkers>& WorkerHandles::Workers()
{
    // This function-local static is created on the first call and shared by every caller.
    static std::array<std::unique_ptr<WorkerThread>, kWorkers> workers;
    return workers;
}
