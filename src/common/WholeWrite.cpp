#include "common/WholeWrite.h"

#include <QFileDevice>
#include <QIODevice>

bool WholeWrite::Write(QIODevice& out, const char* data, qint64 size)
{
    for (qint64 done = 0; done < size;) {
        // A file flushes its buffer before a piece that does not fit; when
        // that flush is short the write fails, yet bytes went out.
        const qint64 pending = out.bytesToWrite();
        const qint64 wrote = out.write(data + done, size - done);
        if (wrote > 0)
            done += wrote;
        else if (out.bytesToWrite() >= pending)
            return false;
    }
    return true;
}

bool WholeWrite::Flush(QIODevice& out)
{
    auto* file = qobject_cast<QFileDevice*>(&out);
    if (!file)
        return true;
    for (;;) {
        const qint64 pending = file->bytesToWrite();
        if (file->flush())
            return true;
        if (file->bytesToWrite() >= pending)
            return false;
    }
}
