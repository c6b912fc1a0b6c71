#include "service/PostgresPool.h"

#include <libpq-fe.h>

#include <algorithm>
#include <string>
#include <utility>

PostgresPool::Lease::Lease(Lease&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), conn_(std::exchange(other.conn_, nullptr)), reused_(other.reused_)
{
}

PostgresPool::Lease& PostgresPool::Lease::operator=(Lease&& other) noexcept
{
    if (this != &other) {
        Release();
        pool_ = std::exchange(other.pool_, nullptr);
        conn_ = std::exchange(other.conn_, nullptr);
        reused_ = other.reused_;
    }
    return *this;
}

PostgresPool::Lease::~Lease()
{
    Release();
}

bool PostgresPool::Lease::Broken() const
{
    return conn_ && PQstatus(conn_) != CONNECTION_OK;
}

void PostgresPool::Lease::Release()
{
    if (pool_ && conn_)
        pool_->Return(conn_);
    pool_ = nullptr;
    conn_ = nullptr;
}

PostgresPool::PostgresPool(std::string conninfo, int size, std::chrono::milliseconds wait)
    : conninfo_(std::move(conninfo)), size_(size < 1 ? 1 : size), wait_(wait)
{
}

PostgresPool::~PostgresPool()
{
    for (pg_conn* conn : idle_)
        PQfinish(conn);
}

PostgresPool::Lease PostgresPool::Acquire()
{
    std::unique_lock lock(mutex_);
    if (!freed_.wait_for(lock, wait_, [this] { return !idle_.empty() || open_ < size_; }))
        return {};
    if (!idle_.empty()) {
        pg_conn* conn = idle_.back();
        idle_.pop_back();
        return Lease(this, conn, true);
    }
    ++open_;
    lock.unlock();
    // Connecting takes a round trip or more; the other threads go on meanwhile. A server that takes the
    // connection and never answers would hold this thread for good: connecting takes at most the wait too,
    // unless the location sets its own limit (read after ours, so it wins).
    const std::string timeout =
        std::to_string(std::max<long long>(2, std::chrono::ceil<std::chrono::seconds>(wait_).count()));
    const char* const keywords[] = {"connect_timeout", "dbname", nullptr};
    const char* const values[] = {timeout.c_str(), conninfo_.c_str(), nullptr};
    pg_conn* conn = PQconnectdbParams(keywords, values, 1);
    if (PQstatus(conn) != CONNECTION_OK) {
        PQfinish(conn);
        lock.lock();
        --open_;
        freed_.notify_one();
        return {};
    }
    // Server notices would otherwise go to standard error.
    PQsetNoticeProcessor(
        conn, [](void*, const char*) {}, nullptr);
    return Lease(this, conn, false);
}

int PostgresPool::OpenCount()
{
    std::lock_guard lock(mutex_);
    return open_;
}

void PostgresPool::Return(pg_conn* conn)
{
    // A broken connection, or one left inside a transaction by a failed step, is not handed out again.
    const bool usable = PQstatus(conn) == CONNECTION_OK && PQtransactionStatus(conn) == PQTRANS_IDLE;
    if (!usable)
        PQfinish(conn);
    std::lock_guard lock(mutex_);
    if (usable)
        idle_.push_back(conn);
    else
        --open_;
    freed_.notify_one();
}
