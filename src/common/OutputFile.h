#pragma once

#include <QByteArray>
#include <QString>

// Files a command writes for a script, given by the user. A regular file (or
// a new one) is replaced in one step, so a reader never sees half a file and a
// failed write leaves the old one as it was (one its user may not write is
// refused, as a redirection would refuse it); any other existing target (a
// device such as /dev/null, a FIFO, a terminal) is written into as a shell
// redirection would, never replaced. A link is followed to its target; a path
// to one of the program's own descriptors (/dev/stdout, /dev/fd/N) writes to
// that descriptor where it stands, as "-" does to standard output.
class OutputFile
{
public:
    // error, when the write fails, is the system's reason in Polish, without
    // the file's name (the caller's message names it).
    static bool Replace(const QString& path, const QByteArray& data, QString* error = nullptr);
    // As Replace, but "-" is standard output.
    static bool Write(const QString& target, const QByteArray& data, QString* error = nullptr);
};
