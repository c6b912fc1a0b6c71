#pragma once

#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

// One worker of a CPU test: runs its routine once on its own thread and tells
// whether it is still active. Created fresh for every test, never reused.
class WorkerThread
{
public:
    using Routine = std::function<void(int tag)>;

    WorkerThread(Routine routine, int tag);
    // Joins a worker that has ended; one still running is let go and ends
    // with its routine (or with the process).
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    void Start();
    bool IsActive() const { return state_->active.load(std::memory_order_acquire); }
    // Why the routine ended with an error; empty when it did not (or is
    // still running). Read once the worker is no longer active.
    QString Failure() const;

private:
    struct State
    {
        std::atomic<bool> active{false};
        // Written by the worker before active goes false, read after.
        QString failure;
    };

    Routine routine_;
    int tag_;
    // Shared with the thread so that a released worker never touches freed memory.
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::thread thread_;
};
