// Time of loading the generated .x meshes (every .x file of the media folder) with the kit's reader, and with
// assimp (the reader the kit used before) in the same process: medians of
// several runs over all meshes and their ratio.
//   xfile_load_bench MEDIA_FOLDER [--runs N]

#include "../Median.h"
#include "bench/gfx3d/kit/XFileLoader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace
{

// Every .x file under the folder, in a fixed order.
std::vector<std::string> Meshes(const std::filesystem::path& folder)
{
    std::vector<std::string> meshes;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == ".x")
            meshes.push_back(entry.path().string());
    std::sort(meshes.begin(), meshes.end());
    return meshes;
}

template <typename Load> double Seconds(const std::vector<std::string>& meshes, Load&& load)
{
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& path : meshes)
        if (!load(path)) {
            std::fprintf(stderr, "%s does not load\n", path.c_str());
            std::exit(1);
        }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s MEDIA_FOLDER [--runs N]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> meshes = Meshes(argv[1]);
    int runs = 7;
    for (int i = 2; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
    std::vector<double> ours, assimp;
    for (int r = 0; r < runs; ++r) {
        ours.push_back(Seconds(meshes, [](const std::string& path) {
            kit::XFileData data;
            QString error;
            return kit::XFileLoader::Load(QString::fromStdString(path), data, error);
        }));
        assimp.push_back(Seconds(meshes, [](const std::string& path) {
            Assimp::Importer importer;
            return importer.ReadFile(path, aiProcess_ConvertToLeftHanded | aiProcess_Triangulate) != nullptr;
        }));
    }
    const double a = Median(ours), b = Median(assimp);
    std::printf("%zu meshes, %d runs: kit reader %.1f ms, assimp %.1f ms, kit/assimp %.3f\n", meshes.size(), runs,
                a * 1e3, b * 1e3, a / b);
    return 0;
}
