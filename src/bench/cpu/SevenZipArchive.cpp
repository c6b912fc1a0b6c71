#include "bench/cpu/SevenZipArchive.h"

#include "bench/cpu/SevenZipExtractor.h"
#include "bench/cpu/SevenZipWriter.h"

#include <QSaveFile>

bool SevenZipArchive::Pack() const
{
    if (fileName_.isEmpty())
        return false;
    QSaveFile out(fileName_);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    if (!SevenZipWriter::Write(out, files_)) {
        out.cancelWriting();
        return false;
    }
    return out.commit();
}

int SevenZipArchive::Extract() const
{
    if (fileName_.isEmpty() || baseFolder_.isEmpty())
        return 0;
    return SevenZipExtractor::Extract(fileName_, baseFolder_);
}
