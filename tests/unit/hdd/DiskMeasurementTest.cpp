#include "hdd/DiskMeasurement.h"

#include "support/ScratchMount.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <memory>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::uint64_t kMiB = HddConfig::kMiB;

HddConfig SmallConfig(const QString& folder, int mib = 4)
{
    return HddConfig::ForSize(DataFolder(folder), mib);
}

std::uint64_t Allocated(const QString& path)
{
    struct stat st {
    };
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? std::uint64_t(st.st_blocks) * 512u : 0;
}

long FileSystemType(const QString& path)
{
    struct statfs fs {
    };
    return ::statfs(QFile::encodeName(path).constData(), &fs) == 0 ? static_cast<long>(fs.f_type) : 0;
}

// Whether folder's file system takes O_DIRECT at open and then refuses a
// transfer that is not a whole number of sectors, as ext4 and XFS do.
bool RefusesUnalignedDirectTransfers(const QString& folder)
{
    const QByteArray path = QFile::encodeName(folder + QStringLiteral("/probe"));
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_DIRECT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    alignas(4096) static const char block[4096] = {};
    const bool refused = ::write(fd, block, 1000) < 0 && errno == EINVAL;
    ::close(fd);
    ::unlink(path.constData());
    return refused;
}

DiskMeasurement::FreeSpace Reporting(std::optional<std::uint64_t> bytes)
{
    return [bytes](const QString&) { return bytes; };
}

} // namespace

TEST(DiskMeasurement, MeasuresAllThreeDirectOrBuffered)
{
    QTemporaryDir dir;
    for (bool direct : {true, false}) {
        SCOPED_TRACE(direct ? "direct" : "buffered");
        HddConfig config = SmallConfig(dir.path(), 4);
        config.directIo = direct;
        // Reading k of the clock is k² ms: the passes (write, read, prepare,
        // seek) each read it before and after, so their spans are 1, 5, (9)
        // and 13 ms.
        std::uint64_t readings = 0;
        config.clock = [&readings] {
            const std::uint64_t k = readings++;
            return k * k * 1000000u;
        };
        std::vector<std::pair<DiskMeasurement::Phase, int>> steps;
        const DiskMeasurement::Outcome outcome = DiskMeasurement(config).Run(
            [&](DiskMeasurement::Phase phase, int percent) { steps.emplace_back(phase, percent); });

        ASSERT_EQ(outcome.status, DiskMeasurement::Status::Done) << outcome.error.toStdString();
        EXPECT_EQ(outcome.writeMs, 1);
        EXPECT_EQ(outcome.readMs, 5);
        EXPECT_EQ(outcome.seekMs, 13);
        EXPECT_EQ(readings, 8u);
        EXPECT_EQ(QFileInfo(config.SequentialPath()).size(), qint64(4 * kMiB));
        EXPECT_EQ(QFileInfo(config.SeekPath()).size(), qint64(4 * kMiB));

        // Direct where the file system takes it (the common local ones do).
        const long type = FileSystemType(config.folder);
        const bool known = type == EXT4_SUPER_MAGIC || type == XFS_SUPER_MAGIC || type == BTRFS_SUPER_MAGIC;
        if (!direct || known) {
            EXPECT_EQ(outcome.directWrite, direct);
            EXPECT_EQ(outcome.directRead, direct);
            EXPECT_EQ(outcome.directSeek, direct);
        }

        // The bar only moves forward, through the phases in order, to 100.
        ASSERT_FALSE(steps.empty());
        for (std::size_t i = 1; i < steps.size(); ++i) {
            EXPECT_GE(steps[i].second, steps[i - 1].second);
            EXPECT_GE(int(steps[i].first), int(steps[i - 1].first));
        }
        EXPECT_EQ(steps.front().first, DiskMeasurement::Phase::Write);
        EXPECT_EQ(steps.back(), std::make_pair(DiskMeasurement::Phase::Seek, 100));
    }
}

// A file system may open a file for direct I/O and then refuse its first
// transfer: each pass then runs again buffered, and only that run is timed.
TEST(DiskMeasurement, DirectTransfersRefusedAtTheFirstBlockRunAgainBuffered)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    if (!RefusesUnalignedDirectTransfers(dir.path()))
        GTEST_SKIP() << "the file system does not refuse unaligned direct transfers";
    // Blocks of 65,000 and 1000 bytes are no whole number of 512-byte sectors.
    HddConfig config = SmallConfig(dir.path());
    config.blockBytes = 65000;
    config.sequentialBytes = 65u * 65000u;
    config.seekFileBytes = 65u * 65000u;
    config.seekBytes = 1000;
    // Reading k of the clock is k² ms. Each pass reads it once at the start of
    // the refused direct run, then before and after the buffered one: write
    // 2² - 1², read 5² - 4², (prepare 8² - 7²,) seek 11² - 10².
    std::uint64_t readings = 0;
    config.clock = [&readings] {
        const std::uint64_t k = readings++;
        return k * k * 1000000u;
    };
    const DiskMeasurement::Outcome outcome = DiskMeasurement(config).Run({});

    ASSERT_EQ(outcome.status, DiskMeasurement::Status::Done) << outcome.error.toStdString();
    EXPECT_FALSE(outcome.directWrite);
    EXPECT_FALSE(outcome.directRead);
    EXPECT_FALSE(outcome.directSeek);
    EXPECT_EQ(outcome.writeMs, 3);
    EXPECT_EQ(outcome.readMs, 9);
    EXPECT_EQ(outcome.seekMs, 21);
    EXPECT_EQ(readings, 12u);
    EXPECT_EQ(QFileInfo(config.SequentialPath()).size(), qint64(65 * 65000));
    EXPECT_EQ(QFileInfo(config.SeekPath()).size(), qint64(65 * 65000));
}

TEST(DiskMeasurement, WritesFreshDataThatDoesNotCompress)
{
    QTemporaryDir dir;
    const HddConfig config = SmallConfig(dir.path(), 4);
    ASSERT_EQ(DiskMeasurement(config).Run().status, DiskMeasurement::Status::Done);
    QFile file(config.SequentialPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray first = file.readAll();
    file.close();
    ASSERT_EQ(first.size(), qsizetype(4 * kMiB));

    // No 4 KiB page repeats, and a compressor finds nothing to squeeze.
    QSet<QByteArray> pages;
    for (qsizetype at = 0; at < first.size(); at += 4096)
        pages.insert(first.mid(at, 4096));
    EXPECT_EQ(pages.size(), first.size() / 4096);
    EXPECT_GT(qCompress(first.left(kMiB), 9).size(), qsizetype(kMiB));

    // A second run writes other data.
    ASSERT_EQ(DiskMeasurement(config).Run().status, DiskMeasurement::Status::Done);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_NE(file.read(4096), first.left(4096));
}

TEST(DiskMeasurement, RefusesToStartWithoutRoomAndCountsOldFilesAsRoom)
{
    QTemporaryDir dir;
    const HddConfig config = SmallConfig(dir.path(), 4);
    EXPECT_EQ(config.RequiredBytes(), (4 + 4 + 64) * kMiB);

    const DiskMeasurement::Outcome full = DiskMeasurement(config, Reporting(kMiB)).Run();
    EXPECT_EQ(full.status, DiskMeasurement::Status::NoSpace);
    EXPECT_EQ(full.requiredBytes, config.RequiredBytes());
    EXPECT_EQ(full.availableBytes, kMiB);
    EXPECT_FALSE(QFile::exists(config.SequentialPath()));
    EXPECT_FALSE(QFile::exists(config.SeekPath()));

    // Unknown free space does not stop the test.
    ASSERT_EQ(DiskMeasurement(config, Reporting(std::nullopt)).Run().status, DiskMeasurement::Status::Done);

    // The files of an earlier run are overwritten, so their space counts.
    const std::uint64_t old = Allocated(config.SequentialPath()) + Allocated(config.SeekPath());
    ASSERT_GT(old, 0u);
    const std::uint64_t justEnough = config.RequiredBytes() - old;
    EXPECT_EQ(DiskMeasurement(config, Reporting(justEnough - 1)).Run().status, DiskMeasurement::Status::NoSpace);
    EXPECT_EQ(DiskMeasurement(config, Reporting(justEnough)).Run().status, DiskMeasurement::Status::Done);
}

TEST(DiskMeasurement, FailuresEndTheTestWithAReason)
{
    QTemporaryDir dir;
    // The data folder's place is taken by a file.
    QFile blocker(dir.filePath(QStringLiteral("data")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const DiskMeasurement::Outcome noFolder = DiskMeasurement(SmallConfig(dir.path())).Run();
    EXPECT_EQ(noFolder.status, DiskMeasurement::Status::Failed);
    EXPECT_FALSE(noFolder.error.isEmpty());

    // A folder where the test file should be.
    QTemporaryDir other;
    const HddConfig config = SmallConfig(other.path());
    ASSERT_TRUE(QDir().mkpath(config.SequentialPath()));
    const DiskMeasurement::Outcome blocked = DiskMeasurement(config).Run();
    EXPECT_EQ(blocked.status, DiskMeasurement::Status::Failed);
    EXPECT_TRUE(blocked.error.contains(QStringLiteral("testdata1.dat"))) << blocked.error.toStdString();
    EXPECT_FALSE(QFile::exists(config.SeekPath()));

    // Sizes that do not divide into blocks are refused, not rounded.
    HddConfig odd = SmallConfig(other.path());
    odd.sequentialBytes += 1;
    EXPECT_EQ(DiskMeasurement(odd).Run().status, DiskMeasurement::Status::Failed);
}

// A disk that fills up although it said it had room: the file and the
// system's reason, in Polish.
TEST(DiskMeasurement, AFullDiskIsNamedWithThePolishReason)
{
    QTemporaryDir scratch;
    ScratchMount mount(scratch.filePath(QStringLiteral("mnt")), "1m");
    if (!mount.Mounted())
        GTEST_SKIP() << mount.Error();
    const HddConfig config = SmallConfig(scratch.filePath(QStringLiteral("mnt")), 4);
    const DiskMeasurement::Outcome outcome = DiskMeasurement(config, Reporting(config.RequiredBytes())).Run();
    EXPECT_EQ(outcome.status, DiskMeasurement::Status::Failed);
    EXPECT_EQ(outcome.error, QStringLiteral("Nie można zapisać pliku \"%1\". Brak wolnego miejsca na urządzeniu.")
                                 .arg(config.SequentialPath()));
}

TEST(DiskMeasurement, PlantedLinksAndSpecialFilesAreRefusedWithoutTouchingTheirTargets)
{
    enum class Plant { LinkedFolder, LinkedFile, SecondName, Fifo };
    struct Case {
        Plant plant;
        const char* named; // the refused file, relative to data/
        const char* because;
    };
    const Case cases[] = {
        {Plant::LinkedFolder, "hdd", "jest dowiązaniem symbolicznym"},
        {Plant::LinkedFile, "hdd/testdata1.dat", "jest dowiązaniem symbolicznym"},
        {Plant::SecondName, "hdd/testdata2.dat", "więcej niż jedną nazwę"},
        {Plant::Fifo, "hdd/testdata1.dat", "nie jest zwykłym plikiem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString outside = elsewhere.filePath(QStringLiteral("testdata1.dat"));
        const QString outside2 = elsewhere.filePath(QStringLiteral("testdata2.dat"));
        for (const QString& path : {outside, outside2}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("precious");
        }
        const HddConfig config = SmallConfig(dir.path(), 4);
        ASSERT_TRUE(QDir().mkpath(config.folder));
        const QByteArray first = QFile::encodeName(config.SequentialPath());
        const QByteArray second = QFile::encodeName(config.SeekPath());
        switch (c.plant) {
        case Plant::LinkedFolder:
            ASSERT_TRUE(QDir(config.folder).removeRecursively());
            ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                                QFile::encodeName(dir.filePath(QStringLiteral("data/hdd"))).constData()),
                      0);
            break;
        case Plant::LinkedFile:
            ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), first.constData()), 0);
            break;
        case Plant::SecondName:
            ASSERT_EQ(::link(QFile::encodeName(outside2).constData(), second.constData()), 0);
            break;
        case Plant::Fifo:
            ASSERT_EQ(::mkfifo(first.constData(), 0644), 0);
            break;
        }
        // A FIFO must be refused at once, not wait for a reader.
        const DiskMeasurement::Outcome outcome = DiskMeasurement(config, Reporting(std::nullopt)).Run();
        EXPECT_EQ(outcome.status, DiskMeasurement::Status::Failed);
        EXPECT_TRUE(
            outcome.error.contains(u'"' + dir.filePath(QStringLiteral("data/") + QString::fromLatin1(c.named)) + u'"'))
            << outcome.error.toStdString();
        EXPECT_TRUE(outcome.error.contains(QString::fromUtf8(c.because))) << outcome.error.toStdString();
        for (const QString& path : {outside, outside2}) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            EXPECT_EQ(file.readAll(), QByteArray("precious")) << path.toStdString();
        }
    }
}

TEST(DiskMeasurement, MillisecondsRoundUpSoAMeasuredSpanIsNeverZero)
{
    struct Case {
        std::uint64_t ns;
        std::int32_t ms;
    };
    const Case cases[] = {
        {0, 1}, {1, 1}, {1000000, 1}, {1000001, 2}, {2500000000ull, 2500}, {~std::uint64_t{0}, 0x7FFFFFFF}};
    for (const Case& c : cases)
        EXPECT_EQ(DiskMeasurement::Milliseconds(c.ns), c.ms) << c.ns;
}
