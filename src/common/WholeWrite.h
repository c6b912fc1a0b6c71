#pragma once

#include <QtGlobal>

class QIODevice;

// Writing to a file until every byte is out. A disk that fills mid-write
// first takes part of a piece without an error; only the next attempt fails
// with the system's reason, so each short write is tried again for the rest.
class WholeWrite
{
public:
    // Writes all of data; false when nothing more goes out, the device's
    // error then saying why.
    static bool Write(QIODevice& out, const char* data, qint64 size);
    // Empties a file's write buffer the same way (other devices have none).
    static bool Flush(QIODevice& out);
};
