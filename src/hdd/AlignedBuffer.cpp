/*
 * Allocates a page-aligned block with aligned_alloc, throws bad_alloc on failure and frees it
 * through the unique_ptr's deleter.
 */
#include "hdd/AlignedBuffer.h"

#include <cstdlib>
#include <new>

AlignedBuffer::AlignedBuffer(std::size_t bytes) : size_((bytes + kAlignment - 1) / kAlignment * kAlignment)
{
    // A zero request still takes one page, though Size() stays 0; 5000 bytes round up to 8192.
    void* p = std::aligned_alloc(kAlignment, size_ == 0 ? kAlignment : size_);
    if (!p)
        throw std::bad_alloc();
    data_.reset(static_cast<std::byte*>(p));
}

void AlignedBuffer::Free::operator()(std::byte* p) const
{
    std::free(p);
}
