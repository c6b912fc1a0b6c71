#include "bench/cpu/DataFiles.h"

DataFiles::DataFiles(const QString& programFolder) : folder_(programFolder) {}

QString DataFiles::DataFolder() const
{
    return folder_.Root();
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
    for (const QString& file : TemporaryFiles())
        folder_.Remove(file);
}
