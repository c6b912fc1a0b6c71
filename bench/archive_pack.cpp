// Packs one file into a 7z archive with our packer, repetitions times, as the
// picture packing test does; or writes the benchmark's test picture.
//
//   archive_pack picture <out.png>
//   archive_pack pack <file> <archive.7z> <repetitions>

#include "bench/cpu/SevenZipArchive.h"
#include "cpu_workloads_picture.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == "picture")
        return TestPicture().save(args[2], "PNG") ? 0 : 1;
    if (args.size() != 5 || args[1] != "pack") {
        std::fprintf(stderr, "usage: archive_pack picture <out.png> | pack <file> <archive.7z> <repetitions>\n");
        return 2;
    }
    SevenZipArchive archive;
    for (int r = 0; r < args[4].toInt(); ++r) {
        archive.SetFileName(args[3]);
        archive.ClearFiles();
        archive.AddFile(args[2]);
        if (!archive.Pack())
            return 1;
    }
    return 0;
}
