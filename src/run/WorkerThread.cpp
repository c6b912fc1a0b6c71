#include "run/WorkerThread.h"

#include "run/RunError.h"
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

QString WorkerThread::Failure() const
{
    return IsActive() ? QString() : state_->failure;
}

void WorkerThread::Start()
{
    state_->active.store(true, std::memory_order_release);
    thread_ = std::thread([routine = routine_, tag = tag_, state = state_] {
        const auto handle = static_cast<std::uintptr_t>(pthread_self());
        WorkerHandles::RegisterWorker(handle);
        // A failing worker ends at once and stays registered until the next
        // StopAllWorkers; the batch counts it as finished and its test as
        // failed, for the reason given here (never empty).
        const QString unknown = QStringLiteral("Wątek testu zakończył się błędem.");
        QString failure;
        try {
            routine(tag);
            WorkerHandles::UnregisterWorker(handle);
        } catch (const RunError& error) {
            failure = error.Detail().isEmpty() ? unknown : error.Detail();
        } catch (const std::exception& error) {
            failure = QStringLiteral("Wątek testu zakończył się błędem: %1.").arg(QString::fromLocal8Bit(error.what()));
        } catch (...) {
            failure = unknown;
        }
        state->failure = failure;
        state->active.store(false, std::memory_order_release);
    });
}
