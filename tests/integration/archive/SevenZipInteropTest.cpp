/*
 * Checks that the project's 7z code and the external 7zz tool understand each other, in both
 * directions. Each test builds input files in a fresh temporary folder. It then either packs them
 * with SevenZipArchive or SevenZipWriter and has 7zz test, list and extract them, or packs them
 * with 7zz and extracts them with SevenZipArchive or SevenZipExtractor. The helpers run the tool,
 * make reproducible file contents and pull fields out of 7zz's technical listing. Every path goes
 * through the fixture's At, so a test's files all sit in one QTemporaryDir that is removed with
 * the fixture.
 */
#include "archive/SevenZipArchive.h"
#include "archive/SevenZipExtractor.h"
#include "archive/SevenZipWriter.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <random>
#include <unistd.h>

// Our archives against the real 7-Zip command line tool, both ways.

namespace
{

// exitCode is -1 when the tool failed to start, ran past the timeout or crashed; output then holds
// the process error string instead of the tool's text.
struct ToolRun {
    int exitCode;
    QString output;
};

// Runs 7zz in workingFolder so relative archive names resolve there, and waits at most 60 s. A
// crash also maps to -1, so an exit by signal can never pass as code 0.
ToolRun SevenZip(const QStringList& arguments, const QString& workingFolder)
{
    QProcess process;
    process.setWorkingDirectory(workingFolder);
    // Merged channels keep the tool's errors in output, so a failing expectation prints everything
    // 7zz said, in order.
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("7zz"), arguments);
    if (!process.waitForFinished(60000))
        return {-1, process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAll())};
}

QByteArray Read(const QString& path)
{
    QFile file(path);
    // An unreadable or missing file gives an empty QByteArray rather than an error.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed ASSERT here returns only from this helper; the calling test goes on running but is
    // already marked failed.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

QByteArray Lines(int count, int seed)
{
    // std::mt19937 yields a fixed sequence for each seed, so the same (count, seed) always gives
    // the same text. For example, Lines(4000, 1) is 4000 CRLF-ended numbers below 10,000,000.
    std::mt19937 random(seed);
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += QByteArray::number(random() % 10000000) + "\r\n";
    return text;
}

QByteArray Png()
{
    // Every pixel is computed from x and y, with alpha falling from 255 at x = 0, so the image
    // content is the same on each run.
    QImage picture(160, 120, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            picture.setPixel(x, y, qRgba(x * 3, y * 2, (x ^ y) & 0xFF, 255 - x));
    // QImage::save writes to a file, so the PNG goes through a scratch folder that is deleted when
    // the function returns, after its bytes are read.
    QTemporaryDir dir;
    picture.save(dir.filePath("p.png"), "PNG");
    return Read(dir.filePath("p.png"));
}

// The values of one key in 7zz's technical listing, entries only.
QStringList Field(const QString& listing, const QString& key)
{
    QStringList values;
    // Only text after the first dashed line is searched, which skips the listing's archive-level
    // header and its own "Path = " line. From "Path = a4.txt" the value taken is "a4.txt", i.e.
    // mid(4 + 3).
    const QString entries = listing.section(QStringLiteral("----------\n"), 1);
    for (const QString& line : entries.split(u'\n'))
        if (line.startsWith(key + QStringLiteral(" = ")))
            values << line.mid(key.size() + 3);
    return values;
}

class SevenZipInterop : public testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp skips the test body, so no test runs without a usable folder or
        // without 7zz on the PATH.
        ASSERT_TRUE(dir_.isValid());
        ASSERT_FALSE(QStandardPaths::findExecutable(QStringLiteral("7zz")).isEmpty())
            << "7zz (Debian package 7zip) is needed; scripts/setup installs it";
    }
    QString At(const QString& name) const { return dir_.filePath(name); }

    QTemporaryDir dir_;
};

} // namespace

TEST_F(SevenZipInterop, SevenZipAcceptsOurArchives)
{
    ASSERT_TRUE(QDir(At("data")).mkpath("."));
    Write(At("data/logo4.png"), Png());
    Write(At("data/a4.txt"), Lines(4000, 1));
    Write(At("data/b4.txt"), Lines(4800, 2));
    Write(At("data/empty.txt"), {});
    Write(At("data/empty2.txt"), {});
    // Ten entries, so the list of empty ones runs into a second byte; each
    // with its own time and owner bits, so a mixed-up entry shows.
    QStringList many;
    QStringList manyNames;
    const QFileDevice::Permissions owner[] = {
        QFileDevice::ReadOwner | QFileDevice::WriteOwner,
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner,
        QFileDevice::ReadOwner,
    };
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("f%1.txt").arg(i);
        const QString path = At("data/" + name);
        // Four of the ten files are empty (1, 2, 5, 8). The others get 50·(i+1) lines, e.g. f9.txt
        // gets 500 lines from seed 19.
        const bool empty = i == 1 || i == 2 || i == 5 || i == 8;
        Write(path, empty ? QByteArray() : Lines(50 * (i + 1), 10 + i));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // Each file gets its own day, 3 + i February, and a time with milliseconds. The check
        // further on compares times to the millisecond, so the stored time must keep sub-second
        // precision.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 2, 3 + i), QTime(4, 5, 6, 789), Qt::UTC),
                                     QFileDevice::FileModificationTime));
        file.close();
        // owner[i % 3] cycles through rw, rwx and r-only for the owner, e.g. f4.txt gets rwx.
        ASSERT_TRUE(QFile::setPermissions(path, owner[i % 3] | QFileDevice::ReadGroup));
        many << "data/" + name;
        manyNames << name;
    }

    struct Case {
        const char* archive;
        QStringList files;
        QStringList names;
    };
    // mixed.7z puts an empty file between two full ones, and empty.7z holds no data at all.
    // Together they check ordering and the no-stream case.
    const Case cases[] = {
        {"gfx4.7z", {"data/logo4.png"}, {"logo4.png"}},
        {"txt4.7z", {"data/a4.txt", "data/b4.txt"}, {"a4.txt", "b4.txt"}},
        {"mixed.7z", {"data/b4.txt", "data/empty.txt", "data/a4.txt"}, {"b4.txt", "empty.txt", "a4.txt"}},
        {"empty.7z", {"data/empty.txt", "data/empty2.txt"}, {"empty.txt", "empty2.txt"}},
        {"many.7z", many, manyNames},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.archive);
        SevenZipArchive archive;
        archive.SetFileName(At(c.archive));
        for (const QString& file : c.files)
            archive.AddFile(At(file));
        ASSERT_TRUE(archive.Pack());

        // "t" makes 7zz decompress and verify every entry without writing anything.
        const ToolRun test = SevenZip({"t", c.archive}, dir_.path());
        EXPECT_EQ(test.exitCode, 0) << test.output.toStdString();
        EXPECT_TRUE(test.output.contains("Everything is Ok")) << test.output.toStdString();

        const ToolRun list = SevenZip({"l", "-slt", c.archive}, dir_.path());
        ASSERT_EQ(list.exitCode, 0) << list.output.toStdString();
        // Stored names must come back in the order the files were added, without the data/ folder.
        EXPECT_EQ(Field(list.output, "Path"), c.names);
        // "Solid = -" is 7zz's mark for a non-solid archive.
        EXPECT_TRUE(list.output.contains("Solid = -")) << list.output.toStdString();
        // Counts the files that have bytes: 1, 2, 2, 0 and 6 for the five cases in turn.
        const int streams = static_cast<int>(std::count_if(
            c.files.begin(), c.files.end(), [&](const QString& f) { return QFileInfo(At(f)).size() > 0; }));
        // An empty file has no stream and so no method.
        QStringList methods = Field(list.output, "Method");
        // Entries without a method yield empty values here; removing them leaves one value per
        // stream.
        methods.removeAll(QString());
        EXPECT_EQ(methods, QStringList(streams, QStringLiteral("LZMA:12")))
            << "an 8-byte dictionary is recorded as the smallest standard size, 4 KiB";
        // For empty.7z this expects "Blocks = 0", and for many.7z "Blocks = 6".
        EXPECT_TRUE(list.output.contains(QStringLiteral("Blocks = %1\n").arg(streams))) << "one folder per file";

        // Each archive extracts into its own folder, so files from different cases cannot mix.
        const QString out = QStringLiteral("x-") + c.archive;
        const ToolRun extract = SevenZip({"x", "-o" + out, c.archive}, dir_.path());
        ASSERT_EQ(extract.exitCode, 0) << extract.output.toStdString();
        const QFileDevice::Permissions ownerBits =
            QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner;
        for (int i = 0; i < c.files.size(); ++i) {
            SCOPED_TRACE(c.names[i].toStdString());
            const QFileInfo extracted(At(out + "/" + c.names[i]));
            const QFileInfo source(At(c.files[i]));
            EXPECT_EQ(Read(extracted.filePath()), Read(source.filePath()));
            EXPECT_EQ(extracted.lastModified().toMSecsSinceEpoch(), source.lastModified().toMSecsSinceEpoch());
            // 7zz applies the umask, which leaves the owner's bits alone.
            EXPECT_EQ(extracted.permissions() & ownerBits, source.permissions() & ownerBits);
        }
    }
}

TEST_F(SevenZipInterop, ArchivesOfSevenZipExtractWithOurs)
{
    ASSERT_TRUE(QDir(At("src/sub")).mkpath("."));
    Write(At("src/a1.txt"), Lines(3000, 3));
    Write(At("src/sub/b1.txt"), Lines(3000, 4));
    Write(At("src/logo1.png"), Png());

    // Three archive forms: LZMA with a 4 KiB dictionary, best level and no solid block; LZMA2
    // solid; and 7zz's fastest level with its default method.
    const QStringList methods[] = {
        {"-m0=LZMA:d=4k", "-mx=9", "-ms=off"},
        {"-m0=LZMA2", "-ms=on"},
        {"-mx=1"},
    };
    int index = 0;
    for (const QStringList& method : methods) {
        SCOPED_TRACE(method.join(' ').toStdString());
        const QString name = QStringLiteral("made%1.7z").arg(index++);
        // Runs inside src with "." so stored names are relative and include sub/. The archive is
        // written one level up so that it is not added to itself.
        const ToolRun make = SevenZip(QStringList{"a", "-t7z"} + method + QStringList{"../" + name, "."}, At("src"));
        ASSERT_EQ(make.exitCode, 0) << make.output.toStdString();

        SevenZipArchive archive;
        archive.SetFileName(At(name));
        const QString out = At("out-" + name);
        archive.SetBaseFolder(out);
        // Stored folders are dropped: sub/b1.txt lands beside the others.
        EXPECT_EQ(archive.Extract(), 3);
        EXPECT_EQ(Read(out + "/a1.txt"), Read(At("src/a1.txt")));
        EXPECT_EQ(Read(out + "/b1.txt"), Read(At("src/sub/b1.txt")));
        EXPECT_EQ(Read(out + "/logo1.png"), Read(At("src/logo1.png")));
        // The stored folder must not be created either.
        EXPECT_FALSE(QFileInfo::exists(out + "/sub"));

        // The same archive damaged in its packed data extracts nothing.
        QByteArray bytes = Read(At(name));
        // Flips one bit at a third of the file's length.
        bytes[bytes.size() / 3] = static_cast<char>(bytes[bytes.size() / 3] ^ 0x20);
        Write(At("damaged.7z"), bytes);
        archive.SetFileName(At("damaged.7z"));
        archive.SetBaseFolder(At("damaged-out"));
        EXPECT_EQ(archive.Extract(), 0);
        // Nothing partial may be left behind: a failed extraction leaves the target folder empty.
        EXPECT_TRUE(QDir(At("damaged-out")).isEmpty());
    }
}

TEST_F(SevenZipInterop, LinksInAnArchiveAreRefused)
{
    ASSERT_TRUE(QDir(At("src")).mkpath("."));
    Write(At("src/real.txt"), Lines(100, 5));
    // An absolute link pointing outside the archive's folder.
    ASSERT_EQ(::symlink("/etc/passwd", QFile::encodeName(At("src/link.txt")).constData()), 0);
    // -snl makes 7zz store the link itself rather than the file it points to.
    const ToolRun make = SevenZip({"a", "-t7z", "-snl", "../links.7z", "real.txt", "link.txt"}, At("src"));
    ASSERT_EQ(make.exitCode, 0) << make.output.toStdString();
    ASSERT_TRUE(SevenZip({"l", "-slt", "links.7z"}, dir_.path()).output.contains("lrwx")) << "link stored as a link";

    SevenZipArchive archive;
    archive.SetFileName(At("links.7z"));
    archive.SetBaseFolder(At("out"));
    // Only real.txt counts as extracted; the link entry is skipped.
    EXPECT_EQ(archive.Extract(), 1);
    EXPECT_EQ(Read(At("out/real.txt")), Read(At("src/real.txt")));
    EXPECT_FALSE(QFileInfo::exists(At("out/link.txt")));
    // isSymLink looks at the path itself, so a link would show here even though its target exists.
    EXPECT_FALSE(QFileInfo(At("out/link.txt")).isSymLink());
}

// The update archive's form: folders in the stored names, executable bits,
// a larger dictionary; both ways with the real tool, links still refused.
TEST_F(SevenZipInterop, TreesWithFoldersAndModesBothWays)
{
    ASSERT_TRUE(QDir(At("tree/media/effects")).mkpath("."));
    Write(At("tree/Benchmark"), Lines(3000, 6));
    // Adds execute bits for owner and others, which must survive both directions.
    ASSERT_TRUE(QFile::setPermissions(At("tree/Benchmark"), QFile::permissions(At("tree/Benchmark")) |
                                                                QFileDevice::ExeOwner | QFileDevice::ExeOther));
    Write(At("tree/media/effects/shadow.fx"), Lines(200, 7));
    Write(At("tree/media/mesh.x"), Lines(300, 8));
    // Each entry pairs the name stored in the archive, folders included, with its source file.
    const std::vector<SevenZipWriter::Entry> entries = {
        {"Benchmark", At("tree/Benchmark")},
        {"media/effects/shadow.fx", At("tree/media/effects/shadow.fx")},
        {"media/mesh.x", At("tree/media/mesh.x")},
    };
    QFile out(At("ours.7z"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // 1u << 20 is a 1 MiB dictionary, which 7zz lists as LZMA:20.
    ASSERT_TRUE(SevenZipWriter::Write(out, entries, 1u << 20));
    out.close();

    const ToolRun list = SevenZip({"l", "-slt", "ours.7z"}, dir_.path());
    ASSERT_EQ(list.exitCode, 0) << list.output.toStdString();
    EXPECT_EQ(Field(list.output, "Path"), (QStringList{"Benchmark", "media/effects/shadow.fx", "media/mesh.x"}));
    EXPECT_EQ(Field(list.output, "Method"), (QStringList{"LZMA:20", "LZMA:20", "LZMA:20"}));
    const ToolRun extract = SevenZip({"x", "-o" + At("by7zz"), "ours.7z"}, dir_.path());
    ASSERT_EQ(extract.exitCode, 0) << extract.output.toStdString();
    for (const auto& entry : entries)
        EXPECT_EQ(Read(At("by7zz/" + entry.storedName)), Read(entry.path)) << entry.storedName.toStdString();
    EXPECT_TRUE(QFileInfo(At("by7zz/Benchmark")).isExecutable());

    // 7zz is given the media folder, so the archive also holds folder entries next to the files.
    ASSERT_EQ(SevenZip({"a", "-t7z", "../theirs.7z", "Benchmark", "media"}, At("tree")).exitCode, 0);
    ASSERT_TRUE(SevenZipExtractor::ExtractTree(At("theirs.7z"), At("byours")));
    for (const auto& entry : entries)
        EXPECT_EQ(Read(At("byours/" + entry.storedName)), Read(entry.path)) << entry.storedName.toStdString();
    EXPECT_TRUE(QFileInfo(At("byours/Benchmark")).isExecutable());
    // A file stored without execute bits must not gain them on extraction.
    EXPECT_FALSE(QFileInfo(At("byours/media/mesh.x")).isExecutable());

    // A link to a folder outside the tree, stored as a link by -snl below.
    ASSERT_EQ(::symlink("/etc", QFile::encodeName(At("tree/media/etc")).constData()), 0);
    ASSERT_EQ(SevenZip({"a", "-t7z", "-snl", "../linked.7z", "Benchmark", "media"}, At("tree")).exitCode, 0);
    // ExtractTree reports failure for an archive that holds a link.
    EXPECT_FALSE(SevenZipExtractor::ExtractTree(At("linked.7z"), At("linked")));
}
