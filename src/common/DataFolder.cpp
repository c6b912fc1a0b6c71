#include "common/DataFolder.h"

#include "common/PolishSystemError.h"
#include "common/ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include "platform/FileHandle.h"
#include "platform/FolderHandle.h"

#include <cerrno>
#include <fcntl.h>

namespace
{

// What went wrong, and with which file or folder: a system reason about that
// path (in Polish), or a refusal sentence naming it.
struct Problem {
    QString path;
    QString reason;   // the system's reason; empty for a refusal
    QString sentence; // complete, naming path once
};

QString Quoted(const QString& path)
{
    return u'"' + path + u'"';
}

void Say(Problem* problem, const QString& path, const QString& reason)
{
    if (problem) {
        problem->path = path;
        problem->reason = reason;
        problem->sentence = QStringLiteral("%1: %2.").arg(Quoted(path), reason);
    }
}

void Say(Problem* problem, const QString& path, int code)
{
    Say(problem, path, PolishSystemError::Of(code));
}

// A failed write of file, in Polish as far as the system's reasons go. Qt
// reports a write that stopped short (a full disk) without a reason: one more
// byte asks the system for it; the file is discarded anyway.
void Say(Problem* problem, const QString& path, QFile& file)
{
    if (file.error() == QFileDevice::NoError && file.isOpen()) {
        file.write("", 1);
        file.flush();
    }
    Say(problem, path, PolishSystemError::Of(file.errorString()));
}

void Refuse(Problem* problem, const QString& path, const QString& what)
{
    if (problem) {
        problem->path = path;
        problem->reason.clear();
        problem->sentence = Quoted(path) + u' ' + what + u'.';
    }
}

void CannotCreateFolder(Problem* problem, const QString& folder, int code)
{
    if (problem) {
        problem->path = folder;
        problem->reason = PolishSystemError::Of(code);
        problem->sentence = QStringLiteral("Nie można utworzyć katalogu %1. %2.").arg(Quoted(folder), problem->reason);
    }
}

void Tell(QString* error, const Problem& problem)
{
    if (error)
        *error = problem.sentence;
}

// The message of a file that could not be written whole: the file named once,
// then the reason, or the refusal of a folder above it.
QString NotCreatedStart(const QString& path)
{
    return QStringLiteral("Nie można utworzyć pliku %1. ").arg(Quoted(path));
}

QString NotCreated(const QString& path, const Problem& problem)
{
    const bool aboutTheFile = problem.path == path && !problem.reason.isEmpty();
    return NotCreatedStart(path) + (aboutTheFile ? problem.reason + u'.' : problem.sentence);
}

// Why name could not be opened in folder: a link or a special file says so
// itself, anything else gives the system's reason.
void Explain(Problem* problem, const FolderHandle& folder, const QByteArray& name, const QString& path, int code,
             bool wantFolder)
{
    if (const std::optional<FileEntry> entry = folder.Look(name)) {
        if (entry->kind == FileEntry::Kind::Link) {
            Refuse(problem, path, QStringLiteral("jest dowiązaniem symbolicznym, za którym program nie podąża"));
            return;
        }
        if (wantFolder && entry->kind != FileEntry::Kind::Folder) {
            Refuse(problem, path, QStringLiteral("nie jest katalogiem"));
            return;
        }
        if (!wantFolder && entry->kind != FileEntry::Kind::Regular) {
            Refuse(problem, path, QStringLiteral("nie jest zwykłym plikiem"));
            return;
        }
    }
    Say(problem, path, code);
}

FolderHandle OpenRoot(const QString& root, Problem* problem)
{
    FolderHandle folder = FolderHandle::OpenPath(QFile::encodeName(root));
    if (!folder.IsOpen())
        Say(problem, root, errno);
    return folder;
}

// Walks parts[0 .. count) from the root, making missing folders when create
// is set. Returns the last folder, or none.
FolderHandle Walk(const QString& root, const QStringList& parts, qsizetype count, bool create, Problem* problem)
{
    FolderHandle folder = OpenRoot(root, problem);
    QString walked = root;
    for (qsizetype i = 0; folder.IsOpen() && i < count; ++i) {
        walked += parts[i];
        const QByteArray name = QFile::encodeName(parts[i]);
        if (create && !folder.MakeFolder(name) && errno != EEXIST) {
            CannotCreateFolder(problem, walked, errno);
            return {};
        }
        FolderHandle next = folder.OpenFolder(name);
        if (!next.IsOpen())
            Explain(problem, folder, name, walked, errno, true);
        folder = std::move(next);
        walked += u'/';
    }
    return folder;
}

// As mkdir -p for the base folder, which is trusted as it is (links too).
bool MakeBase(const QString& base, Problem* problem)
{
    QString walked;
    for (const QString& part : QFileInfo(base).absoluteFilePath().split(u'/', Qt::SkipEmptyParts)) {
        walked += u'/' + part;
        const QByteArray name = QFile::encodeName(walked);
        const auto isFolder = [&name] {
            const std::optional<FileEntry> entry = FolderHandle::LookPath(name);
            return entry && entry->kind == FileEntry::Kind::Folder;
        };
        if (isFolder())
            continue;
        if (!FolderHandle::MakePath(name) && errno != EEXIST) {
            CannotCreateFolder(problem, walked, errno);
            return false;
        }
        if (!isFolder()) {
            CannotCreateFolder(problem, walked, ENOTDIR);
            return false;
        }
    }
    return true;
}

// The components of path after base, or an empty list.
QStringList Components(const QString& base, const QString& path, Problem* problem)
{
    const QStringList parts =
        path.startsWith(base) ? path.mid(base.size()).split(u'/', Qt::SkipEmptyParts) : QStringList();
    if (parts.isEmpty() || parts.contains(QStringLiteral("..")) || parts.contains(QStringLiteral("."))) {
        Refuse(problem, path, QStringLiteral("nie leży w katalogu %1").arg(Quoted(base)));
        return {};
    }
    return parts;
}

// The folder that holds path's last component, or none; parts receives
// path's components after base.
FolderHandle OpenParent(const QString& base, const QString& path, QStringList& parts, Problem* problem)
{
    parts = Components(base, path, problem);
    return parts.isEmpty() ? FolderHandle() : Walk(base, parts, parts.size() - 1, false, problem);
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

bool DataFolder::MakeFolders(const QString& folder, QString* error) const
{
    const QString base = Base();
    Problem problem;
    const QStringList parts = Components(base, folder, &problem);
    // The base itself is the program folder or the user's own cache folder,
    // trusted as it is; the cache folder may not exist yet.
    if (parts.isEmpty() || !MakeBase(base, &problem)) {
        Tell(error, problem);
        return false;
    }
    if (!Walk(base, parts, parts.size(), true, &problem).IsOpen()) {
        Tell(error, problem);
        return false;
    }
    return true;
}

int DataFolder::Open(const QString& path, int flags, QString* error) const
{
    const QString base = Base();
    Problem problem;
    QStringList parts;
    const FolderHandle folder = OpenParent(base, path, parts, &problem);
    if (!folder.IsOpen()) {
        Tell(error, problem);
        return -1;
    }
    const QByteArray name = QFile::encodeName(parts.last());
    // Non-blocking, so that a FIFO or a device answers at once instead of
    // waiting for a peer; the type is checked before anything is written.
    FileHandle file(folder.OpenFile(name, (flags & ~O_TRUNC) | O_NOFOLLOW | O_NONBLOCK));
    if (!file.IsOpen()) {
        const int code = errno;
        Explain(&problem, folder, name, path, code, false);
        Tell(error, problem);
        errno = code; // the caller may retry without O_DIRECT on EINVAL
        return -1;
    }
    const bool writing = (flags & O_ACCMODE) != O_RDONLY;
    bool refused = true;
    const std::optional<FileEntry> entry = file.Look();
    if (!entry)
        Say(&problem, path, file.Error());
    else if (entry->kind != FileEntry::Kind::Regular)
        Refuse(&problem, path, QStringLiteral("nie jest zwykłym plikiem"));
    else if (writing && entry->links > 1)
        Refuse(&problem, path,
               QStringLiteral("ma więcej niż jedną nazwę (dowiązanie twarde), więc nie jest zapisywany"));
    else if (!file.SetBlocking() || ((flags & O_TRUNC) && writing && !file.Truncate()))
        Say(&problem, path, file.Error());
    else
        refused = false;
    if (refused) {
        Tell(error, problem);
        file.Reset();
        errno = EPERM;
        return -1;
    }
    return file.Release();
}

bool DataFolder::Remove(const QString& path, QString* error, ReadOnly readOnly) const
{
    const QString base = Base();
    Problem problem;
    QStringList parts;
    const FolderHandle folder = OpenParent(base, path, parts, &problem);
    if (!folder.IsOpen()) {
        Tell(error, problem);
        return false;
    }
    const QByteArray name = QFile::encodeName(parts.last());
    const std::optional<FileEntry> entry = folder.Look(name);
    bool removed = false;
    if (!entry)
        Say(&problem, path, errno);
    else if (entry->kind == FileEntry::Kind::Folder)
        Refuse(&problem, path, QStringLiteral("jest katalogiem"));
    // A read-only file stays, as the program has always treated it; POSIX
    // alone would let the folder's permission decide.
    else if (readOnly == ReadOnly::Keep && entry->kind == FileEntry::Kind::Regular && !entry->writable)
        Refuse(&problem, path, QStringLiteral("jest tylko do odczytu"));
    else if (!folder.Remove(name))
        Say(&problem, path, errno);
    else
        removed = true;
    if (!removed)
        Tell(error, problem);
    return removed;
}

bool DataFolder::Replace(const QString& path, const std::function<bool(QFile&)>& write, QString* error) const
{
    NewFile file;
    if (!file.Begin(*this, path, error))
        return false;
    if (!write(file.File())) {
        Problem problem;
        Say(&problem, path, file.File());
        if (error)
            *error = NotCreated(path, problem);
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
    if (folder_.IsOpen() && !temporaryName_.isEmpty())
        folder_.Remove(QFile::encodeName(temporaryName_));
    folder_.Close();
    temporaryName_.clear();
}

bool DataFolder::NewFile::Begin(const DataFolder& folder, const QString& path, QString* error)
{
    Discard();
    path_ = path;
    const QString base = folder.Base();
    Problem problem;
    QStringList parts;
    folder_ = OpenParent(base, path, parts, &problem);
    if (!folder_.IsOpen())
        return Fail(error, NotCreated(path_, problem));
    targetName_ = parts.last();
    const std::optional<FileEntry> existing = folder_.Look(QFile::encodeName(targetName_));
    if (existing && existing->kind == FileEntry::Kind::Folder) {
        Say(&problem, path, EISDIR);
        return Fail(error, NotCreated(path_, problem));
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString name =
            u'.' + parts.last() + u'.' + QString::number(QRandomGenerator::global()->generate() & 0xFFFFFF, 36);
        FileHandle made(folder_.OpenFile(QFile::encodeName(name), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW));
        if (!made.IsOpen() && errno == EEXIST)
            continue;
        if (!made.IsOpen()) {
            Say(&problem, path, errno);
            return Fail(error, NotCreated(path_, problem));
        }
        temporaryName_ = name;
        file_ = new QFile;
        // The handle closes the file unless QFile takes it over.
        const int fd = made.Release();
        if (!file_->open(fd, QIODevice::WriteOnly, QFileDevice::AutoCloseHandle)) {
            made.Reset(fd);
            Say(&problem, path, *file_);
            return Fail(error, NotCreated(path_, problem));
        }
        return true;
    }
    Say(&problem, path, EEXIST);
    return Fail(error, NotCreated(path_, problem));
}

QFile& DataFolder::NewFile::File()
{
    Q_ASSERT(file_);
    return *file_;
}

bool DataFolder::NewFile::Commit(QString* error)
{
    if (!file_ || !folder_.IsOpen())
        return false;
    Problem problem;
    if (!file_->flush()) {
        Say(&problem, path_, *file_);
        return Fail(error, NotCreated(path_, problem));
    }
    file_->close();
    if (!folder_.Rename(QFile::encodeName(temporaryName_), QFile::encodeName(targetName_))) {
        Say(&problem, path_, errno);
        return Fail(error, NotCreated(path_, problem));
    }
    temporaryName_.clear();
    Discard();
    return true;
}

QString DataFolder::WhyNotCreated(const QString& path, const QString& error)
{
    const QString start = NotCreatedStart(path);
    return error.startsWith(start) ? error.mid(start.size()) : error;
}

bool DataFolder::NewFile::Fail(QString* error, const QString& message)
{
    if (error)
        *error = message;
    Discard();
    return false;
}
