#pragma once

#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// One pass of the memory test: the 512 KiB work buffer is copied onto the
// calling thread's stack, then the kernel is asked to write that copy over our
// own code. Code pages are mapped read-only, so process_vm_writev refuses with
// EFAULT at the first page and writes nothing; the request is part of what the
// test measures, like the refused cross-process write it stands for.
class MemoryPass
{
public:
    static constexpr std::size_t kBytes = 524288;
    static constexpr std::size_t kWords = kBytes / sizeof(std::uint32_t);

    // Copies buffer (kWords words) onto the stack, last word first, and makes
    // the write request into process pid. Returns the request's errno, or 0
    // when it was (wrongly) accepted. The stack needs kBytes plus a few frames.
    static int Run(const std::uint32_t* buffer, pid_t pid);

    // Start of the read-only code page the request targets.
    static void* Destination();
};
