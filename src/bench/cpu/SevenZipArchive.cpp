#include "bench/cpu/SevenZipArchive.h"

#include "bench/cpu/SevenZipExtractor.h"
#include "bench/cpu/SevenZipWriter.h"

#include <QFile>
#include <QTemporaryFile>

#include <cstdio>

bool SevenZipArchive::Pack() const
{
    if (fileName_.isEmpty())
        return false;
    // Written beside the archive and renamed over it, so a failed pack leaves
    // no half archive under the name. Not forced to the storage: packing is
    // timed, and a flush would measure the disk instead of the compression.
    QTemporaryFile out(fileName_ + QStringLiteral(".XXXXXX"));
    if (!out.open())
        return false;
    // A temporary file is private; the archive is an ordinary data file.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                       QFileDevice::ReadOther);
    if (!SevenZipWriter::Write(out, files_) || !out.flush())
        return false;
    if (std::rename(QFile::encodeName(out.fileName()).constData(), QFile::encodeName(fileName_).constData()) != 0)
        return false;
    out.setAutoRemove(false);
    return true;
}

int SevenZipArchive::Extract() const
{
    if (fileName_.isEmpty() || baseFolder_.isEmpty())
        return 0;
    return SevenZipExtractor::Extract(fileName_, baseFolder_);
}
