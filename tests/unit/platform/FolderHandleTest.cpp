/*
 * Checks FolderHandle and FileHandle. A folder opened from a path works on names relative to
 * itself: Look describes an entry as a FileEntry (kind, writable, link count, allocated bytes)
 * without following links, and it can open, make, rename and remove entries. The path forms
 * LookPath and LookPathItself do the same without a held folder. Failures return false, -1, an
 * unopened handle or no entry, with errno set.
 */
#include "platform/FolderHandle.h"
#include "platform/FileHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What a name is, told without following it: the data folder's checks rest on it.
TEST(FolderHandle, LooksAtNamesWithoutFollowingThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray root = QFile::encodeName(dir.path()) + '/';
    {
        QFile file(dir.filePath(QStringLiteral("file")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The read-only mode makes Look report the file as not writable, and the hard link "second"
    // raises its link count to 2.
    ASSERT_EQ(::chmod(root + "file", 0444), 0);
    ASSERT_EQ(::link(root + "file", root + "second"), 0);
    ASSERT_EQ(::symlink(root + "file", root + "link"), 0);
    ASSERT_EQ(::mkfifo(root + "fifo", 0644), 0);
    ASSERT_EQ(::mkdir(root + "folder", 0755), 0);

    const FolderHandle folder = FolderHandle::OpenPath(root);
    ASSERT_TRUE(folder.IsOpen());
    struct Case {
        const char* name;
        FileEntry::Kind kind;
        bool writable;
        std::uint64_t links;
    };
    // The symlink reports its own entry: Link kind, writable and one link, not the read-only
    // target with two links.
    const Case cases[] = {
        {"file", FileEntry::Kind::Regular, false, 2},
        {"link", FileEntry::Kind::Link, true, 1},
        {"fifo", FileEntry::Kind::Other, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<FileEntry> entry = folder.Look(c.name);
        ASSERT_TRUE(entry.has_value());
        EXPECT_EQ(entry->kind, c.kind);
        EXPECT_EQ(entry->writable, c.writable);
        EXPECT_EQ(entry->links, c.links);
    }
    EXPECT_EQ(folder.Look("folder")->kind, FileEntry::Kind::Folder);
    EXPECT_FALSE(folder.Look("missing").has_value());
    // The path form follows the link, unless asked to look at the name itself.
    EXPECT_EQ(FolderHandle::LookPath(root + "link")->kind, FileEntry::Kind::Regular);
    EXPECT_EQ(FolderHandle::LookPathItself(root + "link")->kind, FileEntry::Kind::Link);
    EXPECT_EQ(FolderHandle::LookPathItself(root + "folder")->kind, FileEntry::Kind::Folder);
    EXPECT_FALSE(FolderHandle::LookPathItself(root + "missing").has_value());

    // A link is never opened as a folder or a file.
    ASSERT_EQ(::symlink(root + "folder", root + "folderlink"), 0);
    // A symlink to a folder is refused with ENOTDIR, and a symlink opened as a file with
    // O_NOFOLLOW is refused with ELOOP.
    EXPECT_FALSE(folder.OpenFolder("folderlink").IsOpen());
    EXPECT_EQ(errno, ENOTDIR);
    EXPECT_TRUE(folder.OpenFolder("folder").IsOpen());
    EXPECT_EQ(folder.OpenFile("link", O_RDONLY | O_NOFOLLOW), -1);
    EXPECT_EQ(errno, ELOOP);
}

// The room a file takes, not its length: a file with a hole takes none for
// it, one written takes at least what was written.
TEST(FolderHandle, TellsTheRoomAFileTakes)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderHandle folder = FolderHandle::OpenPath(QFile::encodeName(dir.path()));
    {
        FileHandle sparse(folder.OpenFile("sparse", O_WRONLY | O_CREAT | O_EXCL));
        ASSERT_TRUE(sparse.IsOpen());
    }
    // Growing the empty file by truncate leaves a 1 MiB length with no data written, and Look
    // reports 0 allocated bytes for it.
    ASSERT_EQ(::truncate(QFile::encodeName(dir.filePath(QStringLiteral("sparse"))).constData(), 1 << 20), 0);
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("sparse"))).size(), 1 << 20);
    EXPECT_EQ(folder.Look("sparse")->allocatedBytes, 0u);

    FileHandle written(folder.OpenFile("written", O_WRONLY | O_CREAT | O_EXCL));
    ASSERT_TRUE(written.IsOpen());
    const std::vector<std::byte> block(65536, std::byte{0x5A});
    ASSERT_TRUE(written.Write(block.data(), block.size()));
    // The file is synced before Look, so the written 64 KiB is counted after it has been flushed.
    ASSERT_TRUE(written.Sync());
    EXPECT_GE(written.Look()->allocatedBytes, 65536u);
}

TEST(FolderHandle, MakesRenamesAndRemovesByName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const FolderHandle folder = FolderHandle::OpenPath(QFile::encodeName(dir.path()));
    ASSERT_TRUE(folder.MakeFolder("made"));
    // Making an existing folder fails with EEXIST.
    EXPECT_FALSE(folder.MakeFolder("made"));
    EXPECT_EQ(errno, EEXIST);

    FileHandle file(folder.OpenFile("temp", O_WRONLY | O_CREAT | O_EXCL));
    ASSERT_TRUE(file.IsOpen());
    const std::byte bytes[3] = {std::byte{1}, std::byte{2}, std::byte{3}};
    ASSERT_TRUE(file.Write(bytes, sizeof bytes));
    EXPECT_EQ(file.Look()->kind, FileEntry::Kind::Regular);
    file.Reset();
    ASSERT_TRUE(folder.Rename("temp", "target"));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("temp"))));
    EXPECT_EQ(QFileInfo(dir.filePath(QStringLiteral("target"))).size(), 3);
    ASSERT_TRUE(folder.Remove("target"));
    // Removing a name that is already gone fails with ENOENT.
    EXPECT_FALSE(folder.Remove("target"));
    EXPECT_EQ(errno, ENOENT);
}
