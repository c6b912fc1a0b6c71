#pragma once

class DataFiles;

// The four archive workloads of worker n; each worker works on its own data
// files only. Every path is built anew in each repetition.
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
};
