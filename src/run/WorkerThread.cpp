#include "run/WorkerThread.h"

#include "run/WorkerHandles.h"

#include <pthread.h>

WorkerThread::WorkerThread(Routine routine, int tag) : routine_(std::move(routine)), tag_(tag) {}

WorkerThread::~WorkerThread()
{
    if (!thread_.joinable())
        return;
    if (IsActive())
        thread_.detach();
    else
        thread_.join();
}

void WorkerThread::Start()
{
    state_->active.store(true, std::memory_order_release);
    thread_ = std::thread([routine = routine_, tag = tag_, state = state_] {
        const auto handle = static_cast<std::uintptr_t>(pthread_self());
        WorkerHandles::RegisterWorker(handle);
        try {
            routine(tag);
            WorkerHandles::UnregisterWorker(handle);
        } catch (...) {
            // A failing worker ends at once and stays registered until the
            // next StopAllWorkers; the batch counts it as finished.
        }
        state->active.store(false, std::memory_order_release);
    });
}
