#pragma once

#include <QString>
#include <QVector>

// The lines of /proc/mounts.
class MountTable
{
public:
    struct Entry {
        QString source; // "/dev/sda1", "tmpfs", "server:/export"
        QString mountPoint;
        QString type;
    };

    static QVector<Entry> Parse(const QString& text);
    // A file system that lives on a local block device: its source is a device
    // node. Pseudo and network file systems name something else.
    static bool OnBlockDevice(const Entry& entry);
    // Whole-device names that are not drives: memory disks, loop images.
    static bool IsVirtualDeviceName(const QString& name);
};
