#include "archive/SevenZipArchive.h"

#include "archive/SevenZipExtractor.h"
#include "archive/SevenZipWriter.h"

#include <QFile>
#include <QFileInfo>

bool SevenZipArchive::Pack(QString* error) const
{
    if (fileName_.isEmpty())
        return false;
    // Written beside the archive and renamed over it, so a failed pack leaves
    // no half archive under the name. Not forced to the storage: packing is
    // timed, and a flush would measure the disk instead of the compression.
    const QString target = QFileInfo(fileName_).absoluteFilePath();
    const DataFolder folder = dataFolder_ ? *dataFolder_ : DataFolder(QFileInfo(target).absolutePath());
    return folder.Replace(
        target, [this](QFile& out) { return SevenZipWriter::Write(out, files_); }, error);
}

int SevenZipArchive::Extract(QString* error) const
{
    if (fileName_.isEmpty() || baseFolder_.isEmpty())
        return 0;
    return dataFolder_ ? SevenZipExtractor::Extract(fileName_, baseFolder_, *dataFolder_, error)
                       : SevenZipExtractor::Extract(fileName_, baseFolder_, error);
}
