#pragma once

#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <mutex>

// Runs each connection the server takes on its own thread, so that a slow
// client holds up nobody else. The gate in front bounds how many there are.
class ConnectionThreads : public httplib::TaskQueue
{
public:
    void enqueue(std::function<void()> fn) override;
    // Waits for every connection's thread to end.
    void shutdown() override;

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    int running_ = 0;
};
