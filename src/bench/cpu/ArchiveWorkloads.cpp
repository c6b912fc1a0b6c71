#include "bench/cpu/ArchiveWorkloads.h"

#include "bench/cpu/DataFiles.h"
#include "bench/cpu/SevenZipArchive.h"

// A failed pack or extraction is not examined: the repetition still counts,
// and the next one tries again.

void ArchiveWorkloads::PackPicture(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r) {
        archive.SetFileName(files.GfxArchive(n));
        archive.ClearFiles();
        archive.AddFile(files.Logo(n));
        archive.Pack();
    }
}

void ArchiveWorkloads::UnpackPicture(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r) {
        archive.SetBaseFolder(files.GfxFolder());
        archive.SetFileName(files.GfxArchive(n));
        archive.ClearFiles();
        archive.Extract();
    }
}

void ArchiveWorkloads::PackText(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r) {
        archive.SetFileName(files.TxtArchive(n));
        archive.ClearFiles();
        archive.AddFile(files.Primes(n));
        archive.AddFile(files.RandomNumbers(n));
        archive.Pack();
    }
}

void ArchiveWorkloads::UnpackText(const DataFiles& files, int n, int repetitions)
{
    SevenZipArchive archive;
    archive.SetDataFolder(files.Folder());
    for (int r = 0; r < repetitions; ++r) {
        archive.SetBaseFolder(files.TxtFolder());
        archive.SetFileName(files.TxtArchive(n));
        archive.ClearFiles();
        archive.Extract();
    }
}
