#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cerrno>
#include <cstring>
#include <string>

#include <sys/mount.h>

// A small tmpfs mounted on a scratch folder, for full disks and read-only
// file systems. Mounting needs root (as in CI); Error() tells why it failed,
// for GTEST_SKIP.
class ScratchMount
{
public:
    // size: tmpfs's size option ("64k").
    ScratchMount(const QString& folder, const char* size) : folder_(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + size + ",mode=0755";
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData()) == 0)
            mounted_ = true;
        else
            error_ = std::string("cannot mount a scratch tmpfs (root is needed): ") + std::strerror(errno);
    }
    ~ScratchMount()
    {
        if (mounted_)
            ::umount2(QFile::encodeName(folder_).constData(), MNT_DETACH);
    }
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    // Makes the file system read-only from now on.
    bool MakeReadOnly()
    {
        return ::mount(nullptr, QFile::encodeName(folder_).constData(), nullptr,
                       MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV, nullptr) == 0;
    }

private:
    QString folder_;
    bool mounted_ = false;
    std::string error_;
};
