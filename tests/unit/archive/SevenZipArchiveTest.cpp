/*
 * Checks SevenZipArchive packing and extraction, and SevenZipExtractor's path reduction, against
 * files in a fresh temporary folder for each test. Each packed archive is read back through
 * libarchive by List, which also drains every entry's data so that damaged streams are caught.
 * Text and Noise give repeatable compressible and incompressible inputs from a seeded mt19937. The
 * fixture's Archive helper builds one archive object: with files for Pack, or with none for
 * Extract. Process-wide fsync and fdatasync wrappers count every flush and forward to the real
 * calls, so one test can show that packing never waits for storage.
 */
#include "archive/SevenZipArchive.h"
#include "archive/SevenZipExtractor.h"
#include "common/PolishSystemError.h"

#include "support/FileSizeLimit.h"
#include "support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <random>

#include <dlfcn.h>
#include <unistd.h>

namespace
{

// An entry as the tests compare it: stored name and unpacked size. The defaulted == lets vectors
// of entries compare element by element, so order counts.
struct Entry {
    QString name;
    qint64 size;
    bool operator==(const Entry&) const = default;
};

// The archive's entries as libarchive reads them, data and CRCs checked.
std::vector<Entry> List(const QString& path, bool* clean = nullptr)
{
    std::vector<Entry> entries;
    // Only the 7-Zip format is enabled, so any other input fails at open or at the first header.
    archive* reader = archive_read_new();
    archive_read_support_format_7zip(reader);
    // If the open fails, ok stays false, the loop never runs, an empty list comes back and clean
    // is false.
    bool ok = archive_read_open_filename(reader, QFile::encodeName(path).constData(), 16384) == ARCHIVE_OK;
    archive_entry* entry = nullptr;
    int status = ARCHIVE_OK;
    // The loop stops at the first header status other than ARCHIVE_OK; only ARCHIVE_EOF counts as
    // a clean end.
    while (ok && (status = archive_read_next_header(reader, &entry)) == ARCHIVE_OK) {
        // The entry is recorded before its data is read, so a damaged entry still appears in the
        // list while clean turns false.
        entries.push_back({QString::fromUtf8(archive_entry_pathname_utf8(entry)), archive_entry_size(entry)});
        char buffer[65536];
        la_ssize_t got;
        // The data is read and thrown away; reading it makes libarchive unpack and check each
        // stream.
        while ((got = archive_read_data(reader, buffer, sizeof buffer)) > 0) {
        }
        // A return of 0 ends the entry normally; a negative one is an error and ends the outer
        // loop too.
        ok = got == 0;
    }
    if (clean)
        *clean = ok && status == ARCHIVE_EOF;
    archive_read_free(reader);
    return entries;
}

// Lines of decimal numbers below 10,000,000, each ending in CR LF. The same seed always gives the
// same bytes, so tests call Text again to get an expected size.
QByteArray Text(int lines, int seed)
{
    QByteArray text;
    std::mt19937 random(seed);
    for (int i = 0; i < lines; ++i)
        text += QByteArray::number(random() % 10000000) + "\r\n";
    return text;
}

// Each byte is the low 8 bits of one draw. The result hardly compresses, which
// WritesCutShortSayWhy relies on when it asserts that the archive is bigger than its input.
QByteArray Noise(int size, int seed)
{
    QByteArray bytes(size, '\0');
    std::mt19937 random(seed);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Every test gets its own QTemporaryDir, which is removed with its contents when the fixture is
// destroyed.
class SevenZipArchiveTest : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    QString At(const QString& name) const { return dir_.filePath(name); }
    // Returns the full path even if the write fails; the failed EXPECT marks the test without
    // stopping it.
    QString Put(const QString& name, const QByteArray& bytes)
    {
        EXPECT_TRUE(WriteFile(At(name), bytes));
        return At(name);
    }
    // The archive name is relative to the temporary folder; files are full paths added in the
    // order given.
    SevenZipArchive Archive(const QString& name, const QStringList& files) const
    {
        SevenZipArchive archive;
        archive.SetFileName(At(name));
        for (const QString& file : files)
            archive.AddFile(file);
        return archive;
    }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(SevenZipArchiveTest, PackedFilesComeBackUnderTheirNamesInOrder)
{
    const QByteArray primes = Text(4000, 1);
    const QByteArray numbers = Text(5000, 2);
    // Over a megabyte with incompressible parts: several input and output chunks.
    const QByteArray big = Text(60000, 3) + Noise(300000, 4) + Text(60000, 5);
    // The inputs sit in different folders, yet the expected entries carry base names only.
    ASSERT_TRUE(QDir(At("in/deep")).mkpath("."));
    const QStringList files = {Put("in/deep/a3.txt", primes), Put("in/b3.txt", numbers), Put("in/big.bin", big)};

    const SevenZipArchive archive = Archive("txt3.7z", files);
    ASSERT_TRUE(archive.Pack());
    bool clean = false;
    const std::vector<Entry> expected = {
        {"a3.txt", primes.size()}, {"b3.txt", numbers.size()}, {"big.bin", big.size()}};
    // Entries come back in the order they were added, under base names, and every stream passes
    // its checks.
    EXPECT_EQ(List(At("txt3.7z"), &clean), expected);
    EXPECT_TRUE(clean);
    // Requires real compression of the text parts, since the whole must end up below three
    // quarters of the input size.
    EXPECT_LT(QFileInfo(At("txt3.7z")).size(), (primes.size() + numbers.size() + big.size()) * 3 / 4);

    SevenZipArchive extract;
    extract.SetFileName(At("txt3.7z"));
    extract.SetBaseFolder(At("out/txt/"));
    // Extract returns how many files it wrote.
    ASSERT_EQ(extract.Extract(), 3);
    EXPECT_EQ(ReadFile(At("out/txt/a3.txt")), primes);
    EXPECT_EQ(ReadFile(At("out/txt/b3.txt")), numbers);
    EXPECT_EQ(ReadFile(At("out/txt/big.bin")), big);
}

TEST_F(SevenZipArchiveTest, EachPackWritesTheArchiveAnew)
{
    const QString first = Put("logo1.png", Noise(5000, 6));
    const QString second = Put("logo2.png", Text(100, 7));
    SevenZipArchive archive = Archive("gfx.7z", {first});
    // Packing the same list three times must still give one entry, not appended copies.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(archive.Pack());
    EXPECT_EQ(List(At("gfx.7z")), (std::vector<Entry>{{"logo1.png", 5000}}));

    // ClearFiles empties the list and keeps the file name, so the next Pack rewrites gfx.7z with
    // logo2.png only.
    archive.ClearFiles();
    archive.AddFile(second);
    ASSERT_TRUE(archive.Pack());
    EXPECT_EQ(List(At("gfx.7z")), (std::vector<Entry>{{"logo2.png", Text(100, 7).size()}}));
}

TEST_F(SevenZipArchiveTest, MissingFilesAreLeftOutAndNoneLeftGivesAnEmptyFile)
{
    const QString present = Put("b0.txt", Text(10, 8));
    const QString empty = Put("empty.txt", {});
    // a0.txt and "nothing" never exist; they are skipped and the pack still succeeds.
    ASSERT_TRUE(Archive("some.7z", {At("a0.txt"), present, At("nothing")}).Pack());
    EXPECT_EQ(List(At("some.7z")), (std::vector<Entry>{{"b0.txt", Text(10, 8).size()}}));

    // An empty file is an entry without a stream.
    ASSERT_TRUE(Archive("empty.7z", {empty, present}).Pack());
    // The zero-size entry keeps its place in the order, ahead of b0.txt.
    EXPECT_EQ(List(At("empty.7z")), (std::vector<Entry>{{"empty.txt", 0}, {"b0.txt", Text(10, 8).size()}}));
    SevenZipArchive extract = Archive("empty.7z", {});
    extract.SetBaseFolder(At("x"));
    // The count includes the empty file, which is created even though it has no data.
    EXPECT_EQ(extract.Extract(), 2);
    EXPECT_TRUE(QFileInfo(At("x/empty.txt")).isFile());
    EXPECT_EQ(QFileInfo(At("x/empty.txt")).size(), 0);

    // Three lists with nothing to pack: empty, only a missing path, and only a folder. Each pack
    // succeeds and leaves a zero-byte file, not an archive without entries.
    for (const QStringList& list : {QStringList{}, QStringList{At("a0.txt")}, QStringList{dir_.path()}}) {
        ASSERT_TRUE(Archive("none.7z", list).Pack());
        EXPECT_TRUE(QFileInfo(At("none.7z")).isFile());
        EXPECT_EQ(QFileInfo(At("none.7z")).size(), 0);
    }
}

TEST_F(SevenZipArchiveTest, ArchiveThatCannotBeCreatedFails)
{
    const QString present = Put("b0.txt", Text(10, 8));
    // The folder does not exist, so the output cannot be created; an empty file name fails in the
    // same way.
    SevenZipArchive archive = Archive("missing-folder/x.7z", {present});
    EXPECT_FALSE(archive.Pack());
    archive.SetFileName({});
    EXPECT_FALSE(archive.Pack());
}

// Writes cut short wherever the disk fills (here a file size limit): the
// reason is the system's, not an unknown error. The cuts fall in the buffered
// start, in a large piece written at once and in the buffered end.
TEST_F(SevenZipArchiveTest, WritesCutShortSayWhy)
{
    const QByteArray big = Noise(200000, 16);
    const QString source = Put("big.bin", big);
    ASSERT_TRUE(Archive("whole.7z", {source}).Pack());
    const qint64 packed = QFileInfo(At("whole.7z")).size();
    // Because the archive is larger than its input, every limit below falls inside data that is
    // actually written.
    ASSERT_GT(packed, big.size());
    const QString tooLarge = PolishSystemError::Of(EFBIG);
    // Limits of 10 bytes, half the archive and 10 bytes short of its end.
    for (const qint64 limit : {qint64(10), packed / 2, packed - 10}) {
        SCOPED_TRACE(limit);
        QString reason;
        {
            // The limit lives only inside this block, so it is lifted before the file checks run.
            FileSizeLimit cut(static_cast<rlim_t>(limit));
            ASSERT_TRUE(cut.set);
            EXPECT_FALSE(Archive("cut.7z", {source}).Pack(&reason));
        }
        EXPECT_TRUE(reason.endsWith(". " + tooLarge + '.')) << reason.toStdString();
        // A failed pack leaves no file under the archive's name.
        EXPECT_FALSE(QFileInfo::exists(At("cut.7z")));
    }
    // For extraction the limits are taken from the unpacked size, whose writes are the ones cut
    // short.
    for (const qint64 limit : {qint64(10), big.size() / 2, big.size() - 10}) {
        SCOPED_TRACE(limit);
        QString reason;
        {
            FileSizeLimit cut(static_cast<rlim_t>(limit));
            ASSERT_TRUE(cut.set);
            // The whole file fails, so the count is 0 and the full message names the entry and the
            // archive by base name.
            EXPECT_EQ(SevenZipExtractor::Extract(At("whole.7z"), At("out"), &reason), 0);
        }
        EXPECT_EQ(reason,
                  QStringLiteral("Nie można zapisać pliku \"big.bin\" z archiwum \"whole.7z\". ") + tooLarge + '.')
            << reason.toStdString();
        // The partly written output is removed.
        EXPECT_FALSE(QFileInfo::exists(At("out/big.bin")));
    }
}

TEST_F(SevenZipArchiveTest, ExtractionOverwritesAndReplacesALinkInsteadOfFollowingIt)
{
    const QByteArray logo = Noise(3000, 9);
    ASSERT_TRUE(Archive("gfx0.7z", {Put("logo0.png", logo)}).Pack());
    ASSERT_TRUE(QDir(At("gfx")).mkpath("."));
    // An existing file with other contents is replaced, not appended to.
    Put("gfx/logo0.png", "old");
    SevenZipArchive extract = Archive("gfx0.7z", {});
    extract.SetBaseFolder(At("gfx"));
    ASSERT_EQ(extract.Extract(), 1);
    EXPECT_EQ(ReadFile(At("gfx/logo0.png")), logo);

    const QString victim = Put("victim.txt", "untouched");
    QFile::remove(At("gfx/logo0.png"));
    // The target path is now a symbolic link to a file outside the base folder.
    ASSERT_EQ(::symlink(QFile::encodeName(victim).constData(), QFile::encodeName(At("gfx/logo0.png")).constData()), 0);
    // Extraction replaces the link with a regular file and leaves the link's target unchanged.
    ASSERT_EQ(extract.Extract(), 1);
    EXPECT_EQ(ReadFile(victim), "untouched");
    EXPECT_FALSE(QFileInfo(At("gfx/logo0.png")).isSymLink());
    EXPECT_EQ(ReadFile(At("gfx/logo0.png")), logo);
}

TEST_F(SevenZipArchiveTest, DamagedArchivesExtractNothing)
{
    const QByteArray a = Text(3000, 10);
    const QByteArray b = Text(3000, 11);
    // Two entries let the byte flips below land in either file's packed data as well as in the
    // header.
    ASSERT_TRUE(Archive("good.7z", {Put("a.txt", a), Put("b.txt", b)}).Pack());
    const QByteArray good = ReadFile(At("good.7z"));
    // At least 200 bytes keeps offsets 40, size/2 and size-10, and the 32-byte cut, apart from
    // each other.
    ASSERT_GT(good.size(), 200);

    // A copy with one byte XORed with 0x55, so that byte always changes.
    auto flipped = [&](qsizetype at) {
        QByteArray bytes = good;
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
        return bytes;
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        // When false, no file is written at all; otherwise bytes are written, even if empty.
        bool exists = true;
    };
    const Case cases[] = {
        {"missing", {}, false},
        {"empty", {}},
        {"signature only", good.left(32)},
        {"half", good.left(good.size() / 2)},
        {"last byte cut", good.left(good.size() - 1)},
        {"packed data of the second file", flipped(good.size() / 2)},
        {"packed data of the first file", flipped(40)},
        {"header", flipped(good.size() - 10)},
        {"not an archive", Text(50, 12)},
        // Found by fuzzing: its header asks the reader for more than a terabyte.
        {"header asking for a terabyte",
         QByteArray::fromBase64(
             "N3q8ryccAARpfMVzCgAAAAAAAAAAAFIAAAArAE64SJEBAAVoZWxsbwoAAQQGAAEJCgAHCwEAASEhAQAMBgAICgEgMDo2AAAF"
             "ARkMAAAAAAAAAAAAAAAAIQEA9Pn/7woBIDA6NgAABQEZDAAAAAAAAAAAAAAAABENAGEALgB0AHgAdAAAABQKAQCmEQ0A"
             "YQAuAHQAeAB0AAAAFAoBAKbAzTI3eryvYozdARUGAQAggKSBAAA=")},
        // Found by fuzzing: 125 bytes whose header makes the reader reserve 3 GB
        // with calloc. Untouched, that costs nothing here; under AddressSanitizer it
        // takes seconds and 400 MB of shadow memory.
        {"header declaring counts worth 3 GB",
         QByteArray::fromBase64(
             "N3q8ryccAAVpfMVzCgAAAAAAAABSAAAAAAAAAE64e5EBAAVoZWxsbwoAAQQGAAEJCgAHCwEAASEhAQAMBgAICgEgMDo2AAAF4gEZ"
             "DAAAAAAAAAAAAAAAABENAGEALgB0AHgAdAAAABQKAQCmwM0yYozdARUGAQAggKSBAAA=")},
    };
    // bad.7z is removed first so one case never sees the last one's file; out is shared, so a file
    // left there by any case fails every later check.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(At("bad.7z"));
        if (c.exists)
            Put("bad.7z", c.bytes);
        SevenZipArchive extract = Archive("bad.7z", {});
        extract.SetBaseFolder(At("out"));
        // Extraction is all or nothing: even when only the second file's data is flipped, a.txt
        // must not appear.
        EXPECT_EQ(extract.Extract(), 0);
        EXPECT_FALSE(QFileInfo::exists(At("out/a.txt")));
        EXPECT_FALSE(QFileInfo::exists(At("out/b.txt")));
    }
}

// TargetName keeps the last component of a path split on / or \. Absolute paths, drive prefixes,
// any .. component, and results of . or empty all give an empty name. A leading ./ and a trailing
// separator are dropped, e.g. "dir/" becomes "dir".
TEST(SevenZipExtractor, StoredPathsAreReducedToSafeFileNames)
{
    const std::pair<const char*, const char*> cases[] = {
        {"logo0.png", "logo0.png"},
        {"gfx/logo0.png", "logo0.png"},
        {"a\\b\\c.txt", "c.txt"},
        {"./x.txt", "x.txt"},
        {"/etc/passwd", ""},
        {"\\windows\\x", ""},
        {"C:\\x.txt", ""},
        {"../x.txt", ""},
        {"a/../../x.txt", ""},
        {"a/..", ""},
        {"..", ""},
        {".", ""},
        {"", ""},
        {"dir/", "dir"},
    };
    for (const auto& [stored, target] : cases)
        EXPECT_EQ(SevenZipExtractor::TargetName(QString::fromUtf8(stored)), QString::fromUtf8(target)) << stored;
}

// Counts the flushes to storage made by anything in this process.
namespace
{
// Atomic because any thread in the process may flush.
std::atomic<int> g_flushes{0};
}

// These C-linkage definitions take the place of the C library's for calls within the process. Each
// one counts the call and then forwards to the next definition found by dlsym with RTLD_NEXT,
// resolved once on first use.
extern "C" int fdatasync(int fd)
{
    ++g_flushes;
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fdatasync"));
    return real(fd);
}

extern "C" int fsync(int fd)
{
    ++g_flushes;
    using Real = int (*)(int);
    static const Real real = reinterpret_cast<Real>(::dlsym(RTLD_NEXT, "fsync"));
    return real(fd);
}

TEST_F(SevenZipArchiveTest, PackingDoesNotWaitForTheStorageAndLeavesNoPartialArchive)
{
    const QByteArray logo = Noise(20000, 13);
    SevenZipArchive archive = Archive("gfx5.7z", {Put("logo5.png", logo)});
    // The counter is reset here so only the three packs below are counted.
    g_flushes = 0;
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(archive.Pack());
    EXPECT_EQ(g_flushes.load(), 0);
    EXPECT_EQ(List(At("gfx5.7z")), (std::vector<Entry>{{"logo5.png", 20000}}));
    // The final archive has the read-for-others permission bit set.
    EXPECT_TRUE(QFileInfo(At("gfx5.7z")).permission(QFileDevice::ReadOther));

    // A pack that fails midway (an input that cannot be read) keeps the old
    // archive and leaves no temporary file behind.
    archive.AddFile(QStringLiteral("/proc/self/mem"));
    // On Linux /proc/self/mem exists, so it is not skipped as missing, but reading it from its
    // start fails, so the pack fails partway.
    EXPECT_FALSE(archive.Pack());
    EXPECT_EQ(List(At("gfx5.7z")), (std::vector<Entry>{{"logo5.png", 20000}}));
    // No other file whose name starts with the archive's name remains next to it.
    EXPECT_EQ(QDir(dir_.path()).entryList({QStringLiteral("gfx5.7z*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("gfx5.7z")});
}

TEST_F(SevenZipArchiveTest, MatchesReachBackEightBytesOnly)
{
    // A random 1 KiB block repeated: a dictionary of 1 KiB or more packs it to
    // little more than one block, the 8-byte one finds no match that far back.
    const QByteArray block = Noise(1024, 15);
    const QByteArray farRepeats = block.repeated(16);
    // A 4-byte pattern repeats within the dictionary and still packs well.
    const QByteArray nearRepeats = QByteArray("\x11\x22\x33\x44").repeated(4096);
    ASSERT_TRUE(Archive("far.7z", {Put("far.bin", farRepeats)}).Pack());
    ASSERT_TRUE(Archive("near.7z", {Put("near.bin", nearRepeats)}).Pack());
    // Far over half the input means the 1 KiB repeats were not found as matches.
    EXPECT_GT(QFileInfo(At("far.7z")).size(), farRepeats.size() / 2);
    // 16 KiB of the 4-byte pattern must pack to under 400 bytes.
    EXPECT_LT(QFileInfo(At("near.7z")).size(), 400);

    SevenZipArchive extract = Archive("far.7z", {});
    extract.SetBaseFolder(At("out"));
    // Weak matching must not break the round trip: the far file comes back byte for byte.
    ASSERT_EQ(extract.Extract(), 1);
    EXPECT_EQ(ReadFile(At("out/far.bin")), farRepeats);
}
