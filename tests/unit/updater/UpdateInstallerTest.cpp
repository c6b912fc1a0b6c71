/*
 * Tests the update installer and the 7z extractor against a throwaway folder tree: a program
 * folder, an outside folder that must never change, a source folder for packing, and the archive
 * beside them. Sound archives are packed with the program's own writer. Archives with climbing
 * names or links are written directly through libarchive and listed back, to prove they really
 * hold those entries. Each test installs or extracts, then compares folder snapshots and the root
 * listing to check that a refusal changes nothing and that no staging folder stays behind.
 */
#include "updater/UpdateInstaller.h"

#include "archive/SevenZipExtractor.h"
#include "archive/SevenZipWriter.h"

#include "support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <archive.h>
#include <archive_entry.h>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Far above what the archives of these tests unpack to.
constexpr qint64 kLimit = 64 * 1024 * 1024;

// An entry of an archive written by libarchive, which stores names and
// types as given: the hostile archives our own writer never makes.
struct RawEntry {
    // Stored name, used verbatim, so it may climb out with .. or be absolute.
    std::string path;
    // Defaults to a regular file; AE_IFLNK makes a symbolic link.
    mode_t type = AE_IFREG;
    // Content, written only for regular files that have some.
    std::string data;
    // Link target, used only when the type is AE_IFLNK.
    std::string linkTarget;
};

// Returns true only if the open, every header, every data block and the close all succeed.
bool WriteRaw(const QString& archivePath, const std::vector<RawEntry>& entries)
{
    archive* writer = archive_write_new();
    archive_write_set_format_7zip(writer);
    // ok is threaded through the loop: after the first failure no further header or data is
    // written, yet each entry is still freed.
    bool ok = archive_write_open_filename(writer, QFile::encodeName(archivePath).constData()) == ARCHIVE_OK;
    for (const RawEntry& e : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, e.path.c_str());
        archive_entry_set_filetype(entry, e.type);
        archive_entry_set_perm(entry, 0644);
        if (e.type == AE_IFLNK)
            archive_entry_set_symlink(entry, e.linkTarget.c_str());
        // Only regular files declare a size; links carry none.
        if (e.type == AE_IFREG)
            archive_entry_set_size(entry, static_cast<la_int64_t>(e.data.size()));
        ok = ok && archive_write_header(writer, entry) == ARCHIVE_OK;
        if (e.type == AE_IFREG && !e.data.empty())
            ok = ok &&
                 archive_write_data(writer, e.data.data(), e.data.size()) == static_cast<la_ssize_t>(e.data.size());
        archive_entry_free(entry);
    }
    // The close is called even after a failure, and its result is folded into ok before the writer
    // is freed.
    ok = archive_write_close(writer) == ARCHIVE_OK && ok;
    archive_write_free(writer);
    return ok;
}

// The stored names and types as the reader sees them.
std::vector<std::pair<std::string, mode_t>> Listed(const QString& archivePath)
{
    std::vector<std::pair<std::string, mode_t>> listed;
    archive* reader = archive_read_new();
    archive_read_support_format_7zip(reader);
    archive_entry* entry = nullptr;
    // An archive that cannot be opened gives an empty list, which then fails the caller's size
    // check.
    if (archive_read_open_filename(reader, QFile::encodeName(archivePath).constData(), 16384) == ARCHIVE_OK)
        while (archive_read_next_header(reader, &entry) == ARCHIVE_OK)
            listed.emplace_back(archive_entry_pathname(entry), archive_entry_filetype(entry));
    archive_read_free(reader);
    return listed;
}

// Each test gets a fresh temporary root holding program/ and outside/. Once Pack runs, the root
// also holds source/ and the archive.
class UpdateInstallerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Every path below depends on the root, so setup stops here if it could not be made.
        ASSERT_TRUE(root_.isValid());
        // The installed program, and a neighbour that must never change.
        ASSERT_TRUE(WriteFile(Program("Benchmark"), "old benchmark", true));
        ASSERT_TRUE(WriteFile(Program("hdd"), "old hdd", true));
        ASSERT_TRUE(WriteFile(Program("kestrova.ini"), "[service]\n"));
        // The nested file gives archives an existing subfolder to replace within.
        ASSERT_TRUE(WriteFile(Program("media/mesh.x"), "old mesh"));
        ASSERT_TRUE(WriteFile(Outside("victim.txt"), "untouched"));
    }

    // An empty relative name gives the program folder itself.
    QString Program(const QString& relative = {}) const
    {
        return root_.filePath(QStringLiteral("program/") + relative);
    }
    QString Outside(const QString& relative) const { return root_.filePath(QStringLiteral("outside/") + relative); }
    QString Source(const QString& relative) const { return root_.filePath(QStringLiteral("source/") + relative); }
    QString ArchivePath() const { return root_.filePath(QStringLiteral("kestrova.7z")); }

    // Packs the given files (relative name, content, executable) with our writer.
    bool Pack(const std::vector<std::tuple<QString, QByteArray, bool>>& files)
    {
        // Each file is first written under source/ and then stored under its relative name, so the
        // archive mirrors the layout it installs.
        std::vector<SevenZipWriter::Entry> entries;
        for (const auto& [name, bytes, executable] : files) {
            if (!WriteFile(Source(name), bytes, executable))
                return false;
            entries.push_back({name, Source(name)});
        }
        // QSaveFile replaces the archive only on commit, so a failed write leaves no partial
        // archive at that path.
        QSaveFile out(ArchivePath());
        return out.open(QIODevice::WriteOnly) && SevenZipWriter::Write(out, entries, 1u << 20) && out.commit();
    }

    // Removed with its whole tree when the fixture is destroyed.
    QTemporaryDir root_;
};

TEST_F(UpdateInstallerTest, ReplacesTheProgramFilesKeepsTheRestAndLeavesNoScratch)
{
    // Two files replace existing ones and one lands in a folder that does not yet exist. hdd and
    // the settings file are not in the archive and must survive.
    ASSERT_TRUE(Pack({{"Benchmark", "new benchmark", true},
                      {"media/mesh.x", "new mesh", false},
                      {"media/effects/shadow.fx", "new effect", false}}));
    const FolderSnapshot outsideBefore = SnapshotOf(Outside(""));

    ASSERT_TRUE(UpdateInstaller::Install(ArchivePath(), Program(), kLimit));

    EXPECT_EQ(ReadFile(Program("Benchmark")), "new benchmark");
    // The executable flag is carried from the archive: set for the program, clear for the mesh.
    EXPECT_TRUE(QFileInfo(Program("Benchmark")).isExecutable());
    EXPECT_EQ(ReadFile(Program("media/mesh.x")), "new mesh");
    EXPECT_FALSE(QFileInfo(Program("media/mesh.x")).isExecutable());
    EXPECT_EQ(ReadFile(Program("media/effects/shadow.fx")), "new effect");
    EXPECT_EQ(ReadFile(Program("hdd")), "old hdd");
    EXPECT_EQ(ReadFile(Program("kestrova.ini")), "[service]\n");
    // The outside folder is compared as a whole, so any file written or changed there fails the
    // test.
    EXPECT_EQ(SnapshotOf(Outside("")), outsideBefore);
    // Neither the staging nor the saved old files stay behind.
    EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              (QStringList{"kestrova.7z", "outside", "program", "source"}));
    EXPECT_EQ(SnapshotOf(Program()).size(), 7u); // the four old files, their folder, one new folder and file
}

TEST_F(UpdateInstallerTest, HostileArchivesChangeNothingInsideOrOutside)
{
    // An absolute path into the outside folder, so a file written from it would land beside
    // victim.txt.
    const std::string absolute = Outside("planted").toStdString();
    const std::string good = "new benchmark";
    struct Case {
        const char* what;
        std::vector<RawEntry> entries;
    };
    // Each case pairs a good entry with one that climbs out through .., through an absolute name
    // or through a link. The last case writes a file through a link stored just before it.
    const Case cases[] = {
        {"parent folder", {{"Benchmark", AE_IFREG, good, {}}, {"../outside/x", AE_IFREG, "bad", {}}}},
        {"parent inside a path", {{"Benchmark", AE_IFREG, good, {}}, {"media/../../outside/x", AE_IFREG, "bad", {}}}},
        {"absolute path", {{"Benchmark", AE_IFREG, good, {}}, {absolute, AE_IFREG, "bad", {}}}},
        {"symbolic link", {{"Benchmark", AE_IFREG, good, {}}, {"media", AE_IFLNK, {}, Outside("").toStdString()}}},
        {"link then file through it",
         {{"escape", AE_IFLNK, {}, Outside("").toStdString()}, {"escape/x", AE_IFREG, "bad", {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes a fresh archive at the same path.
        QFile::remove(ArchivePath());
        ASSERT_TRUE(WriteRaw(ArchivePath(), c.entries));
        // The fixture really carries the hostile entry.
        const auto listed = Listed(ArchivePath());
        // Names and types must come back exactly as written, so the installer really meets the
        // climbing entry rather than one that libarchive rewrote.
        ASSERT_EQ(listed.size(), c.entries.size());
        for (std::size_t i = 0; i < listed.size(); ++i) {
            EXPECT_EQ(listed[i].first, c.entries[i].path);
            EXPECT_EQ(listed[i].second, c.entries[i].type);
        }
        const FolderSnapshot programBefore = SnapshotOf(Program());
        const FolderSnapshot outsideBefore = SnapshotOf(Outside(""));

        // The whole install must be refused even though Benchmark alone is harmless, so the old
        // program stays as it was.
        EXPECT_FALSE(UpdateInstaller::Install(ArchivePath(), Program(), kLimit));

        EXPECT_EQ(SnapshotOf(Program()), programBefore);
        EXPECT_EQ(SnapshotOf(Outside("")), outsideBefore);
        // The planted file must not exist at all, not merely be absent from the outside snapshot.
        EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(absolute)));
        // Three entries, the archive, outside and program: no staging folder is left. source/
        // never exists here because Pack is not used.
        EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).size(), 3);
    }
}

TEST_F(UpdateInstallerTest, DamagedArchivesLeaveTheOldProgramWhole)
{
    // Two 20000-byte files make the archive long enough for the flipped offsets. Byte 40 lies in
    // packed data and the byte 10 from the end in the header, as the case names say.
    ASSERT_TRUE(Pack({{"Benchmark", QByteArray(20000, 'b'), true}, {"media/mesh.x", QByteArray(20000, 'm'), false}}));
    const QByteArray good = ReadFile(ArchivePath());
    auto flipped = [&](qsizetype at) {
        QByteArray bytes = good;
        // XOR with the nonzero 0x55 always changes the byte, so each flipped copy differs from the
        // sound archive.
        bytes[at] = static_cast<char>(bytes[at] ^ 0x55);
        return bytes;
    };
    const std::pair<const char*, QByteArray> cases[] = {
        {"truncated", good.left(good.size() - 1)},
        {"first file's data", flipped(40)},
        {"header", flipped(good.size() - 10)},
        {"not an archive", QByteArray("not an archive")},
        {"empty", QByteArray()},
    };
    const FolderSnapshot before = SnapshotOf(Program());
    // Every damaged form is written over the same path and must be refused with the program folder
    // unchanged.
    for (const auto& [what, bytes] : cases) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(WriteFile(ArchivePath(), bytes));
        EXPECT_FALSE(UpdateInstaller::Install(ArchivePath(), Program(), kLimit));
        EXPECT_EQ(SnapshotOf(Program()), before);
    }
    // A missing archive is refused the same way.
    EXPECT_FALSE(UpdateInstaller::Install(root_.filePath("missing.7z"), Program(), kLimit));
    EXPECT_EQ(SnapshotOf(Program()), before);
}

// The archive is sound but a file cannot take its place: the files moved
// before it are taken back.
TEST_F(UpdateInstallerTest, AFileThatCannotBePlacedRollsBackTheOthers)
{
    // A folder where the archive has a file, and a link from the program folder to outside, set up
    // the two placements that must fail.
    ASSERT_TRUE(QDir().mkpath(Program("zz-folder")));
    ASSERT_TRUE(WriteFile(Program("zz-folder/keep"), "kept"));
    ASSERT_TRUE(QFile::link(Outside(""), Program("linked")));
    struct Case {
        const char* what;
        QString blocked;
    };
    for (const Case& c :
         {Case{"a folder stands at a file's name", "zz-folder"}, Case{"a link to elsewhere on the way", "linked/x"}}) {
        SCOPED_TRACE(c.what);
        // Three good entries sit beside the blocked one. Any that were placed before the failure,
        // including the new media/new folder, must be taken back.
        ASSERT_TRUE(Pack({{"Benchmark", "new benchmark", true},
                          {"media/new/deep.x", "new", false},
                          {"hdd", "new hdd", true},
                          {c.blocked, "blocked", false}}));
        const FolderSnapshot programBefore = SnapshotOf(Program());
        const FolderSnapshot outsideBefore = SnapshotOf(Outside(""));
        EXPECT_FALSE(UpdateInstaller::Install(ArchivePath(), Program(), kLimit));
        // This iteration's snapshot includes zz-folder and the link, which must both stay as they
        // were.
        EXPECT_EQ(SnapshotOf(Program()), programBefore);
        EXPECT_EQ(SnapshotOf(Outside("")), outsideBefore);
    }
}

// The limit counts the sizes the archive declares, before a byte is written:
// one over it is refused whole and its progress never starts.
TEST_F(UpdateInstallerTest, AnArchiveOverTheUnpackLimitIsRefusedBeforeAnythingIsWritten)
{
    ASSERT_TRUE(Pack({{"Benchmark", QByteArray(300000, 'b'), true},
                      {"media/mesh.x", QByteArray(200000, 'm'), false},
                      {"media/empty.x", QByteArray(), false}}));
    // 300000 + 200000 + 0: the empty file adds nothing to the declared total.
    const qint64 total = 500000;
    ASSERT_EQ(SevenZipExtractor::DeclaredSize(ArchivePath()), total);
    const FolderSnapshot before = SnapshotOf(Program());
    struct Case {
        qint64 limit;
        bool installed;
    };
    // One byte under the total and a tiny limit are both refused, while exactly the total
    // installs, so the limit is inclusive.
    for (const Case& c : {Case{total - 1, false}, Case{1, false}, Case{total, true}}) {
        SCOPED_TRACE(c.limit);
        std::vector<std::pair<qint64, qint64>> heard;
        // The callback records each (written, of) progress pair.
        const bool installed =
            UpdateInstaller::Install(ArchivePath(), Program(), c.limit,
                                     [&heard](qint64 written, qint64 of) { heard.emplace_back(written, of); });
        EXPECT_EQ(installed, c.installed);
        // Refused or installed, the root holds the same four entries, so no staging folder is left
        // either way.
        EXPECT_EQ(QDir(root_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
                  (QStringList{"kestrova.7z", "outside", "program", "source"}));
        if (!c.installed) {
            EXPECT_TRUE(heard.empty());
            EXPECT_EQ(SnapshotOf(Program()), before);
            continue;
        }
        EXPECT_EQ(ReadFile(Program("Benchmark")), QByteArray(300000, 'b'));
        ASSERT_FALSE(heard.empty());
        // The last report must be (500000, 500000), and each report must have written more than
        // the one before.
        EXPECT_EQ(heard.back(), std::make_pair(total, total));
        for (std::size_t i = 1; i < heard.size(); ++i)
            EXPECT_LT(heard[i - 1].first, heard[i].first);
    }
}

// Whatever the headers say, the extraction writes no more than its limit:
// the entry that would pass it stops everything.
TEST_F(UpdateInstallerTest, TreeExtractionStopsAtItsByteLimit)
{
    ASSERT_TRUE(Pack({{"a", QByteArray(300000, 'a'), false}, {"b/c", QByteArray(300000, 'c'), false}}));
    struct Case {
        qint64 limit;
        bool extracted;
    };
    // 600000 is exactly both files and succeeds. One byte less fails, as does a limit that only
    // the first file fits and one below the first file.
    for (const Case& c : {Case{600000, true}, Case{599999, false}, Case{300000, false}, Case{1000, false}}) {
        SCOPED_TRACE(c.limit);
        // Each limit extracts into its own folder, so cases never see each other's files.
        const QString folder = root_.filePath(QStringLiteral("tree%1").arg(c.limit));
        qint64 last = 0;
        // The callback keeps only the last byte count reported.
        EXPECT_EQ(SevenZipExtractor::ExtractTree(ArchivePath(), folder, c.limit, [&last](qint64 n) { last = n; }),
                  c.extracted);
        qint64 onDisk = 0;
        for (const auto& [path, what] : SnapshotOf(folder))
            if (QFileInfo(folder + u'/' + path).isFile())
                onDisk += QFileInfo(folder + u'/' + path).size();
        // Whatever the outcome, no more than the limit is on disk, and the last reported count
        // matches what is there. A partial tree may remain after a refusal.
        EXPECT_LE(onDisk, c.limit);
        EXPECT_EQ(last, onDisk);
        if (c.extracted) {
            EXPECT_EQ(onDisk, 600000);
        }
    }
}

// What a killed installation leaves is its staging folder, beside the
// program folder or inside it; only those go, nothing that merely looks alike.
TEST_F(UpdateInstallerTest, LeftoversOfAKilledInstallationAreRemoved)
{
    // The name a real installation gives its staging folder.
    ASSERT_TRUE(Pack({{"Benchmark", QByteArray(1000, 'b'), true}}));
    // The staging folder exists while progress is reported, so its real name is caught from inside
    // the callback by the .program-* pattern.
    QStringList staging;
    ASSERT_TRUE(UpdateInstaller::Install(ArchivePath(), Program(), kLimit, [&](qint64, qint64) {
        staging = QDir(root_.path()).entryList({QStringLiteral(".program-*")}, QDir::Dirs | QDir::Hidden);
    }));
    // Exactly one staging folder was seen beside the program folder.
    ASSERT_EQ(staging.size(), 1);

    ASSERT_TRUE(WriteFile(Outside("kept/file"), "kept"));
    struct Case {
        QString path;
        bool removed;
    };
    // Removed: the real staging name, .program-update- with six more characters beside the program
    // folder, and the same name directly inside it. Kept: the previous-copy name, suffixes of
    // seven or three characters, another prefix, a match one level deeper, and a name without the
    // dot.
    const Case cases[] = {
        {root_.filePath(staging[0]), true},
        {root_.filePath(".program-update-Ab3XyZ"), true},
        {Program(".program-update-qwerty"), true},
        {root_.filePath(".program-previous-Ab3XyZ"), false},
        {root_.filePath(".program-update-toolong"), false},
        {root_.filePath(".program-update-Ab3"), false},
        {root_.filePath(".other-update-Ab3XyZ"), false},
        {Program("media/.program-update-Ab3XyZ"), false},
        {Program("program-update-Ab3XyZ"), false},
    };
    // Each case becomes a folder holding a nested file, so removal must take whole trees.
    for (const Case& c : cases)
        ASSERT_TRUE(WriteFile(c.path + QStringLiteral("/deep/file"), QByteArray(1000, 'x')));
    // A link of that name leads elsewhere: neither it nor its target goes;
    // links inside a staging folder go without what they lead to.
    ASSERT_TRUE(QFile::link(Outside("kept"), root_.filePath(".program-update-LnK123")));
    ASSERT_TRUE(QFile::link(Outside("kept"), root_.filePath(".program-update-Ab3XyZ/deep/folder")));
    ASSERT_TRUE(QFile::link(Outside("kept/file"), Program(".program-update-qwerty/file")));
    const FolderSnapshot outside = SnapshotOf(Outside(""));

    // Given only the program folder, the cleanup is expected to search both its parent and the
    // folder itself.
    UpdateInstaller::RemoveLeftovers(Program());

    for (const Case& c : cases)
        EXPECT_EQ(QFileInfo::exists(c.path), !c.removed) << c.path.toStdString();
    // The link named like a staging folder is left in place as a link.
    EXPECT_TRUE(QFileInfo(root_.filePath(".program-update-LnK123")).isSymLink());
    EXPECT_EQ(SnapshotOf(Outside("")), outside);
    // The program's own files are untouched by the cleanup.
    EXPECT_EQ(ReadFile(Program("Benchmark")), QByteArray(1000, 'b'));
}

} // namespace
