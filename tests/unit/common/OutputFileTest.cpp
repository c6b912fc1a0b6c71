#include "common/OutputFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/ScratchMount.h"

#include <cstdio>

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace
{

QByteArray Get(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

QByteArray ReadAvailable(int fd)
{
    QByteArray got;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        got.append(buffer, n);
    return got;
}

mode_t TypeOf(const QString& path)
{
    struct stat info {
    };
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & S_IFMT) : 0;
}

} // namespace

// A target that is no regular file is written into, as "> target" would, and
// stays what it was; only a regular file is replaced.
TEST(OutputFile, NonRegularTargetsAreWrittenIntoNeverReplaced)
{
    QTemporaryDir scratch;
    const QByteArray data("{\"complete\": true}\n");

    // A FIFO whose reader is already there.
    const QString fifo = scratch.filePath(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    QString error;
    EXPECT_TRUE(OutputFile::Replace(fifo, data, &error)) << error.toStdString();
    EXPECT_EQ(ReadAvailable(reader), data);
    ::close(reader);
    EXPECT_EQ(TypeOf(fifo), S_IFIFO);

    // A terminal, with the bytes passed as they are.
    int master = -1;
    int slave = -1;
    char name[256] = {};
    ASSERT_EQ(::openpty(&master, &slave, name, nullptr, nullptr), 0);
    termios raw{};
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &raw), 0);
    EXPECT_TRUE(OutputFile::Write(QString::fromLocal8Bit(name), data, &error)) << error.toStdString();
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    EXPECT_EQ(ReadAvailable(master), data);
    EXPECT_EQ(TypeOf(QString::fromLocal8Bit(name)), S_IFCHR);
    ::close(slave);
    ::close(master);

    // A folder cannot be written into.
    EXPECT_FALSE(OutputFile::Replace(scratch.path(), data, &error));
    EXPECT_EQ(error, QStringLiteral("To jest katalog"));

    // Devices of our own making, so that the system's are never at stake.
    const QString null = scratch.filePath(QStringLiteral("null"));
    const QString full = scratch.filePath(QStringLiteral("full"));
    if (::mknod(QFile::encodeName(null).constData(), S_IFCHR | 0666, ::makedev(1, 3)) != 0 ||
        ::mknod(QFile::encodeName(full).constData(), S_IFCHR | 0666, ::makedev(1, 7)) != 0)
        GTEST_SKIP() << "device nodes need root";
    EXPECT_TRUE(OutputFile::Replace(null, data, &error)) << error.toStdString();
    EXPECT_EQ(TypeOf(null), S_IFCHR);
    EXPECT_FALSE(OutputFile::Replace(full, data, &error));
    EXPECT_EQ(error, QStringLiteral("Brak wolnego miejsca na urządzeniu"));
    EXPECT_EQ(TypeOf(full), S_IFCHR);
    EXPECT_EQ(QDir(scratch.path()).entryList(QDir::Files | QDir::Hidden).size(), 0); // no temporary left
}

TEST(OutputFile, RegularFileIsReplacedWholeThroughItsLinkKeepingItsMode)
{
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("wyniki.json"));
    const QString link = scratch.filePath(QStringLiteral("link.json"));
    const QString secondName = scratch.filePath(QStringLiteral("second.json"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0600), 0);
    ASSERT_EQ(::link(QFile::encodeName(file).constData(), QFile::encodeName(secondName).constData()), 0);
    ASSERT_EQ(::symlink("wyniki.json", QFile::encodeName(link).constData()), 0);

    QString error;
    ASSERT_TRUE(OutputFile::Replace(link, "new", &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Get(file), QByteArray("new"));
    EXPECT_EQ(Get(secondName), QByteArray()); // replaced, not written in place
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    EXPECT_FALSE(OutputFile::Replace(scratch.filePath(QStringLiteral("brak/wyniki.json")), "x", &error));
    EXPECT_EQ(error, QStringLiteral("Brak pliku lub katalogu"));
}

// A file its user may not write is refused, as a redirection would refuse it,
// though the folder would let it be replaced. Root may write any file, so as
// root the check runs as nobody.
TEST(OutputFile, FileTheUserMayNotWriteStays)
{
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("raport.txt"));
    QFile old(file);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0444), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(scratch.path()).constData(), 0777), 0);
    const uid_t nobody = 65534;
    if (::geteuid() == 0)
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), nobody, nobody), 0);
    const auto attempt = [&file]() {
        QString error;
        const bool written = OutputFile::Replace(file, "new", &error);
        return !written && error == QStringLiteral("Brak uprawnień");
    };
    if (::geteuid() == 0) {
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            ::_exit(::setgid(nobody) == 0 && ::setuid(nobody) == 0 && attempt() ? 0 : 1);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    } else {
        EXPECT_TRUE(attempt());
    }
    EXPECT_EQ(Get(file), QByteArray("old"));
}

// Root replacing another user's file (sudo with a path in the user's home)
// leaves it that user's.
TEST(OutputFile, ReplacedFileKeepsItsOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir scratch;
    const QString file = scratch.filePath(QStringLiteral("raport.txt"));
    ASSERT_TRUE(QFile(file).open(QIODevice::WriteOnly));
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    QString error;
    ASSERT_TRUE(OutputFile::Replace(file, "new", &error)) << error.toStdString();
    struct stat info {
    };
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_uid, 65534u);
    EXPECT_EQ(info.st_gid, 65534u);
    EXPECT_EQ(Get(file), QByteArray("new"));
}

// The reason of a failed write is the system's, in Polish, never "unknown".
TEST(OutputFile, FullDiskAndFullStandardOutputSayWhy)
{
    const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(full, 0);
    const int saved = ::dup(STDOUT_FILENO);
    ASSERT_GE(saved, 0);
    std::fflush(stdout);
    ASSERT_GE(::dup2(full, STDOUT_FILENO), 0);
    QString error;
    const bool written = OutputFile::Write(QStringLiteral("-"), "{}\n", &error);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    ::close(full);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, QStringLiteral("Brak wolnego miejsca na urządzeniu"));

    QTemporaryDir scratch;
    ScratchMount mount(scratch.filePath(QStringLiteral("mnt")), "64k");
    if (!mount.Mounted())
        GTEST_SKIP() << mount.Error();
    const QString file = scratch.filePath(QStringLiteral("mnt/wyniki.json"));
    ASSERT_TRUE(OutputFile::Replace(file, "old", &error)) << error.toStdString();
    EXPECT_FALSE(OutputFile::Replace(file, QByteArray(256 * 1024, 'x'), &error));
    EXPECT_EQ(error, QStringLiteral("Brak wolnego miejsca na urządzeniu"));
    EXPECT_EQ(Get(file), QByteArray("old"));
    EXPECT_EQ(QDir(scratch.filePath(QStringLiteral("mnt"))).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("wyniki.json")});
}

// /dev/stdout and the like name descriptors the program already has: written
// where they stand, after what was printed there, so "--json /dev/stdout >
// out.txt" keeps the printed lines and the file stays the one the shell opened.
TEST(OutputFile, OwnDescriptorsAreWrittenWhereTheyStand)
{
    QTemporaryDir scratch;
    struct Case {
        const char* name; // %1: the descriptor
        bool standardOutput;
    };
    const Case cases[] = {{"/dev/stdout", true}, {"/dev/fd/%1", false}, {"/proc/self/fd/%1", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = scratch.filePath(QStringLiteral("out.txt"));
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::write(fd, "lines\n", 6), 6);
        struct stat before {
        };
        ASSERT_EQ(::fstat(fd, &before), 0);
        int target = fd;
        int saved = -1;
        if (c.standardOutput) {
            std::fflush(stdout);
            saved = ::dup(STDOUT_FILENO);
            ASSERT_GE(::dup2(fd, STDOUT_FILENO), 0);
            target = STDOUT_FILENO;
        }
        QString error;
        const bool written = OutputFile::Write(QString::fromLatin1(c.name).arg(target), "{}\n", &error);
        if (saved >= 0) {
            ::dup2(saved, STDOUT_FILENO);
            ::close(saved);
        }
        ::close(fd);
        EXPECT_TRUE(written) << error.toStdString();
        EXPECT_EQ(Get(path), QByteArray("lines\n{}\n"));
        struct stat after {
        };
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
}
