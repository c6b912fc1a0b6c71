#pragma once

#include "hdd/AlignedBuffer.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

// Fresh pseudo-random blocks for the write test, made on a thread of their own
// a few blocks ahead of the writer, so that making them costs the measurement
// nothing and a compressing or deduplicating file system gains nothing from
// repeated data. Every run draws a new seed.
class RandomBlockSource
{
public:
    explicit RandomBlockSource(std::size_t blockBytes, int depth = 4);
    ~RandomBlockSource();
    RandomBlockSource(const RandomBlockSource&) = delete;
    RandomBlockSource& operator=(const RandomBlockSource&) = delete;

    // The next block (blockBytes, aligned for direct I/O). It stays valid and
    // unchanged until the following call.
    const std::byte* Next();

    // Fills bytes (a multiple of 8) from the generator state.
    static void Fill(std::byte* data, std::size_t bytes, std::uint64_t& state);

private:
    void Produce(std::uint64_t seed);

    std::size_t blockBytes_;
    std::vector<AlignedBuffer> ring_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::uint64_t produced_ = 0; // blocks filled
    std::uint64_t taken_ = 0;    // blocks handed out; the last one is still in use
    bool stop_ = false;
    std::thread producer_;
};
