#include "support/RecordingRunContext.h"

#include "bench/memdisk/MemoryPass.h"
#include "bench/memdisk/RamTest.h"
#include "bench/memdisk/ThreadPriority.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{

// End of the mapping that holds address, from /proc/self/maps.
std::uintptr_t MappingEnd(const void* address)
{
    const auto a = reinterpret_cast<std::uintptr_t>(address);
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return a;
    // /proc files have no size: read to the end rather than asking atEnd().
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const QList<QByteArray> range = line.split(' ').value(0).split('-');
        if (range.size() != 2)
            continue;
        const std::uintptr_t start = range[0].toULongLong(nullptr, 16);
        const std::uintptr_t end = range[1].toULongLong(nullptr, 16);
        if (a >= start && a < end)
            return end;
    }
    return a;
}

// The code bytes the pass's write request aims at: 512 KiB, or up to the end
// of the code mapping (what lies beyond is other memory that may change).
std::vector<unsigned char> CodeBytes()
{
    const auto start = reinterpret_cast<std::uintptr_t>(MemoryPass::Destination());
    std::vector<unsigned char> bytes(
        std::min<std::uintptr_t>(MemoryPass::kBytes, MappingEnd(MemoryPass::Destination()) - start));
    iovec local{bytes.data(), bytes.size()};
    iovec remote{MemoryPass::Destination(), bytes.size()};
    const ssize_t n = ::process_vm_readv(::getpid(), &local, 1, &remote, 1, 0);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

QString OwnProgramName()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath().section(u'/', -1);
}

class LocaleGuard
{
public:
    explicit LocaleGuard(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

} // namespace

TEST(RamTest, DetailAndScoreOfMeasuredTimes)
{
    LocaleGuard c(QLocale::c());
    struct Case {
        std::int32_t ms;
        const char* detail;
        std::int32_t score; // 0: the small random score of a time that scores nothing
    };
    const Case cases[] = {
        {3448, "2900.23 MB/s", 5000},
        {10000, "1000.00 MB/s", 1724},
        {0, "? MB/s", 0},
        {20000000, ".50 MB/s", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ms);
        EXPECT_EQ(RamTest::DetailText(c.ms), QString::fromLatin1(c.detail));
        const std::int32_t score = RamTest::Score(c.ms, false);
        if (c.score > 0) {
            EXPECT_EQ(score, c.score);
        } else {
            EXPECT_GE(score, 1);
            EXPECT_LE(score, 4);
        }
    }
    LocaleGuard polish(QLocale(QLocale::Polish, QLocale::Poland));
    EXPECT_EQ(RamTest::DetailText(3448), QStringLiteral("2900,23 MB/s"));
}

TEST(RamTest, AnotherProgramNameFinishesWithoutAFigure)
{
    LocaleGuard c(QLocale::c());
    RecordingRunContext context;
    RamTest test(RamTest::kPasses, QStringLiteral("kestrova-no-such-program"));
    test.Run(context);

    EXPECT_EQ(context.shown, std::vector<int>{12});
    EXPECT_EQ(context.progress, (std::vector<int>{0, 100})); // no passes, no 50
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 12);
    EXPECT_EQ(context.reports[0].detail, QStringLiteral("? MB/s"));
    EXPECT_GE(context.reports[0].score, 1);
    EXPECT_LE(context.reports[0].score, 4);
    EXPECT_EQ(test.LastTime(), 0);
}

TEST(RamTest, PassesRunOnTheirOwnThreadAndLeaveTheCodeAlone)
{
    LocaleGuard c(QLocale::c());
    const std::vector<unsigned char> before = CodeBytes();
    ASSERT_GE(before.size(), 4096u);

    RecordingRunContext context;
    RamTest test(600, OwnProgramName());
    test.Run(context);

    // Progress 50 and 100 were applied by this thread while it kept handling events.
    EXPECT_EQ(context.progress, (std::vector<int>{0, 50, 100}));
    EXPECT_GT(context.events, 0);
    for (std::thread::id caller : context.callers)
        EXPECT_EQ(caller, std::this_thread::get_id());

    const std::int32_t ms = test.LastTime();
    ASSERT_GT(ms, 0);
    ASSERT_EQ(context.reports.size(), 1u);
    EXPECT_EQ(context.reports[0].slot, 12);
    // The passes count as 10,000 MB; the slot's reference is 5000 points for
    // 3448 ms, so the score is 17,240,000 / ms, rounded down.
    EXPECT_NEAR(context.reports[0].value, 1.0e7 / ms, 1e-6);
    EXPECT_EQ(context.reports[0].score, 17240000 / ms);
    QString detail = context.reports[0].detail;
    ASSERT_TRUE(detail.endsWith(QStringLiteral(" MB/s"))) << detail.toStdString();
    detail.chop(5);
    bool number = false;
    EXPECT_NEAR(detail.toDouble(&number), 1.0e7 / ms, 0.005 + 1e-9) << detail.toStdString();
    EXPECT_TRUE(number) << detail.toStdString();
    EXPECT_EQ(detail.section(u'.', 1).size(), 2) << detail.toStdString();
    EXPECT_EQ(CodeBytes(), before);
}

TEST(MemoryPass, WriteRequestIsRefusedAndWritesNothing)
{
    const std::vector<unsigned char> before = CodeBytes();
    ASSERT_GE(before.size(), 4096u);
    // A pattern unlike any code, run on a thread with the stack the test gives it.
    std::vector<std::uint32_t> buffer(MemoryPass::kWords);
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = 0xA5A5A5A5u ^ static_cast<std::uint32_t>(i);
    int error = -1;
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, RamTest::kStackBytes), 0);
    struct Args {
        const std::uint32_t* buffer;
        int* error;
    } args{buffer.data(), &error};
    pthread_t thread;
    ASSERT_EQ(pthread_create(
                  &thread, &attr,
                  [](void* p) -> void* {
                      auto* a = static_cast<Args*>(p);
                      *a->error = MemoryPass::Run(a->buffer, ::getpid());
                      return nullptr;
                  },
                  &args),
              0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);

    EXPECT_EQ(error, EFAULT) << std::strerror(error);
    EXPECT_EQ(CodeBytes(), before);
}

TEST(ThreadPriority, RaisesAsFarAsTheUserLimitAllows)
{
    struct Case {
        std::optional<int> current;
        std::optional<unsigned long long> limit;
        bool setWorks;
        int expected;           // nice value reported afterwards
        std::optional<int> set; // what was asked of the system
    };
    const Case cases[] = {
        {10, 15, true, 5, 5},                       // the limit allows nice 5
        {10, 40, true, -20, -20},                   // and at most -20
        {10, 1000, true, -20, -20},                 // unlimited
        {10, 0, true, 10, std::nullopt},            // nothing below the current value, privileged or not
        {3, 15, true, 3, std::nullopt},             // already higher than the limit allows
        {10, 15, false, 10, 5},                     // refused: stays
        {10, std::nullopt, true, 10, std::nullopt}, // limit unknown
        {std::nullopt, 15, true, 0, std::nullopt},  // current value unknown
    };
    for (const Case& c : cases) {
        std::optional<int> asked;
        ThreadPriority::System system;
        system.currentNice = [&] { return c.current; };
        system.niceLimit = [&] { return c.limit; };
        system.setNice = [&](int nice) {
            asked = nice;
            return c.setWorks;
        };
        EXPECT_EQ(ThreadPriority::RaiseToUserMaximum(system), c.expected)
            << c.current.value_or(99) << " " << c.limit.value_or(99);
        EXPECT_EQ(asked, c.set) << c.current.value_or(99) << " " << c.limit.value_or(99);
    }

    // The real thing reports the value the thread then has.
    int after = 0, reported = 0;
    std::thread([&] {
        reported = ThreadPriority::RaiseToUserMaximum();
        after = getpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)));
    }).join();
    EXPECT_EQ(reported, after);
}
