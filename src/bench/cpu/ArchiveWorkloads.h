#pragma once

#include <QString>

class DataFiles;

// The four archive workloads of worker n; each worker works on its own data
// files only. Every path is built anew in each repetition. A pack or an
// extraction that fails ends the worker with RunError, saying why.
class ArchiveWorkloads
{
public:
    // repetitions times: gfxN.7z anew from logoN.png.
    static void PackPicture(const DataFiles& files, int n, int repetitions);
    // repetitions times: gfxN.7z into gfx/.
    static void UnpackPicture(const DataFiles& files, int n, int repetitions);
    // repetitions times: txtN.7z anew from aN.txt then bN.txt.
    static void PackText(const DataFiles& files, int n, int repetitions);
    // repetitions times: txtN.7z into txt/.
    static void UnpackText(const DataFiles& files, int n, int repetitions);

    // What worker n left, looked at once the test is over: an empty text
    // when every file is there with its size, else why not.
    // gfxN.7z holds logoN.png alone, with its size.
    static QString CheckPackedPicture(const DataFiles& files, int n);
    // gfx/ holds every file of gfxN.7z with the size it has there.
    static QString CheckUnpackedPicture(const DataFiles& files, int n);
    // txtN.7z holds aN.txt then bN.txt, with their sizes.
    static QString CheckPackedText(const DataFiles& files, int n);
    // txt/ holds every file of txtN.7z with the size it has there.
    static QString CheckUnpackedText(const DataFiles& files, int n);
};
