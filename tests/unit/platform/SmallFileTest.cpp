/*
 * Checks SmallFile::Read against one temporary folder that holds a 64-byte file, a 65-byte file,
 * an empty file, a FIFO and a subfolder, always with a limit of 64 bytes. Each case expects a
 * status, an errno value and the content. It then checks FileSystemSpace::Of for the same folder
 * against QStorageInfo, and for a path whose folder does not exist.
 */
#include "platform/SmallFile.h"
#include "platform/FileSystemSpace.h"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Creates or truncates the file and succeeds only when every byte was written. A short write fails
// the setup assertion, so a fixture of the wrong size cannot slip through.
bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

TEST(SmallFile, ReadsWholeRegularFilesUpToTheLimitAndNamesEveryRefusal)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 64 bytes is exactly the limit passed to Read below, so this file must be read whole, while
    // the 65-byte file just over it must be refused.
    const QByteArray exact(64, 'a');
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("exact")), exact));
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("over")), QByteArray(65, 'b')));
    ASSERT_TRUE(Write(dir.filePath(QStringLiteral("empty")), {}));
    // A FIFO without a writer: refused at once, not waited on.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("fifo"))).constData(), 0644), 0);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder")));

    struct Case {
        const char* name;
        SmallFile::Status status;
        int error;
        QByteArray content;
    };
    // Refusals for a file's kind or size expect error 0. Only system failures carry an errno: a
    // missing name gives ENOENT, and "exact/below" treats a regular file as a folder, so it gives
    // ENOTDIR and is reported as Failed rather than Missing.
    const Case cases[] = {
        {"exact", SmallFile::Status::Read, 0, exact},
        {"empty", SmallFile::Status::Read, 0, {}},
        {"over", SmallFile::Status::TooLarge, 0, {}},
        {"fifo", SmallFile::Status::NotRegular, 0, {}},
        {"folder", SmallFile::Status::NotRegular, 0, {}},
        {"missing", SmallFile::Status::Missing, ENOENT, {}},
        {"exact/below", SmallFile::Status::Failed, ENOTDIR, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SmallFile::Result result = SmallFile::Read(dir.filePath(QString::fromLatin1(c.name)), 64);
        EXPECT_EQ(result.status, c.status);
        EXPECT_EQ(result.error, c.error);
        EXPECT_EQ(result.content, c.content);
    }
}

// statvfs as Qt reads it independently; the room left changes as others
// write, so only the size is compared exactly.
TEST(FileSystemSpace, SizeOfTheFileSystemHoldingAPath)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::optional<FileSystemSpace> space = FileSystemSpace::Of(dir.path());
    ASSERT_TRUE(space.has_value());
    EXPECT_EQ(space->totalBytes, static_cast<std::uint64_t>(QStorageInfo(dir.path()).bytesTotal()));
    EXPECT_LE(space->availableBytes, space->totalBytes);
    // A path under a missing folder yields no value, rather than the figures of some existing
    // parent.
    EXPECT_FALSE(FileSystemSpace::Of(dir.filePath(QStringLiteral("missing/below"))).has_value());
}
