// Packs files into a 7z archive with our packer, repetitions times, as the
// packing tests do; or writes the benchmark's test picture, or the two text
// files of the text-packing test.
//
//   archive_pack picture <out.png>
//   archive_pack text <primes.txt> <numbers.txt>
//   archive_pack pack <archive.7z> <repetitions> <file>...

#include "archive/SevenZipArchive.h"
#include "bench/cpu/ArithmeticWorkloads.h"
#include "bench/cpu/CpuWorkloadCounts.h"
#include "common/DataFolder.h"
#include "cpu_workloads_picture.h"
#include "run/LineBuffer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace
{

// What the eight workers of the prime and random-number tests leave in one
// file each, made here on one thread.
void WriteTexts(const QString& primesPath, const QString& numbersPath)
{
    const CpuWorkloadCounts counts;
    LineBuffer memo;
    for (int worker = 0; worker < 8; ++worker)
        ArithmeticWorkloads::Primes(counts.primes, memo);
    memo.WriteToFile(DataFolder(QFileInfo(primesPath).absolutePath()), primesPath);
    memo.Clear();
    for (int worker = 0; worker < 8; ++worker)
        ArithmeticWorkloads::RandomLines(counts.randomLines, memo);
    memo.WriteToFile(DataFolder(QFileInfo(numbersPath).absolutePath()), numbersPath);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "picture")
        return TestPicture().save(args[2], "PNG") ? 0 : 1;
    if (args.size() == 4 && args[1] == "text") {
        WriteTexts(args[2], args[3]);
        return 0;
    }
    if (args.size() < 5 || args[1] != "pack") {
        std::fprintf(stderr, "usage: archive_pack picture <out.png> | text <primes.txt> <numbers.txt> | "
                             "pack <archive.7z> <repetitions> <file>...\n");
        return 2;
    }
    SevenZipArchive archive;
    for (int r = 0; r < args[3].toInt(); ++r) {
        archive.SetFileName(args[2]);
        archive.ClearFiles();
        for (qsizetype i = 4; i < args.size(); ++i)
            archive.AddFile(args[i]);
        if (!archive.Pack())
            return 1;
    }
    return 0;
}
