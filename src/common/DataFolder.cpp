#include "common/DataFolder.h"

#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

void Say(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QString Quoted(const QString& path)
{
    return u'"' + path + u'"';
}

QString SystemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Why name could not be opened in folder: a link or a special file says so
// itself, anything else gives the system's reason.
QString Explain(int folder, const QByteArray& name, const QString& path, int code, bool wantFolder)
{
    struct stat info {
    };
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(info.st_mode))
            return QStringLiteral("%1 is a symbolic link, which is not followed.").arg(Quoted(path));
        if (wantFolder && !S_ISDIR(info.st_mode))
            return QStringLiteral("%1 is not a folder.").arg(Quoted(path));
        if (!wantFolder && !S_ISREG(info.st_mode))
            return QStringLiteral("%1 is not a regular file.").arg(Quoted(path));
    }
    return QStringLiteral("%1: %2.").arg(Quoted(path), SystemError(code));
}

int OpenFolderAt(int folder, const QByteArray& name)
{
    int fd;
    do
        fd = ::openat(folder, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int OpenRoot(const QString& root, QString* error)
{
    const int fd = ::open(QFile::encodeName(root).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        Say(error, QStringLiteral("%1: %2.").arg(Quoted(root), SystemError(errno)));
    return fd;
}

// Walks parts[0 .. count) from the root, making missing folders when create
// is set. Returns the last folder's descriptor or -1.
int Walk(const QString& root, const QStringList& parts, qsizetype count, bool create, QString* error)
{
    int fd = OpenRoot(root, error);
    QString walked = root;
    for (qsizetype i = 0; fd >= 0 && i < count; ++i) {
        walked += parts[i];
        const QByteArray name = QFile::encodeName(parts[i]);
        if (create && ::mkdirat(fd, name.constData(), 0755) != 0 && errno != EEXIST) {
            Say(error, QStringLiteral("Cannot create folder %1. %2.").arg(Quoted(walked), SystemError(errno)));
            ::close(fd);
            return -1;
        }
        const int next = OpenFolderAt(fd, name);
        if (next < 0)
            Say(error, Explain(fd, name, walked, errno, true));
        ::close(fd);
        fd = next;
        walked += u'/';
    }
    return fd;
}

} // namespace

DataFolder::DataFolder(const QString& baseFolder) : fixedFolder_(baseFolder)
{
    if (!fixedFolder_.isEmpty() && !fixedFolder_.endsWith(u'/'))
        fixedFolder_.append(u'/');
}

DataFolder DataFolder::ForProgram(const QString& programFolder)
{
    return DataFolder(BaseFor(programFolder));
}

QString DataFolder::BaseFor(const QString& programFolder)
{
    QString program = programFolder;
    if (!program.endsWith(u'/'))
        program.append(u'/');
    if (ProgramFolderIsOurs(program))
        return program;
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    // A relative XDG_CACHE_HOME is not a usable base: the default takes its place.
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return QDir::cleanPath(cache) + QStringLiteral("/kestrova-test/");
}

QString DataFolder::Base() const
{
    return fixedFolder_.isEmpty() ? BaseFor(ProgramFolder()) : fixedFolder_;
}

QString DataFolder::Root() const
{
    return Base() + QStringLiteral("data/");
}

QString DataFolder::Path(const QString& relative) const
{
    return Root() + relative;
}

QStringList DataFolder::Components(const QString& path, QString* error) const
{
    const QString root = Base();
    const QStringList parts =
        path.startsWith(root) ? path.mid(root.size()).split(u'/', Qt::SkipEmptyParts) : QStringList();
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
        Say(error, QStringLiteral("%1 is not below the folder %2.").arg(Quoted(path), Quoted(root)));
        return {};
    }
    return parts;
}

int DataFolder::OpenParent(const QStringList& parts, QString* error) const
{
    return Walk(Base(), parts, parts.size() - 1, false, error);
}

bool DataFolder::MakeFolders(const QString& folder, QString* error) const
{
    const QStringList parts = Components(folder, error);
    if (parts.isEmpty())
        return false;
    // The base itself is the program folder or the user's own cache folder,
    // trusted as it is; the cache folder may not exist yet.
    const QString base = Base();
    if (!QDir().mkpath(base)) {
        Say(error, QStringLiteral("Cannot create folder %1.").arg(Quoted(base)));
        return false;
    }
    const int fd = Walk(base, parts, parts.size(), true, error);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

int DataFolder::Open(const QString& path, int flags, QString* error) const
{
    const QStringList parts = Components(path, error);
    if (parts.isEmpty())
        return -1;
    const int folder = OpenParent(parts, error);
    if (folder < 0)
        return -1;
    const QByteArray name = QFile::encodeName(parts.last());
    // Non-blocking, so that a FIFO or a device answers at once instead of
    // waiting for a peer; the type is checked before anything is written.
    int fd;
    do
        fd = ::openat(folder, name.constData(), (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        const int code = errno;
        Say(error, Explain(folder, name, path, code, false));
        ::close(folder);
        errno = code; // the caller may retry without O_DIRECT on EINVAL
        return -1;
    }
    ::close(folder);
    struct stat info {
    };
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    QString refusal;
    if (::fstat(fd, &info) != 0)
        refusal = QStringLiteral("%1: %2.").arg(Quoted(path), SystemError(errno));
    else if (!S_ISREG(info.st_mode))
        refusal = QStringLiteral("%1 is not a regular file.").arg(Quoted(path));
    else if (writing && info.st_nlink > 1)
        refusal = QStringLiteral("%1 has more than one name (a hard link), so it is not written.").arg(Quoted(path));
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
             ((flags & O_TRUNC) && writing && ::ftruncate(fd, 0) != 0))
        refusal = QStringLiteral("%1: %2.").arg(Quoted(path), SystemError(errno));
    if (!refusal.isEmpty()) {
        Say(error, refusal);
        ::close(fd);
        errno = EPERM;
        return -1;
    }
    return fd;
}

bool DataFolder::Remove(const QString& path, QString* error) const
{
    const QStringList parts = Components(path, error);
    if (parts.isEmpty())
        return false;
    const int folder = OpenParent(parts, error);
    if (folder < 0)
        return false;
    const QByteArray name = QFile::encodeName(parts.last());
    struct stat info {
    };
    bool removed = false;
    if (::fstatat(folder, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        Say(error, QStringLiteral("%1: %2.").arg(Quoted(path), SystemError(errno)));
    else if (S_ISDIR(info.st_mode))
        Say(error, QStringLiteral("%1 is a folder.").arg(Quoted(path)));
    // A read-only file stays, as the program has always treated it; POSIX
    // alone would let the folder's permission decide.
    else if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        Say(error, QStringLiteral("%1 is read-only.").arg(Quoted(path)));
    else if (::unlinkat(folder, name.constData(), 0) != 0)
        Say(error, QStringLiteral("%1: %2.").arg(Quoted(path), SystemError(errno)));
    else
        removed = true;
    ::close(folder);
    return removed;
}

bool DataFolder::Replace(const QString& path, const std::function<bool(QFile&)>& write, QString* error) const
{
    NewFile file;
    if (!file.Begin(*this, path, error))
        return false;
    if (!write(file.File())) {
        Say(error, QStringLiteral("%1: %2.").arg(Quoted(path), file.File().errorString()));
        return false;
    }
    return file.Commit(error);
}

DataFolder::NewFile::~NewFile()
{
    Discard();
}

void DataFolder::NewFile::Discard()
{
    delete file_;
    file_ = nullptr;
    if (folder_ >= 0) {
        if (!temporaryName_.isEmpty())
            ::unlinkat(folder_, QFile::encodeName(temporaryName_).constData(), 0);
        ::close(folder_);
    }
    folder_ = -1;
    temporaryName_.clear();
}

bool DataFolder::NewFile::Begin(const DataFolder& folder, const QString& path, QString* error)
{
    Discard();
    path_ = path;
    const QStringList parts = folder.Components(path, error);
    if (parts.isEmpty())
        return false;
    folder_ = folder.OpenParent(parts, error);
    if (folder_ < 0)
        return false;
    targetName_ = parts.last();
    const QByteArray target = QFile::encodeName(targetName_);
    struct stat info {
    };
    if (::fstatat(folder_, target.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode)) {
        Say(error, QStringLiteral("%1 is a folder.").arg(Quoted(path)));
        Discard();
        return false;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            u'.' + parts.last() + u'.' + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36);
        const int fd = ::openat(folder_, QFile::encodeName(name).constData(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0) {
            Say(error, QStringLiteral("%1: %2.").arg(Quoted(path), SystemError(errno)));
            Discard();
            return false;
        }
        temporaryName_ = name;
        file_ = new QFile;
        if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            ::close(fd);
            Say(error, QStringLiteral("%1: %2.").arg(Quoted(path), file_->errorString()));
            Discard();
            return false;
        }
        return true;
    }
    Say(error, QStringLiteral("%1: %2.").arg(Quoted(path), SystemError(EEXIST)));
    Discard();
    return false;
}

QFile& DataFolder::NewFile::File()
{
    Q_ASSERT(file_);
    return *file_;
}

bool DataFolder::NewFile::Commit(QString* error)
{
    if (!file_ || folder_ < 0)
        return false;
    if (!file_->flush()) {
        Say(error, QStringLiteral("%1: %2.").arg(Quoted(path_), file_->errorString()));
        Discard();
        return false;
    }
    file_->close();
    const QByteArray target = QFile::encodeName(targetName_);
    if (::renameat(folder_, QFile::encodeName(temporaryName_).constData(), folder_, target.constData()) != 0) {
        Say(error, QStringLiteral("%1: %2.").arg(Quoted(path_), SystemError(errno)));
        Discard();
        return false;
    }
    temporaryName_.clear();
    Discard();
    return true;
}
