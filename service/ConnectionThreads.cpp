#include "service/ConnectionThreads.h"

#include <thread>

void ConnectionThreads::enqueue(std::function<void()> fn)
{
    {
        std::lock_guard lock(mutex_);
        ++running_;
    }
    std::thread([this, fn = std::move(fn)] {
        fn();
        std::lock_guard lock(mutex_);
        --running_;
        ended_.notify_all();
    }).detach();
}

void ConnectionThreads::shutdown()
{
    std::unique_lock lock(mutex_);
    ended_.wait(lock, [this] { return running_ == 0; });
}
