/*
 * Tests DataFiles, which lists the benchmark's temporary files under a data folder and removes
 * them. The fixture builds a temporary root with data/hdd, data/gfx and data/txt, then writes
 * every catalogued file, so each test starts with the full set on disk. The tests check the
 * catalogue's order and size. They check that clean-up keeps the folders and unrelated files, and
 * spares hdd files while a FolderLock holds hdd/. They also check that it goes on past a file it
 * cannot remove, sweeps hidden temporaries of interrupted writes, leaves a symlinked folder's
 * target alone, and derives default paths from the executable's folder.
 */
#include "bench/cpu/DataFiles.h"

#include "CpuFixtures.h"
#include "platform/FolderLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <unistd.h>

namespace
{

class DataFilesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A QTemporaryDir can fail to create its folder, and every later step writes under it.
        ASSERT_TRUE(root_.isValid());
        // The catalogue names files inside hdd/, gfx/ and txt/, so those folders are made before
        // any file is written into them.
        for (const char* folder : {"data/hdd", "data/gfx", "data/txt"})
            ASSERT_TRUE(QDir(root_.path()).mkpath(QString::fromLatin1(folder)));
        for (const QString& file : files_.TemporaryFiles())
            ASSERT_TRUE(CpuFixtures::WriteFile(file, "x"));
    }

    QTemporaryDir root_;
    // Members are initialised in declaration order, so root_ already exists and has its path when
    // files_ is built from it; swapping the two declarations would hand DataFiles an invalid path.
    DataFiles files_{root_.path()};
};

} // namespace

TEST_F(DataFilesTest, CatalogueIsSixtySixFilesInDeletionOrder)
{
    const QStringList files = files_.TemporaryFiles();
    ASSERT_EQ(files.size(), 66);
    // A set built from the list keeps its size of 66 only if no path repeats.
    EXPECT_EQ(QSet<QString>(files.begin(), files.end()).size(), 66);
    const QString data = root_.path() + QStringLiteral("/data/");
    // DataFolder keeps its trailing slash, so relative names are appended directly.
    EXPECT_EQ(files_.DataFolder(), data);
    // Each worker owns eight files, and they come worker by worker. Eight workers give entries 0
    // to 63, and the two hdd files follow at 64 and 65.
    const QStringList firstWorker = {"a0.txt",  "b0.txt",     "logo0.png",  "gfx0.7z",
                                     "txt0.7z", "txt/a0.txt", "txt/b0.txt", "gfx/logo0.png"};
    for (int i = 0; i < firstWorker.size(); ++i)
        EXPECT_EQ(files[i], data + firstWorker[i]);
    // Entry 8 is the first file of worker 1.
    EXPECT_EQ(files[8], data + "a1.txt");
    // Entry 63 is the last file of worker 7, the final worker block.
    EXPECT_EQ(files[63], data + "gfx/logo7.png");
    EXPECT_EQ(files[64], data + "hdd/testdata1.dat");
    EXPECT_EQ(files[65], data + "hdd/testdata2.dat");
}

TEST_F(DataFilesTest, CleanUpRemovesEveryFileAndKeepsTheFolders)
{
    // This file sits in hdd/ but is not catalogued, so clean-up must not touch it.
    const QString unrelated = files_.Path("hdd/other.dat");
    ASSERT_TRUE(CpuFixtures::WriteFile(unrelated, "keep"));

    files_.RemoveTemporaryData();

    for (const QString& file : files_.TemporaryFiles())
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& folder : {files_.DataFolder(), files_.HddFolder(), files_.GfxFolder(), files_.TxtFolder()})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
    EXPECT_TRUE(QFileInfo::exists(unrelated));
    // A second clean-up finds nothing and says nothing.
    files_.RemoveTemporaryData();
}

// An hdd measuring in hdd/ (started by hand, or from another program folder
// sharing the data folder) holds the folder: its files are not pulled from
// under it, the rest still goes, and once it has ended they go too.
TEST_F(DataFilesTest, HddFilesStayWhileAnotherHddHoldsTheFolder)
{
    {
        // The lock is held only for this block. The hdd files must survive while it is held and go
        // in the clean-up after the block ends.
        const FolderLock measuring(files_.HddFolder());
        ASSERT_EQ(measuring.Get(), FolderLock::State::Held);
        files_.RemoveTemporaryData();
        for (const QString& file : files_.TemporaryFiles())
            EXPECT_EQ(QFileInfo::exists(file), file.startsWith(files_.HddFolder())) << file.toStdString();
    }
    files_.RemoveTemporaryData();
    EXPECT_FALSE(QFileInfo::exists(files_.HddData(1)));
    EXPECT_FALSE(QFileInfo::exists(files_.HddData(2)));
}

TEST_F(DataFilesTest, ReadOnlyFileStaysAndTheRestGoOn)
{
    // This is one catalogued file, made read-only so that the clean-up meets a file it leaves in
    // place.
    const QString readOnly = files_.RandomNumbers(3);
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly).constData(), 0444), 0);

    files_.RemoveTemporaryData();

    EXPECT_TRUE(QFileInfo::exists(readOnly));
    for (const QString& file : files_.TemporaryFiles()) {
        if (file != readOnly) {
            EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
        }
    }
    ::chmod(QFile::encodeName(readOnly).constData(), 0644);
}

// An interrupted write leaves a hidden name: a dot, the catalogued name, a dot and a random
// suffix. Such names are removed in the data folder and in its subfolders.
TEST_F(DataFilesTest, CleanUpRemovesTheTemporariesOfAnInterruptedWrite)
{
    // What a run killed between writing and renaming leaves beside its files.
    const QString logo = files_.Path(QStringLiteral(".logo3.png.k2x9a"));
    const QString archive = files_.Path(QStringLiteral("gfx/.logo5.png.7wq"));
    // Hidden files that are not such temporaries stay.
    const QString foreign = files_.Path(QStringLiteral(".logo3.png"));
    // Neither a hidden copy of a catalogued name without a suffix, nor a suffixed name that
    // matches no catalogued file, counts as such a temporary.
    const QString other = files_.Path(QStringLiteral(".notes.txt.1"));
    for (const QString& path : {logo, archive, foreign, other})
        ASSERT_TRUE(CpuFixtures::WriteFile(path, "x"));

    files_.RemoveTemporaryData();

    EXPECT_FALSE(QFileInfo::exists(logo));
    EXPECT_FALSE(QFileInfo::exists(archive));
    EXPECT_TRUE(QFileInfo::exists(foreign));
    EXPECT_TRUE(QFileInfo::exists(other));
}

TEST_F(DataFilesTest, CleanUpNeverDeletesThroughALinkedFolder)
{
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("testdata1.dat"));
    // The file outside has the same name as a catalogued hdd file, so a clean-up that followed the
    // link would delete it.
    ASSERT_TRUE(CpuFixtures::WriteFile(outside, "someone else's"));
    ASSERT_TRUE(QDir(files_.HddFolder()).removeRecursively());
    // The real hdd folder is replaced by a symbolic link to the other temporary folder.
    ASSERT_EQ(::symlink(QFile::encodeName(elsewhere.path()).constData(),
                        QFile::encodeName(files_.Path(QStringLiteral("hdd"))).constData()),
              0);

    files_.RemoveTemporaryData();

    EXPECT_TRUE(QFileInfo::exists(outside));
    // Refusing the linked folder does not stop the removal of files elsewhere in the catalogue.
    EXPECT_FALSE(QFileInfo::exists(files_.RandomNumbers(3))); // the rest still goes
}

TEST(DataFiles, DefaultPathsFollowTheProgramFolder)
{
    const DataFiles files;
    // On Linux, /proc/self/exe resolves to the running test binary, so the expected folder is
    // data/ beside the executable.
    const QString folder = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath() + QStringLiteral("/data/");
    EXPECT_EQ(files.DataFolder(), folder);
    EXPECT_EQ(files.TxtArchive(5), folder + "txt5.7z");
    EXPECT_EQ(files.GfxLogo(2), folder + "gfx/logo2.png");
}
