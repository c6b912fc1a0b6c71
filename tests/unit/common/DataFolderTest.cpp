/*
 * Checks how DataFolder opens, replaces, removes and creates paths under a program's data/ folder.
 * Symbolic links, second hard names, FIFOs and files standing where folders belong are refused,
 * with a Polish message that quotes the offending path. A "precious" file in a separate folder
 * must stay unchanged throughout. The fixture builds a program folder holding data/hdd and a
 * second folder for links to point at, and its SetUp is rerun between table cases to restore that
 * state. Other tests check open descriptors through /proc/self/fd, the base folder chosen when the
 * program folder is read-only, and error texts on a full or read-only scratch mount.
 */
#include "common/DataFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "support/ScratchMount.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

// Reports success only when the whole byte array was written; a short write counts as failure.
bool Put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// Returns "<missing>" for a file that cannot be opened, so a vanished file never compares equal to
// empty or expected content.
QByteArray Get(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The descriptors the process holds, apart from the listing's own.
std::set<int> OpenDescriptors()
{
    // The directory iterator holds a descriptor on the fd listing itself, and that link reads
    // "/proc/<pid>/fd". Skipping it lets two calls compare equal even though each one opens a
    // fresh listing.
    const std::filesystem::path listing = "/proc/" + std::to_string(::getpid()) + "/fd";
    std::set<int> open;
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        // On a read error the returned path is empty, which differs from the listing, so the entry
        // is still counted.
        if (std::filesystem::read_symlink(entry.path(), error) != listing)
            open.insert(std::stoi(entry.path().filename().string()));
    }
    return open;
}

bool ClosesOnExec(int fd)
{
    // fcntl returns -1 for a descriptor that is not open, and that counts as not closing on exec.
    const int flags = ::fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC) != 0;
}

// A program folder with data/hdd, and a folder elsewhere holding a file that
// must never be written or removed through the program.
class DataFolderTest : public testing::Test
{
public:
    // The table test runs this again between cases. mkpath accepts an existing folder and Put
    // truncates, so a rerun restores data/hdd and the outside file's content.
    void SetUp() override
    {
        ASSERT_TRUE(QDir(program_.path()).mkpath(QStringLiteral("data/hdd")));
        ASSERT_TRUE(Put(Outside(), "precious"));
    }

    // The protected file lives in the second temporary folder, outside the program folder.
    QString Outside() const { return elsewhere_.filePath(QStringLiteral("testdata1.dat")); }
    QString Data(const QString& relative) const { return folder_.Path(relative); }
    // Turns a folder under data/ into a symbolic link to the outside folder; an empty relative
    // path turns data itself into one.
    void LinkFolderElsewhere(const QString& relative)
    {
        QString place = Data(relative);
        // Folder paths come back with a trailing slash (Root ends in "data/"). The slash is cut so
        // the link is created at the folder's own name.
        if (place.endsWith(u'/'))
            place.chop(1);
        ASSERT_TRUE(QDir(place).removeRecursively());
        ASSERT_EQ(::symlink(QFile::encodeName(elsewhere_.path()).constData(), QFile::encodeName(place).constData()), 0);
    }

    QTemporaryDir program_;
    QTemporaryDir elsewhere_;
    // Members are built in declaration order, so program_ must stay above this line for its path
    // to exist when DataFolder is constructed.
    DataFolder folder_{program_.path()};
};

} // namespace

TEST_F(DataFolderTest, PlantedLinksAndOddFilesAreRefusedAndNamed)
{
    struct Case {
        const char* what;
        std::function<void(DataFolderTest&)> plant;
        const char* refused; // the file the message must name, relative to data/
        const char* because;
    };
    const QString target = QStringLiteral("hdd/testdata1.dat");
    // Each case plants one obstacle and gives the path the refusal must quote and the reason text:
    // "is a symbolic link", "has more than one name" or "is not a regular file".
    const Case cases[] = {
        {"linked folder", [](DataFolderTest& t) { t.LinkFolderElsewhere(QStringLiteral("hdd")); }, "hdd",
         "jest dowiązaniem symbolicznym"},
        {"linked file",
         [&target](DataFolderTest& t) {
             ASSERT_EQ(
                 ::symlink(QFile::encodeName(t.Outside()).constData(), QFile::encodeName(t.Data(target)).constData()),
                 0);
         },
         "hdd/testdata1.dat", "jest dowiązaniem symbolicznym"},
        {"second name",
         [&target](DataFolderTest& t) {
             ASSERT_EQ(
                 ::link(QFile::encodeName(t.Outside()).constData(), QFile::encodeName(t.Data(target)).constData()), 0);
         },
         "hdd/testdata1.dat", "więcej niż jedną nazwę"},
        {"FIFO",
         [&target](DataFolderTest& t) { ASSERT_EQ(::mkfifo(QFile::encodeName(t.Data(target)).constData(), 0644), 0); },
         "hdd/testdata1.dat", "nie jest zwykłym plikiem"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Restores the fixture state before each case, since the previous case's cleanup only
        // rebuilds the hdd folder.
        SetUp();
        ::unlink(QFile::encodeName(Data(target)).constData());
        c.plant(*this);
        QString error;
        // A FIFO without a reader would block a plain open for ever.
        const int fd = folder_.Open(Data(target), O_WRONLY | O_CREAT | O_TRUNC, &error);
        EXPECT_EQ(fd, -1);
        if (fd >= 0)
            ::close(fd);
        // The quoted path is the first offending one: for the linked folder case it is data/hdd,
        // not the file below it.
        EXPECT_TRUE(error.contains(u'"' + Data(QString::fromLatin1(c.refused)) + u'"')) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.because))) << error.toStdString();
        // An O_TRUNC open that followed the planted link or second name would have emptied this
        // file.
        EXPECT_EQ(Get(Outside()), QByteArray("precious"));
        ::unlink(QFile::encodeName(Data(target)).constData());
        // QFile::remove deletes the link, not the folder it points to; mkpath then brings back a
        // real hdd folder for the next case.
        if (QFileInfo(Data(QStringLiteral("hdd"))).isSymLink()) {
            ASSERT_TRUE(QFile::remove(Data(QStringLiteral("hdd"))));
        }
        ASSERT_TRUE(QDir().mkpath(Data(QStringLiteral("hdd"))));
    }
}

TEST_F(DataFolderTest, RemovalNeverReachesThroughALinkedFolder)
{
    LinkFolderElsewhere(QStringLiteral("hdd"));
    QString error;
    // The link sits in the folder above the file, so the refusal names hdd rather than
    // testdata1.dat.
    EXPECT_FALSE(folder_.Remove(Data(QStringLiteral("hdd/testdata1.dat")), &error));
    EXPECT_TRUE(error.contains(Data(QStringLiteral("hdd")) + QStringLiteral("\" jest dowiązaniem symbolicznym")))
        << error.toStdString();
    EXPECT_EQ(Get(Outside()), QByteArray("precious"));

    // A link in the file's own place goes, its target stays.
    const QString link = Data(QStringLiteral("b3.txt"));
    ASSERT_EQ(::symlink(QFile::encodeName(Outside()).constData(), QFile::encodeName(link).constData()), 0);
    // When the link is the target itself, Remove unlinks it, and the file it points to keeps its
    // content.
    EXPECT_TRUE(folder_.Remove(link));
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Get(Outside()), QByteArray("precious"));
}

TEST_F(DataFolderTest, ReplacingTakesTheLinksPlaceAndStaysInsideTheProgramFolder)
{
    const QString logo = Data(QStringLiteral("logo0.png"));
    ASSERT_EQ(::symlink(QFile::encodeName(Outside()).constData(), QFile::encodeName(logo).constData()), 0);
    // Replace must put a new regular file in the link's place instead of writing through it to the
    // outside file.
    ASSERT_TRUE(folder_.Replace(logo, [](QFile& file) { return file.write("png") == 3; }));
    EXPECT_FALSE(QFileInfo(logo).isSymLink());
    EXPECT_EQ(Get(logo), QByteArray("png"));
    EXPECT_EQ(Get(Outside()), QByteArray("precious"));
    // Only logo0.png is expected here: hdd is a folder and QDir::Files leaves it out, while Hidden
    // also catches a dot-named temporary.
    EXPECT_EQ(QDir(Data(QString())).entryList(QDir::Files | QDir::Hidden).size(), 1); // no temporary left

    // A write that fails leaves the old file and no temporary.
    EXPECT_FALSE(folder_.Replace(logo, [](QFile&) { return false; }));
    EXPECT_EQ(Get(logo), QByteArray("png"));
    EXPECT_EQ(QDir(Data(QString())).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // The data folder itself a link: nothing is written anywhere.
    LinkFolderElsewhere(QString());
    QString error;
    // With data itself a link, the refusal quotes the data folder, so the quoted path ends in data
    // just before the closing quote.
    EXPECT_FALSE(folder_.Replace(
        Data(QStringLiteral("a0.txt")), [](QFile& file) { return file.write("x") == 1; }, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("data\" jest dowiązaniem symbolicznym"))) << error.toStdString();
    EXPECT_FALSE(QFileInfo::exists(elsewhere_.filePath(QStringLiteral("a0.txt"))));
    // MakeFolders likewise creates nothing inside the linked target.
    EXPECT_FALSE(folder_.MakeFolders(Data(QStringLiteral("gfx/"))));
    EXPECT_FALSE(QFileInfo::exists(elsewhere_.filePath(QStringLiteral("gfx"))));

    // Paths outside the program folder or climbing out of it are refused.
    EXPECT_FALSE(DataFolder(program_.path()).Remove(Outside()));
    // The .. components lead out of the program folder altogether; such a path is refused, not
    // resolved.
    EXPECT_FALSE(DataFolder(program_.path()).Remove(program_.filePath(QStringLiteral("data/../../x"))));
    EXPECT_EQ(Get(Outside()), QByteArray("precious"));
}

// The walk holds a descriptor for every folder on the way: each refusal
// closes all it opened, and what it hands out is not inherited by the
// programs it starts.
TEST_F(DataFolderTest, RefusalsCloseWhatTheyOpenedAndHandedOutFilesCloseOnExec)
{
    // These are the obstacles for the loops below. gfx links outside, txt is a file where a folder
    // is expected, testdata2.dat is a FIFO, testdata1.dat is read-only, and second.dat shares the
    // outside file's inode.
    LinkFolderElsewhere(QStringLiteral("gfx"));
    ASSERT_TRUE(Put(Data(QStringLiteral("txt")), "a file where a folder belongs"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Data(QStringLiteral("hdd/testdata2.dat"))).constData(), 0644), 0);
    ASSERT_TRUE(Put(Data(QStringLiteral("hdd/testdata1.dat")), "left"));
    ASSERT_EQ(::chmod(QFile::encodeName(Data(QStringLiteral("hdd/testdata1.dat"))).constData(), 0444), 0);
    ASSERT_EQ(::link(QFile::encodeName(Outside()).constData(),
                     QFile::encodeName(Data(QStringLiteral("hdd/second.dat"))).constData()),
              0);

    // The baseline is taken after setup, so each refusal must return the process to exactly this
    // set.
    const std::set<int> before = OpenDescriptors();
    const QStringList files = {QStringLiteral("gfx/a.png"),         QStringLiteral("txt/a0.txt"),
                               QStringLiteral("hdd/testdata2.dat"), QStringLiteral("hdd/second.dat"),
                               QStringLiteral("missing/deeper/x"),  QStringLiteral("hdd")};
    for (const QString& file : files) {
        SCOPED_TRACE(file.toStdString());
        // Each path fails at a different point: a linked folder, a file in a folder's place, a
        // FIFO, a second name, missing folders that Open does not create, or a folder as the
        // target.
        EXPECT_EQ(folder_.Open(Data(file), O_WRONLY | O_CREAT | O_TRUNC), -1);
        EXPECT_EQ(OpenDescriptors(), before);
    }
    // A FIFO or a second name at the target would be replaced, not refused.
    for (const QString& file : {QStringLiteral("gfx/a.png"), QStringLiteral("txt/a0.txt"),
                                QStringLiteral("missing/deeper/x"), QStringLiteral("hdd")}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(folder_.Replace(Data(file), [](QFile& out) { return out.write("x") == 1; }));
        EXPECT_EQ(OpenDescriptors(), before);
    }
    // Removal is expected to fail for a file under the linked folder, for the read-only file, for
    // a missing file and for a folder.
    for (const QString& file : {QStringLiteral("gfx/a.png"), QStringLiteral("hdd/testdata1.dat"),
                                QStringLiteral("hdd/missing.dat"), QStringLiteral("hdd")}) {
        SCOPED_TRACE(file.toStdString());
        EXPECT_FALSE(folder_.Remove(Data(file)));
        EXPECT_EQ(OpenDescriptors(), before);
    }
    // New folders are refused both below the linked folder and below a plain file.
    for (const QString& path : {QStringLiteral("gfx/more/"), QStringLiteral("txt/more/")}) {
        SCOPED_TRACE(path.toStdString());
        EXPECT_FALSE(folder_.MakeFolders(Data(path)));
        EXPECT_EQ(OpenDescriptors(), before);
    }

    // What succeeds leaves only the descriptor handed out, and that one closes on exec.
    ASSERT_TRUE(folder_.MakeFolders(Data(QStringLiteral("hdd/made/"))));
    // The file is created in the folder just made; the only new descriptor must be the one
    // returned.
    const int fd = folder_.Open(Data(QStringLiteral("hdd/made/new.dat")), O_WRONLY | O_CREAT | O_TRUNC);
    ASSERT_GE(fd, 0);
    EXPECT_TRUE(ClosesOnExec(fd));
    std::set<int> expected = before;
    expected.insert(fd);
    EXPECT_EQ(OpenDescriptors(), expected);
    ::close(fd);
    {
        // NewFile goes out of scope at the closing brace, so the final count shows that a
        // committed replacement keeps no descriptor open.
        DataFolder::NewFile file;
        ASSERT_TRUE(file.Begin(folder_, Data(QStringLiteral("hdd/made/replaced.dat"))));
        EXPECT_TRUE(ClosesOnExec(file.File().handle()));
        ASSERT_TRUE(file.Commit());
    }
    // Removing the created file leaves nothing open, which brings the set back to the baseline.
    EXPECT_TRUE(folder_.Remove(Data(QStringLiteral("hdd/made/new.dat"))));
    EXPECT_EQ(OpenDescriptors(), before);
}

TEST(DataFolder, FolderThatCannotBeCreatedIsNamedWithTheReason)
{
    QTemporaryDir readOnly;
    // Without write permission on the base, data cannot be created there.
    ASSERT_EQ(::chmod(QFile::encodeName(readOnly.path()).constData(), 0555), 0);
    const DataFolder folder(readOnly.path());
    const auto attempt = [&folder] {
        // Returns "made" on success, so an unexpected success fails the comparison below instead
        // of yielding an empty message.
        QString error;
        return folder.MakeFolders(folder.Path(QStringLiteral("hdd/")), &error) ? QStringLiteral("made") : error;
    };
    QString error;
    if (::getuid() != 0) {
        error = attempt();
    } else {
        // Permissions do not stop root: the attempt is made as another user.
        int channel[2];
        ASSERT_EQ(::pipe(channel), 0);
        // The child drops to uid and gid 65534 and sends the message back through the pipe. Exit
        // code 2 means the drop failed; exit code 3 means the message was not written whole.
        const pid_t child = ::fork();
        ASSERT_NE(child, -1) << "fork failed: " << std::strerror(errno);
        if (child == 0) {
            ::close(channel[0]);
            // The group is changed before the user, since after setuid the process can no longer
            // change its group.
            if (::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(2);
            const QByteArray said = attempt().toUtf8();
            ::_exit(::write(channel[1], said.constData(), said.size()) == said.size() ? 0 : 3);
        }
        ::close(channel[1]);
        QByteArray said;
        char buffer[512];
        // Reads until end of file, which comes once the child exits and its write end closes. The
        // parent closed its own copy first, or this read would never end.
        for (ssize_t n; (n = ::read(channel[0], buffer, sizeof buffer)) > 0;)
            said.append(buffer, n);
        ::close(channel[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(WEXITSTATUS(status), 0);
        error = QString::fromUtf8(said);
    }
    // The message names data, the first folder that could not be made, not data/hdd; "Brak
    // uprawnień" is the Polish reason for a permission refusal.
    EXPECT_EQ(error, QStringLiteral("Nie można utworzyć katalogu \"%1\". Brak uprawnień.")
                         .arg(readOnly.filePath(QStringLiteral("data"))));
    ::chmod(QFile::encodeName(readOnly.path()).constData(), 0700);
}

TEST(DataFolder, ReadOnlyProgramFolderKeepsItsDataInTheUsersCacheFolder)
{
    QTemporaryDir scratch;
    const QString program = scratch.filePath(QStringLiteral("program"));
    const QString home = scratch.filePath(QStringLiteral("home"));
    ASSERT_TRUE(QDir().mkpath(program));
    // The environment is saved and put back after the cases, since later tests in the process read
    // the same variables.
    const QByteArray savedCache = qgetenv("XDG_CACHE_HOME");
    const QByteArray savedHome = qgetenv("HOME");
    // HOME points into the scratch folder so the fallback under .cache has a known path.
    qputenv("HOME", QFile::encodeName(home));
    struct Case {
        const char* what;
        mode_t mode;
        const char* cache; // XDG_CACHE_HOME; nullptr: unset
        QString base;
    };
    // A writable program folder keeps its data beside the program. When the folder has no write
    // bit (0555, 0500), a usable absolute XDG_CACHE_HOME with its trailing slashes collapsed gets
    // a kestrova-test folder; an unset or relative one falls back to HOME/.cache.
    const Case cases[] = {
        {"writable", 0755, "/elsewhere", program + u'/'},
        {"read-only", 0555, "/var/tmp/cache", QStringLiteral("/var/tmp/cache/kestrova-test/")},
        {"read-only, cache with a trailing slash", 0555, "/var/tmp/cache//",
         QStringLiteral("/var/tmp/cache/kestrova-test/")},
        {"read-only, no cache variable", 0555, nullptr, home + QStringLiteral("/.cache/kestrova-test/")},
        {"read-only, relative cache variable", 0555, "cache", home + QStringLiteral("/.cache/kestrova-test/")},
        {"no write bit even for its owner", 0500, "/c", QStringLiteral("/c/kestrova-test/")},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(program).constData(), c.mode), 0);
        if (c.cache)
            qputenv("XDG_CACHE_HOME", c.cache);
        else
            qunsetenv("XDG_CACHE_HOME");
        EXPECT_EQ(DataFolder::BaseFor(program), c.base) << c.what;
        // ForProgram builds on the same base and adds data/.
        EXPECT_EQ(DataFolder::ForProgram(program).Root(), c.base + QStringLiteral("data/")) << c.what;
    }
    ::chmod(QFile::encodeName(program).constData(), 0755);
    qputenv("HOME", savedHome);
    // A null saved value means the variable was unset before, so it is unset again rather than set
    // empty.
    if (savedCache.isNull())
        qunsetenv("XDG_CACHE_HOME");
    else
        qputenv("XDG_CACHE_HOME", savedCache);
}

TEST(DataFolder, MissingCacheFolderIsMadeBeforeTheDataFolder)
{
    QTemporaryDir scratch;
    // Neither cache nor kestrova-test exists yet.
    const DataFolder folder(scratch.filePath(QStringLiteral("cache/kestrova-test")));
    QString error;
    // MakeFolders must create every missing level above data as well as data/hdd.
    ASSERT_TRUE(folder.MakeFolders(folder.Path(QStringLiteral("hdd/")), &error)) << error.toStdString();
    EXPECT_TRUE(QFileInfo(scratch.filePath(QStringLiteral("cache/kestrova-test/data/hdd"))).isDir());
    EXPECT_EQ(folder.Root(), scratch.filePath(QStringLiteral("cache/kestrova-test/data/")));
}

// A full disk, a read-only mount: the message names the file or folder once
// and gives the system's reason in Polish.
TEST(DataFolder, WriteErrorsNameTheFileOnceWithThePolishReason)
{
    QTemporaryDir scratch;
    const QString mountPoint = scratch.filePath(QStringLiteral("mnt"));
    // A 64 KiB scratch file system gives a real full disk and, later, a real read-only mount; the
    // test is skipped where it cannot be mounted.
    ScratchMount mount(mountPoint, "64k");
    if (!mount.Mounted())
        GTEST_SKIP() << mount.Error();
    const DataFolder inMount(mountPoint);
    ASSERT_TRUE(inMount.MakeFolders(inMount.Path(QStringLiteral("hdd/"))));
    const QString logo = inMount.Path(QStringLiteral("logo0.png"));
    ASSERT_TRUE(inMount.Replace(logo, [](QFile& file) { return file.write("old") == 3; }));

    // 256 KiB cannot fit in the 64 KiB mount.
    const QByteArray big(256 * 1024, 'x');
    QString error;
    EXPECT_FALSE(inMount.Replace(
        logo, [&big](QFile& file) { return file.write(big) == big.size(); }, &error));
    EXPECT_EQ(
        error.toStdString(),
        QStringLiteral("Nie można utworzyć pliku \"%1\". Brak wolnego miejsca na urządzeniu.").arg(logo).toStdString());
    // The failed replacement leaves the earlier content in place.
    EXPECT_EQ(Get(logo), QByteArray("old"));

    ASSERT_TRUE(mount.MakeReadOnly());
    struct Case {
        const char* what;
        std::function<bool(QString*)> attempt;
        QString said;
    };
    // Its base under the mount does not exist, so the first folder it fails to make is
    // mountPoint/cache.
    const DataFolder cacheInMount(mountPoint + QStringLiteral("/cache/kestrova-test"));
    const Case cases[] = {
        {"replace",
         [&](QString* e) {
             return inMount.Replace(
                 logo, [](QFile&) { return true; }, e);
         },
         QStringLiteral("Nie można utworzyć pliku \"%1\". System plików tylko do odczytu.").arg(logo)},
        {"cache folder",
         [&](QString* e) { return cacheInMount.MakeFolders(cacheInMount.Path(QStringLiteral("hdd/")), e); },
         QStringLiteral("Nie można utworzyć katalogu \"%1/cache\". System plików tylko do odczytu.").arg(mountPoint)},
        {"data folder", [&](QString* e) { return inMount.MakeFolders(inMount.Path(QStringLiteral("gfx/")), e); },
         QStringLiteral("Nie można utworzyć katalogu \"%1\". System plików tylko do odczytu.")
             .arg(inMount.Path(QStringLiteral("gfx")))},
        {"open",
         [&](QString* e) {
             // The open case has its own message form: the quoted path, a colon and the reason,
             // without the "cannot create" prefix.
             const int fd = inMount.Open(inMount.Path(QStringLiteral("hdd/testdata1.dat")), O_WRONLY | O_CREAT, e);
             // A descriptor from an open that wrongly succeeds is closed, and the case then fails.
             return fd >= 0 && ::close(fd) == 0;
         },
         QStringLiteral("\"%1\": System plików tylko do odczytu.")
             .arg(inMount.Path(QStringLiteral("hdd/testdata1.dat")))},
    };
    for (const Case& c : cases) {
        QString said;
        EXPECT_FALSE(c.attempt(&said)) << c.what;
        EXPECT_EQ(said.toStdString(), c.said.toStdString()) << c.what;
    }
}
