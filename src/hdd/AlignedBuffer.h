#pragma once

#include <cstddef>
#include <memory>

// A heap block aligned for direct I/O (page alignment satisfies every device's
// logical block size).
class AlignedBuffer
{
public:
    static constexpr std::size_t kAlignment = 4096;

    // bytes is rounded up to a multiple of the alignment.
    explicit AlignedBuffer(std::size_t bytes);

    std::byte* Data() const { return data_.get(); }
    std::size_t Size() const { return size_; }

private:
    struct Free {
        void operator()(std::byte* p) const;
    };
    std::size_t size_;
    std::unique_ptr<std::byte, Free> data_;
};
