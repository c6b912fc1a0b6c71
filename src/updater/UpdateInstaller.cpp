#include "updater/UpdateInstaller.h"

#include "archive/SevenZipExtractor.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

bool Stat(const QString& path, struct stat& info)
{
    return ::lstat(Native(path).constData(), &info) == 0;
}

bool Rename(const QString& from, const QString& to)
{
    return std::rename(Native(from).constData(), Native(to).constData()) == 0;
}

const QString kStagingRole = QStringLiteral("update");
const QString kBackupRole = QStringLiteral("previous");

// Where scratch folders may stand, in order of preference.
QStringList ScratchParents(const QString& folder)
{
    return {QFileInfo(folder).path(), folder};
}

// A scratch folder's name before its random part.
QString ScratchPrefix(const QString& folder, const QString& role)
{
    return QStringLiteral(".%1-%2-").arg(QFileInfo(folder).fileName(), role);
}

// A scratch folder on the program folder's file system, so that files move
// by rename: beside the program folder where we may write, else inside it.
std::unique_ptr<QTemporaryDir> ScratchFolder(const QString& folder, const QString& role)
{
    struct stat programInfo;
    if (!Stat(folder, programInfo))
        return nullptr;
    const QString name = ScratchPrefix(folder, role) + QStringLiteral("XXXXXX");
    for (const QString& parent : ScratchParents(folder)) {
        struct stat parentInfo;
        if (!Stat(parent, parentInfo) || parentInfo.st_dev != programInfo.st_dev)
            continue;
        auto scratch = std::make_unique<QTemporaryDir>(parent + u'/' + name);
        if (scratch->isValid())
            return scratch;
    }
    return nullptr;
}

QStringList FilesBelow(const QString& root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    const QDir base(root);
    while (it.hasNext())
        files << base.relativeFilePath(it.next());
    files.sort();
    return files;
}

// The moves done so far, to be taken back when a later one fails.
class Transaction
{
public:
    Transaction(QString folder, QString staging, QString backup)
        : folder_(std::move(folder)), staging_(std::move(staging)), backup_(std::move(backup))
    {
    }

    bool Place(const QString& relative)
    {
        const QString target = folder_ + u'/' + relative;
        if (!MakeParents(relative))
            return false;
        struct stat info;
        bool replaced = false;
        if (Stat(target, info)) {
            // A folder where the new version has a file: refuse rather than
            // delete a tree the user may have put there.
            if (S_ISDIR(info.st_mode))
                return false;
            const QString saved = backup_ + u'/' + relative;
            if (!QDir().mkpath(QFileInfo(saved).path()) || !Rename(target, saved))
                return false;
            replaced = true;
        }
        if (!Rename(staging_ + u'/' + relative, target)) {
            if (replaced)
                Rename(backup_ + u'/' + relative, target);
            return false;
        }
        placed_.push_back({relative, replaced});
        return true;
    }

    void RollBack()
    {
        for (auto it = placed_.rbegin(); it != placed_.rend(); ++it) {
            const QString target = folder_ + u'/' + it->relative;
            if (it->replaced)
                Rename(backup_ + u'/' + it->relative, target);
            else
                QFile::remove(target);
        }
        placed_.clear();
        for (auto it = createdFolders_.rbegin(); it != createdFolders_.rend(); ++it)
            ::rmdir(Native(*it).constData());
        createdFolders_.clear();
    }

private:
    struct Placed {
        QString relative;
        bool replaced;
    };

    // Every folder on the way must be a real folder inside the program
    // folder: a link there would carry the files somewhere else.
    bool MakeParents(const QString& relative)
    {
        const QStringList parts = relative.split(u'/');
        QString path = folder_;
        for (qsizetype i = 0; i + 1 < parts.size(); ++i) {
            path += u'/' + parts[i];
            struct stat info;
            if (Stat(path, info)) {
                if (!S_ISDIR(info.st_mode))
                    return false;
                continue;
            }
            if (::mkdir(Native(path).constData(), 0755) != 0)
                return false;
            createdFolders_.push_back(path);
        }
        return true;
    }

    QString folder_;
    QString staging_;
    QString backup_;
    std::vector<Placed> placed_;
    std::vector<QString> createdFolders_;
};

} // namespace

bool UpdateInstaller::Install(const QString& archive, const QString& programFolder, qint64 maxUnpackedBytes,
                              const Progress& progress)
{
    const QString folder = QDir(programFolder).absolutePath();
    if (!QFileInfo(folder).isDir())
        return false;
    // The headers tell the size before anything is written: an archive over
    // the limit never gets to fill the disk with its staging.
    const qint64 declared = SevenZipExtractor::DeclaredSize(archive);
    if (declared < 0 || declared > maxUnpackedBytes)
        return false;
    const std::unique_ptr<QTemporaryDir> staging = ScratchFolder(folder, kStagingRole);
    if (!staging)
        return false;
    std::function<void(qint64)> written;
    if (progress)
        written = [&progress, declared](qint64 bytes) { progress(bytes, declared); };
    if (!SevenZipExtractor::ExtractTree(archive, staging->path(), maxUnpackedBytes, written))
        return false;
    const QStringList files = FilesBelow(staging->path());
    const std::unique_ptr<QTemporaryDir> backup = ScratchFolder(folder, kBackupRole);
    if (files.isEmpty() || !backup)
        return false;
    Transaction transaction(folder, staging->path(), backup->path());
    for (const QString& relative : files) {
        if (!transaction.Place(relative)) {
            transaction.RollBack();
            return false;
        }
    }
    return true;
}

void UpdateInstaller::RemoveLeftovers(const QString& programFolder)
{
    const QString folder = QDir(programFolder).absolutePath();
    const QRegularExpression leftover(
        QStringLiteral("^%1[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(ScratchPrefix(folder, kStagingRole))));
    for (const QString& parent : ScratchParents(folder)) {
        const QStringList names = QDir(parent).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        for (const QString& name : names) {
            if (!leftover.match(name).hasMatch())
                continue;
            // Only a real folder of ours: never what a link leads to, nor
            // another user's.
            const QString path = parent + u'/' + name;
            struct stat info;
            if (Stat(path, info) && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid())
                QDir(path).removeRecursively();
        }
    }
}
