#include "bench/memdisk/MemoryPass.h"

#include "platform/ProcessMemory.h"

// Kept out of line so that every pass has a frame of its own that holds the copy.
__attribute__((noinline)) int MemoryPass::Run(const std::uint32_t* buffer, pid_t pid)
{
    std::uint32_t copy[kWords];
    for (std::size_t i = kWords; i-- > 0;)
        copy[i] = buffer[i];

    // The copy escapes into the system call, so the compiler must make it.
    return ProcessMemory::Write(pid, copy, sizeof copy, Destination());
}

void* MemoryPass::Destination()
{
    const auto page = static_cast<std::uintptr_t>(ProcessMemory::PageSize());
    const auto code = reinterpret_cast<std::uintptr_t>(&MemoryPass::Run);
    return reinterpret_cast<void*>(code & ~(page - 1));
}
