#pragma once

#include "platform/FolderHandle.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFile;

// The data folder of the program, and the one way files below it are
// created, written and removed. Every component after the base folder (the one
// that holds data/) is opened relative to its parent's descriptor without
// following a link, and a file is written in place only when it is a regular
// file with a single name, so a link planted under data/ can never make the
// program write or delete a file elsewhere. Refusals name the refused file.
class DataFolder
{
public:
    // The data folder of the running program: BaseFor(ProgramFolder()), read
    // again at each use, so Benchmark and hdd always agree.
    DataFolder() = default;
    // Below a fixed folder (with or without a trailing '/'), trusted as it is.
    explicit DataFolder(const QString& baseFolder);
    // The data folder of the program in programFolder, chosen once.
    static DataFolder ForProgram(const QString& programFolder);

    // The folder that holds data/ for a program folder, with a trailing '/':
    // the program folder itself while it is the user's own
    // (ProgramFolderIsOurs), else the user's cache folder,
    // $XDG_CACHE_HOME/kestrova-test/ (by default ~/.cache/kestrova-test/), as
    // for a system-wide installation, a folder of another user or one made
    // read-only, root's included.
    static QString BaseFor(const QString& programFolder);

    // With a trailing '/'.
    QString Base() const;
    // "<base>data/".
    QString Root() const;
    QString Path(const QString& relative) const;

    // The paths below take absolute paths below Base(); anything else is
    // refused. error, when given, receives a sentence naming the file once,
    // with the system's reason in Polish; for Replace and NewFile it reads
    // 'Nie można utworzyć pliku "<path>". <reason>.' (the reason may be the
    // refusal of a folder above the file, naming that folder).

    // The reason alone from such an error about path, for a message that
    // names the file itself; error unchanged when it is of another form.
    static QString WhyNotCreated(const QString& path, const QString& error);

    // Creates the folder and every missing folder above it.
    bool MakeFolders(const QString& folder, QString* error = nullptr) const;
    // open(2) of a regular file, with O_NOFOLLOW on every component. With
    // O_CREAT a missing file is made (mode 0644 before the umask); O_TRUNC
    // only takes effect once the file has passed the checks. A file opened
    // for writing must have one name. Returns the descriptor (the caller
    // closes it) or -1.
    int Open(const QString& path, int flags, QString* error = nullptr) const;
    // What Remove does with a regular file that has no write permission.
    enum class ReadOnly { Keep, Remove };
    // Removes one file (or a link, without following it). Missing files, and
    // read-only ones unless asked, stay and give false.
    bool Remove(const QString& path, QString* error = nullptr, ReadOnly readOnly = ReadOnly::Keep) const;

    // A file written whole under a temporary name beside its target and
    // renamed over the target once complete: a failed write leaves no half
    // file, and a link or second name at the target is replaced, not followed.
    class NewFile
    {
    public:
        NewFile() = default;
        ~NewFile();
        NewFile(const NewFile&) = delete;
        NewFile& operator=(const NewFile&) = delete;

        bool Begin(const DataFolder& folder, const QString& path, QString* error = nullptr);
        // Open for writing between Begin and Commit.
        QFile& File();
        bool Commit(QString* error = nullptr);

    private:
        void Discard();
        // Says message, discards the file, false.
        bool Fail(QString* error, const QString& message);

        QString path_;
        QString targetName_;
        QString temporaryName_;
        FolderHandle folder_;
        QFile* file_ = nullptr;
    };

    // Begin, write, Commit.
    bool Replace(const QString& path, const std::function<bool(QFile&)>& write, QString* error = nullptr) const;

private:
    QString fixedFolder_; // empty: BaseFor(ProgramFolder())
};
