// Time of building a shadow volume on the CPU for closed spheres of 2000, 5000
// and 10000 faces. The shared-edge lookup scans the table of edges still open,
// so the cost depends on how many are open at once: faces listed ring by ring
// keep that number small, shuffled faces let it grow with the face count and
// show the quadratic cost. Medians of several runs, and each median's ratio to
// the smallest mesh's in the same order.

#include "../Median.h"
#include "bench/gfx3d/shadow/ShadowVolumeBuilder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace
{

// A closed UV sphere with exactly `faces` faces (an even number): segments ×
// rings = faces / 2, segments the divisor closest to √faces.
TriangleMesh MakeSphere(std::uint32_t faces)
{
    // Each segment gives one face in each cap and two in each of the rings − 1 bands, so faces =
    // 2·segments·rings and segments·rings must equal half. For 2000 faces, half is 1000 and √2000
    // ≈ 44.7. The divisors 40 and 50 lie 4.7 and 5.3 away, so segments is 40 and rings is 25.
    const std::uint32_t half = faces / 2;
    std::uint32_t segments = 3;
    const double ideal = std::sqrt(double(faces));
    for (std::uint32_t s = 3; s <= half; ++s) {
        // A divisor counts only if it leaves at least two rings; the strict comparison keeps the
        // smaller of two equally close divisors.
        if (half % s == 0 && half / s >= 2 && std::abs(s - ideal) < std::abs(segments - ideal)) {
            segments = s;
        }
    }
    const std::uint32_t rings = half / segments;
    TriangleMesh mesh;
    mesh.positions.push_back({0, 1, 0});
    for (std::uint32_t r = 1; r <= rings; ++r) {
        // Dividing by rings + 1 keeps every ring strictly between the poles, which are added as
        // vertices of their own.
        const double theta = std::numbers::pi * r / (rings + 1);
        for (std::uint32_t s = 0; s < segments; ++s) {
            const double phi = 2.0 * std::numbers::pi * s / segments;
            mesh.positions.push_back({float(std::sin(theta) * std::cos(phi)), float(std::cos(theta)),
                                      float(std::sin(theta) * std::sin(phi))});
        }
    }
    const auto bottom = static_cast<std::uint32_t>(mesh.positions.size());
    mesh.positions.push_back({0, -1, 0});
    // Maps ring r (counted from 1) and segment s to a vertex index, with 1 skipping the top pole.
    // s % segments turns s = segments back into 0, which closes the seam without a duplicate
    // column of vertices.
    auto ring = [segments](std::uint32_t r, std::uint32_t s) { return 1 + (r - 1) * segments + s % segments; };
    for (std::uint32_t s = 0; s < segments; ++s) {
        mesh.indices.insert(mesh.indices.end(), {0, ring(1, s + 1), ring(1, s)});
    }
    for (std::uint32_t r = 1; r < rings; ++r) {
        for (std::uint32_t s = 0; s < segments; ++s) {
            // Each quad between rings r and r + 1 is split along its a–c diagonal into two
            // triangles.
            const std::uint32_t a = ring(r, s), b = ring(r, s + 1), c = ring(r + 1, s + 1), d = ring(r + 1, s);
            mesh.indices.insert(mesh.indices.end(), {a, b, c, a, c, d});
        }
    }
    for (std::uint32_t s = 0; s < segments; ++s) {
        mesh.indices.insert(mesh.indices.end(), {bottom, ring(rings, s), ring(rings, s + 1)});
    }
    return mesh;
}

void ShuffleFaces(TriangleMesh& mesh, std::uint32_t seed)
{
    std::vector<std::uint32_t> order(mesh.FaceCount());
    for (std::uint32_t f = 0; f < order.size(); ++f) {
        order[f] = f;
    }
    // Only whole faces move, and each face keeps its three indices in their order, so winding and
    // edges stay the same. The fixed seed gives the same order on every run of one build.
    std::shuffle(order.begin(), order.end(), std::mt19937(seed));
    std::vector<std::uint32_t> indices;
    indices.reserve(mesh.indices.size());
    for (const std::uint32_t f : order) {
        indices.insert(indices.end(), mesh.indices.begin() + 3 * f, mesh.indices.begin() + 3 * f + 3);
    }
    mesh.indices = std::move(indices);
}


} // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    std::vector<std::uint32_t> sizes = {2000, 5000, 10000};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc) {
            runs = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--faces") == 0 && i + 1 < argc) {
            sizes.clear();
            for (std::string list = argv[++i]; !list.empty();) {
                const std::size_t comma = list.find(',');
                // Clearing the low bit rounds each count down to the even number MakeSphere needs:
                // '--faces 2001,5000' times 2000 and 5000.
                sizes.push_back(static_cast<std::uint32_t>(std::stoul(list.substr(0, comma))) & ~1u);
                list = comma == std::string::npos ? std::string() : list.substr(comma + 1);
            }
        } else {
            std::fprintf(stderr, "usage: %s [--runs N] [--faces 2000,5000,10000]\n", argv[0]);
            return 2;
        }
    }

    std::printf("%-10s %7s %9s %11s %11s %9s %10s\n", "order", "faces", "vertices", "median ms", "min ms", "ratio",
                "(F/F0)^2");
    for (const bool shuffled : {false, true}) {
        // This is reset for each order, so every ratio compares meshes listed the same way; the
        // first size's median becomes the baseline.
        double baseline = 0;
        for (const std::uint32_t faces : sizes) {
            TriangleMesh mesh = MakeSphere(faces);
            if (shuffled) {
                ShuffleFaces(mesh, 12345);
            }
            std::vector<double> times;
            std::size_t vertices = 0;
            for (int run = 0; run < runs; ++run) {
                const auto start = std::chrono::steady_clock::now();
                const ShadowVolumeResult result = BuildShadowVolumeMesh(mesh);
                const auto end = std::chrono::steady_clock::now();
                // A failed build, or one without three vertices per input face, stops with exit
                // code 1 instead of timing a wrong result.
                if (result.status != ShadowBuildStatus::Ok || result.mesh->VertexCount() != 3 * mesh.FaceCount()) {
                    std::fprintf(stderr, "build failed for %u faces\n", faces);
                    return 1;
                }
                vertices = result.mesh->VertexCount();
                times.push_back(std::chrono::duration<double, std::milli>(end - start).count());
            }
            const double median = Median(times);
            if (baseline == 0) {
                baseline = median;
            }
            // This is relative to the first listed size. Its square is printed beside the measured
            // ratio so quadratic growth shows as matching columns: 10000 against 2000 faces gives
            // 5 and 25.
            const double sizeRatio = double(mesh.FaceCount()) / sizes.front();
            std::printf("%-10s %7zu %9zu %11.2f %11.2f %9.2f %10.2f\n", shuffled ? "shuffled" : "rings",
                        mesh.FaceCount(), vertices, median, *std::min_element(times.begin(), times.end()),
                        median / baseline, sizeRatio * sizeRatio);
        }
    }
    return 0;
}
