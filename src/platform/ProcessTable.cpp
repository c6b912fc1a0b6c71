#include "platform/ProcessTable.h"

#include "platform/ProcessHandle.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

namespace {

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

} // namespace

ProcessTable::Entry ProcessTable::MakeEntry(pid_t pid, const QString& exeLink, const QString& comm)
{
    Entry entry;
    entry.pid = pid;
    QString exe = exeLink;
    // A replaced or deleted executable keeps running under its old name.
    const QString deleted = QStringLiteral(" (deleted)");
    if (exe.endsWith(deleted))
        exe.chop(deleted.size());
    entry.exePath = exe;
    entry.name = exe.isEmpty() ? comm.trimmed() : QFileInfo(exe).fileName();
    return entry;
}

bool ProcessTable::Matches(const Entry& entry, const QString& name)
{
    if (name.isEmpty())
        return false;
    return entry.name.compare(name, Qt::CaseInsensitive) == 0 ||
           (!entry.exePath.isEmpty() && entry.exePath.compare(name, Qt::CaseInsensitive) == 0);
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
        const QString base = QStringLiteral("/proc/") + dir;
        QString comm;
        QFile commFile(base + QStringLiteral("/comm"));
        if (commFile.open(QIODevice::ReadOnly))
            comm = QString::fromUtf8(commFile.readAll());
        else
            continue; // the process ended meanwhile
        // A zombie has ended; only its parent's wait is missing. Where nobody
        // reaps orphans it would otherwise count as running for ever.
        if (!IsRunning(pid))
            continue;
        entries.push_back(MakeEntry(pid, ReadLink(base + QStringLiteral("/exe")), comm));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.pid < b.pid; });
    return entries;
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
    std::vector<ProcessHandle> found;
    for (const Entry& entry : Snapshot()) {
        if (entry.pid == ::getpid() || !Matches(entry, name))
            continue;
        ProcessHandle handle(entry.pid);
        const QString base = QStringLiteral("/proc/%1").arg(entry.pid);
        QFile comm(base + QStringLiteral("/comm"));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const Entry again =
            MakeEntry(entry.pid, ReadLink(base + QStringLiteral("/exe")), QString::fromUtf8(comm.readAll()));
        if (handle.IsRunning() && Matches(again, name))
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
