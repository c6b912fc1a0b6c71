#include "platform/ProcessTable.h"

#include "platform/ProcessHandle.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const QString kDeleted = QStringLiteral(" (deleted)");

QString ReadLink(const QString& path)
{
    const QByteArray native = QFile::encodeName(path);
    QByteArray buffer(4096, '\0');
    const ssize_t n = ::readlink(native.constData(), buffer.data(), static_cast<size_t>(buffer.size()));
    if (n <= 0)
        return {};
    buffer.truncate(static_cast<int>(n));
    return QFile::decodeName(buffer);
}

bool StatOf(const QString& path, struct stat& info)
{
    return ::stat(QFile::encodeName(path).constData(), &info) == 0;
}

// The file a name stands for, looked at once for a whole listing.
struct Target {
    QString path;
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
};

Target TargetOf(const QString& name)
{
    Target target;
    target.path = ProcessTable::Executable(name);
    struct stat info {
    };
    if (!target.path.isEmpty() && StatOf(target.path, info)) {
        target.exists = true;
        target.device = info.st_dev;
        target.inode = info.st_ino;
    }
    return target;
}

bool MatchesTarget(const ProcessTable::Entry& entry, const Target& target)
{
    if (target.path.isEmpty() || entry.uid != ::getuid())
        return false;
    if (target.exists && entry.inode != 0 && entry.device == target.device && entry.inode == target.inode)
        return true;
    // The file it runs is gone from that path: only the path it had can tell.
    return entry.replaced && entry.exePath == target.path;
}

// The process as /proc shows it now; nothing when it has ended (or is a
// zombie) or belongs to another user.
std::optional<ProcessTable::Entry> ReadEntry(pid_t pid)
{
    const QString base = QStringLiteral("/proc/%1").arg(pid);
    QFile status(base + QStringLiteral("/status"));
    if (!status.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ours = false;
    bool ended = false;
    for (const QByteArray& line : status.readAll().split('\n')) {
        // "Uid:" real, effective, saved and file-system ids; "State:" a letter.
        if (line.startsWith("Uid:")) {
            bool ok = false;
            const qulonglong uid = line.mid(4).simplified().split(' ').value(0).toULongLong(&ok);
            ours = ok && uid == ::getuid();
        } else if (line.startsWith("State:")) {
            const QByteArray state = line.mid(6).trimmed();
            ended = state.startsWith('Z') || state.startsWith('X');
        }
    }
    if (!ours || ended)
        return std::nullopt;

    QFile comm(base + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return std::nullopt; // ended meanwhile
    const QString exeLink = ReadLink(base + QStringLiteral("/exe"));
    ProcessTable::Entry entry = ProcessTable::MakeEntry(pid, exeLink, QString::fromUtf8(comm.readAll()));
    entry.uid = ::getuid();
    struct stat running {
    };
    if (!exeLink.isEmpty() && StatOf(base + QStringLiteral("/exe"), running)) {
        entry.device = running.st_dev;
        entry.inode = running.st_ino;
        // A live file whose own name ends in the suffix is not a replaced one.
        struct stat literal {
        };
        if (entry.replaced && StatOf(exeLink, literal) && literal.st_dev == running.st_dev &&
            literal.st_ino == running.st_ino) {
            entry.exePath = exeLink;
            entry.name = QFileInfo(exeLink).fileName();
            entry.replaced = false;
        }
    }
    return entry;
}

} // namespace

ProcessTable::Entry ProcessTable::MakeEntry(pid_t pid, const QString& exeLink, const QString& comm)
{
    Entry entry;
    entry.pid = pid;
    QString exe = exeLink;
    // A replaced or deleted executable keeps running under its old name.
    if (exe.endsWith(kDeleted)) {
        exe.chop(kDeleted.size());
        entry.replaced = true;
    }
    entry.exePath = exe;
    entry.name = exe.isEmpty() ? comm.trimmed() : QFileInfo(exe).fileName();
    return entry;
}

QString ProcessTable::Executable(const QString& name)
{
    if (name.isEmpty())
        return {};
    QString path = name;
    if (!name.contains(u'/')) {
        // Our own entry names our file also without an application object,
        // and also once it has been replaced (no path resolves "... (deleted)").
        const std::optional<Entry> self = ReadEntry(::getpid());
        if (!self || self->exePath.isEmpty())
            return {};
        path = QFileInfo(self->exePath).path() + u'/' + name;
    }
    const QFileInfo info(QDir::current().absoluteFilePath(path));
    const QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty())
        return canonical;
    // Removed: its folder still gives the path that running copies show.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : folder + u'/' + info.fileName();
}

bool ProcessTable::Matches(const Entry& entry, const QString& name)
{
    return MatchesTarget(entry, TargetOf(name));
}

std::vector<ProcessTable::Entry> ProcessTable::Snapshot()
{
    std::vector<Entry> entries;
    const QStringList names = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& dir : names) {
        bool ok = false;
        const int pid = dir.toInt(&ok);
        if (!ok || pid <= 0)
            continue;
        if (std::optional<Entry> entry = ReadEntry(pid))
            entries.push_back(std::move(*entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.pid < b.pid; });
    return entries;
}

std::vector<ProcessTable::Entry> ProcessTable::Find(const QString& name)
{
    const Target target = TargetOf(name);
    std::vector<Entry> found;
    for (Entry& entry : Snapshot())
        if (MatchesTarget(entry, target))
            found.push_back(std::move(entry));
    return found;
}

bool ProcessTable::IsRunning(pid_t pid)
{
    if (pid <= 0)
        return false;
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    // A zombie has ended; only its parent's wait is missing.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const qsizetype close = text.lastIndexOf(')');
    return !(close >= 0 && close + 2 < text.size() && text.at(close + 2) == 'Z');
}

int ProcessTable::TerminateByName(const QString& name, int timeoutMs)
{
    // Each process is held by a handle from the moment it is found, and kept
    // only when it still is the process that was found (its id may have been
    // given to another between the listing and the opening).
    const Target target = TargetOf(name);
    std::vector<ProcessHandle> found;
    for (const Entry& entry : Snapshot()) {
        if (entry.pid == ::getpid() || !MatchesTarget(entry, target))
            continue;
        ProcessHandle handle(entry.pid);
        const std::optional<Entry> again = ReadEntry(entry.pid);
        if (handle.IsRunning() && again && MatchesTarget(*again, target))
            found.push_back(std::move(handle));
    }
    for (const ProcessHandle& handle : found)
        handle.Signal(SIGTERM);
    QElapsedTimer clock;
    clock.start();
    for (const ProcessHandle& handle : found)
        handle.WaitForEnd(static_cast<int>(std::max<qint64>(0, timeoutMs - clock.elapsed())));
    for (const ProcessHandle& handle : found)
        if (handle.IsRunning())
            handle.Signal(SIGKILL);
    return static_cast<int>(found.size());
}
