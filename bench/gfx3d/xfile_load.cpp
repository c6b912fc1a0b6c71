// Time of loading the generated .x meshes with the kit's reader, and with
// assimp (the reader the kit used before) in the same process: medians of
// several runs over all meshes and their ratio.
//   xfile_load_bench MEDIA_FOLDER [--runs N]

#include "../Median.h"
#include "bench/gfx3d/kit/XFileLoader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// Paths relative to the media folder given on the command line; the summary line's "12 meshes" is
// printed as fixed text, so it matches this list only while the list holds twelve entries.
const char* const kMeshes[] = {"tiny.x",
                               "dwarf/dwarf.x",
                               "misc/cell.x",
                               "misc/seafloor.x",
                               "misc/sphere0.x",
                               "room.x",
                               "airplane/airplane 2.x",
                               "misc/car.x",
                               "misc/sphere.x",
                               "UI/arrow.x",
                               "ring.x",
                               "spotlight.x"};

// Times one pass of load over every mesh in the list, in seconds on the steady clock. A mesh that
// fails to load ends the process with status 1, so a median is never taken over a partial pass.
template <typename Load> double Seconds(Load&& load)
{
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : kMeshes)
        if (!load(std::string(name))) {
            std::fprintf(stderr, "%s does not load\n", name);
            std::exit(1);
        }
    // duration<double> with the default ratio counts seconds, so 4.2 ms comes out as 0.0042.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MEDIA_FOLDER [--runs N]\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    int runs = 7;
    // The loop stops one short of argc, so argv[i + 1] always exists. A trailing "--runs" with no
    // value is ignored, and a later "--runs" overrides an earlier one.
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    std::vector<double> ours, assimp;
    // Within each run, the kit reader and assimp are timed back to back so that both see similar
    // load from the rest of the machine.
    for (int r = 0; r < runs; ++r) {
        ours.push_back(Seconds([&](const std::string& name) {
            kit::XFileData data;
            QString error;
            return kit::XFileLoader::Load(QString::fromStdString(folder + "/" + name), data, error);
        }));
        assimp.push_back(Seconds([&](const std::string& name) {
            // The Importer is built inside the timed lambda, so its construction counts in
            // assimp's time for every mesh.
            Assimp::Importer importer;
            return importer.ReadFile(folder + "/" + name, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate) !=
                   nullptr;
        }));
    }
    // The ratio is below 1 when the kit reader is faster: a = 0.012 s and b = 0.020 s print 12.0
    // ms, 20.0 ms and 0.600.
    const double a = Median(ours), b = Median(assimp);
    std::printf("12 meshes, %d runs: kit reader %.1f ms, assimp %.1f ms, kit/assimp %.3f\n", runs, a * 1e3, b * 1e3,
                a / b);
    return 0;
}
