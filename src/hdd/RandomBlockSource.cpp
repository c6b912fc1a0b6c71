#include "hdd/RandomBlockSource.h"

#include <cstring>
#include <random>

RandomBlockSource::RandomBlockSource(std::size_t blockBytes, int depth) : blockBytes_(blockBytes)
{
    ring_.reserve(static_cast<std::size_t>(depth < 2 ? 2 : depth));
    for (std::size_t i = 0; i < ring_.capacity(); ++i)
        ring_.emplace_back(blockBytes);
    std::random_device device;
    const std::uint64_t seed = (std::uint64_t{device()} << 32) ^ device();
    producer_ = std::thread(&RandomBlockSource::Produce, this, seed);
}

RandomBlockSource::~RandomBlockSource()
{
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    producer_.join();
}

void RandomBlockSource::Fill(std::byte* data, std::size_t bytes, std::uint64_t& state)
{
    // wyrand: one multiply per 8 bytes, good enough that no compressor finds
    // structure, fast enough to stay well ahead of any disk.
    for (std::size_t i = 0; i + 8 <= bytes; i += 8) {
        state += 0xA0761D6478BD642Full;
        const unsigned __int128 product = static_cast<unsigned __int128>(state) * (state ^ 0xE7037ED1A0B428DBull);
        const std::uint64_t word = static_cast<std::uint64_t>(product >> 64) ^ static_cast<std::uint64_t>(product);
        std::memcpy(data + i, &word, 8);
    }
}

void RandomBlockSource::Produce(std::uint64_t seed)
{
    std::uint64_t state = seed;
    const std::uint64_t depth = ring_.size();
    for (;;) {
        std::uint64_t index = 0;
        {
            std::unique_lock lock(mutex_);
            // The block in use by the consumer (taken_ - 1) must not be refilled.
            changed_.wait(lock, [&] { return stop_ || produced_ - (taken_ == 0 ? 0 : taken_ - 1) < depth; });
            if (stop_)
                return;
            index = produced_ % depth;
        }
        Fill(ring_[index].Data(), blockBytes_, state);
        {
            std::lock_guard lock(mutex_);
            ++produced_;
        }
        changed_.notify_all();
    }
}

const std::byte* RandomBlockSource::Next()
{
    std::unique_lock lock(mutex_);
    // Taking a new block releases the previous one to the producer.
    changed_.wait(lock, [&] { return produced_ > taken_; });
    const std::byte* block = ring_[taken_ % ring_.size()].Data();
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    return block;
}
