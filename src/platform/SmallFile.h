#pragma once

#include <QByteArray>
#include <QString>

// A regular file read whole, up to a size. Opened without blocking, so that a
// FIFO or a device is refused at once instead of waiting for a peer.
class SmallFile
{
public:
    enum class Status { Read, Missing, NotRegular, TooLarge, Failed };
    struct Result {
        Status status = Status::Failed;
        int error = 0;      // Failed: the errno
        QByteArray content; // Read: the whole file
    };

    static Result Read(const QString& path, qint64 maxBytes);
};
