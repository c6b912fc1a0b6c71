#include "bench/cpu/DataFiles.h"

#include "common/ProgramFolder.h"

#include <QByteArray>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

DataFiles::DataFiles(const QString& programFolder) : fixedFolder_(programFolder)
{
    if (!fixedFolder_.endsWith(u'/'))
        fixedFolder_.append(u'/');
}

QString DataFiles::ProgramRoot() const
{
    return fixedFolder_.isEmpty() ? ProgramFolder() : fixedFolder_;
}

QString DataFiles::DataFolder() const
{
    return ProgramRoot() + QStringLiteral("data/");
}

QString DataFiles::Path(const QString& relative) const
{
    return DataFolder() + relative;
}

QString DataFiles::Numbered(const QString& stem, int n, const QString& suffix) const
{
    return Path(stem + QString::number(n) + suffix);
}

QStringList DataFiles::TemporaryFiles() const
{
    QStringList files;
    for (int n = 0; n < 8; ++n)
        files << Primes(n) << RandomNumbers(n) << Logo(n) << GfxArchive(n) << TxtArchive(n) << TxtPrimes(n)
              << TxtRandomNumbers(n) << GfxLogo(n);
    for (int n = 1; n <= 2; ++n)
        files << HddData(n);
    return files;
}

void DataFiles::RemoveTemporaryData() const
{
    for (const QString& file : TemporaryFiles()) {
        const QByteArray path = QFile::encodeName(file);
        struct stat info;
        if (::lstat(path.constData(), &info) != 0)
            continue;
        // A read-only file stays, as the program has always treated it; POSIX
        // alone would let the directory's permission decide.
        if (S_ISREG(info.st_mode) && (info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
            continue;
        ::unlink(path.constData());
    }
}
