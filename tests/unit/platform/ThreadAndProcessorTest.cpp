/*
 * Checks three thin wrappers over the system and the processor. ThreadNice must change only the
 * calling thread's nice value. ProcessMemory::Write must copy into this process's own writable
 * memory and report EFAULT for a code page. On x86, the signature from ProcessorCounters::Identify
 * is decoded here and compared with /proc/cpuinfo, and two TimeStamp readings 2 ms apart must
 * increase.
 */
#include "platform/ProcessMemory.h"
#include "platform/ProcessorCounters.h"
#include "platform/ThreadNice.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <unistd.h>

// A thread's nice value is its own: raising it (a higher number is always
// allowed) leaves the thread that asked alone.
TEST(ThreadNice, SetsAndReadsTheCallingThreadOnly)
{
    const ThreadNice main;
    const std::optional<int> before = main.Get();
    ASSERT_TRUE(before.has_value());
    std::optional<int> raised;
    bool set = false;
    std::thread([&] {
        const ThreadNice own;
        // Clamped at 19, the highest nice value on Linux, so a thread already at 19 sets that same
        // value and the test still holds.
        set = own.Set(std::min(*before + 1, 19));
        raised = own.Get();
    }).join();
    EXPECT_TRUE(set);
    EXPECT_EQ(raised, std::min(*before + 1, 19));
    EXPECT_EQ(main.Get(), before);
}

TEST(ProcessMemory, WritesWhereWritableAndRefusesCode)
{
    char target[16] = "unchanged";
    const char source[16] = "copied in";
    // Write returns 0 on success and an errno value on failure, as the EFAULT check below expects.
    EXPECT_EQ(ProcessMemory::Write(::getpid(), source, sizeof source, target), 0);
    EXPECT_STREQ(target, "copied in");

    EXPECT_EQ(ProcessMemory::PageSize(), static_cast<std::size_t>(::getpagesize()));
    // Code pages are read-only.
    const auto code = reinterpret_cast<std::uintptr_t>(&ProcessMemory::PageSize) & ~(ProcessMemory::PageSize() - 1);
    EXPECT_EQ(ProcessMemory::Write(::getpid(), source, sizeof source, reinterpret_cast<void*>(code)), EFAULT);
}

#if defined(__x86_64__) || defined(__i386__)
// The signature names the same family and model as the kernel's cpuinfo.
TEST(ProcessorCounters, SignatureMatchesTheKernelAndTheCounterRuns)
{
    const std::optional<ProcessorCounters::Signature> signature = ProcessorCounters::Identify();
    ASSERT_TRUE(signature.has_value());
    // Extended family bits are added only when the base family is 15, and the extended model
    // nibble is prefixed only for families 6 and 15. For example, eax 0x000906EA gives base 6,
    // family 6 and model (0x9 << 4) | 0xE = 158.
    const std::uint32_t base = (signature->eax >> 8) & 0xF;
    const std::uint32_t family = base == 0xF ? base + ((signature->eax >> 20) & 0xFF) : base;
    const std::uint32_t model = (base == 0x6 || base == 0xF)
                                    ? (((signature->eax >> 16) & 0xF) << 4) | ((signature->eax >> 4) & 0xF)
                                    : (signature->eax >> 4) & 0xF;
    QFile cpuinfo(QStringLiteral("/proc/cpuinfo"));
    ASSERT_TRUE(cpuinfo.open(QIODevice::ReadOnly));
    const QString text = QString::fromLatin1(cpuinfo.readAll());
    const auto field = [&](const char* name) {
        // Anchored per line, so the first processor's entry is matched. A missing field gives -1,
        // which cannot equal a decoded value.
        const QRegularExpression line(QStringLiteral("^%1\\s*: (\\d+)$").arg(QString::fromLatin1(name)),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch found = line.match(text);
        return found.hasMatch() ? found.captured(1).toInt() : -1;
    };
    EXPECT_EQ(static_cast<int>(family), field("cpu family"));
    EXPECT_EQ(static_cast<int>(model), field("model"));

    const std::optional<std::uint64_t> first = ProcessorCounters::TimeStamp();
    // The sleep gives the counter time to advance, so a strictly greater second reading shows that
    // it runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    const std::optional<std::uint64_t> second = ProcessorCounters::TimeStamp();
    ASSERT_TRUE(first && second);
    EXPECT_GT(*second, *first);
}
#endif
