#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;

// A bounded set of connections to one PostgreSQL database, shared by the server's threads. A thread waits
// for a free connection at most the given time; a connection found broken is closed and a new one opened
// in its place on a later request.
class PostgresPool
{
public:
    static constexpr int kDefaultSize = 8;
    static constexpr std::chrono::milliseconds kDefaultWait{5000};

    // One connection, back to the pool when it goes.
    class Lease
    {
    public:
        Lease() = default;
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        explicit operator bool() const { return conn_ != nullptr; }
        pg_conn* get() const { return conn_; }
        // True when the connection served an earlier lease: it may have been closed by the server since.
        bool Reused() const { return reused_; }
        bool Broken() const;

    private:
        friend class PostgresPool;
        Lease(PostgresPool* pool, pg_conn* conn, bool reused) : pool_(pool), conn_(conn), reused_(reused) {}
        void Release();

        PostgresPool* pool_ = nullptr;
        pg_conn* conn_ = nullptr;
        bool reused_ = false;
    };

    PostgresPool(std::string conninfo, int size, std::chrono::milliseconds wait);
    ~PostgresPool();
    PostgresPool(const PostgresPool&) = delete;
    PostgresPool& operator=(const PostgresPool&) = delete;

    // An empty lease when no connection became free in time or a new one could not be opened.
    Lease Acquire();
    // The most connections open at once.
    int Size() const { return size_; }
    // Connections open now, leased or idle.
    int OpenCount();

private:
    void Return(pg_conn* conn);

    const std::string conninfo_;
    const int size_;
    const std::chrono::milliseconds wait_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<pg_conn*> idle_;
    int open_ = 0;
};
