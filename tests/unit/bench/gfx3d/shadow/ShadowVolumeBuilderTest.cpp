#include "bench/gfx3d/shadow/ShadowVolumeBuilder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <numbers>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{

using ::testing::ElementsAreArray;

TriangleMesh MakeMesh(std::vector<glm::vec3> positions, std::vector<std::uint32_t> indices)
{
    TriangleMesh mesh;
    mesh.positions = std::move(positions);
    mesh.indices = std::move(indices);
    return mesh;
}

std::vector<std::uint32_t> AllIndices(const ShadowVolumeMesh& mesh)
{
    std::vector<std::uint32_t> indices(mesh.IndexCount());
    for (std::size_t i = 0; i < indices.size(); ++i) {
        indices[i] = mesh.Index(i);
    }
    return indices;
}

// What every built volume must satisfy: each face's own copy, with the face's
// positions, among the triangles in face order (quads come in between);
// indices inside the vertex array; 3 vertices per face and per open edge (at
// most three per face); 16-bit indices exactly when the vertex count fits.
void ExpectWellFormed(const TriangleMesh& input, const ShadowVolumeMesh& out)
{
    const std::size_t faces = input.FaceCount();
    ASSERT_EQ(out.VertexCount() % 3, 0u);
    ASSERT_GE(out.VertexCount(), 3 * faces);
    ASSERT_LE(out.VertexCount(), 12 * faces);
    EXPECT_EQ(out.uses32BitIndices, out.VertexCount() > 65535);
    EXPECT_TRUE(out.uses32BitIndices ? out.indices16.empty() : out.indices32.empty());
    ASSERT_EQ(out.IndexCount() % 3, 0u);
    for (std::size_t i = 0; i < out.IndexCount(); ++i) {
        ASSERT_LT(out.Index(i), out.VertexCount()) << "index " << i;
    }
    std::size_t face = 0;
    for (std::size_t t = 0; t < out.FaceCount() && face < faces; ++t) {
        if (out.Index(3 * t) == 3 * face && out.Index(3 * t + 1) == 3 * face + 1 &&
            out.Index(3 * t + 2) == 3 * face + 2) {
            ++face;
        }
    }
    EXPECT_EQ(face, faces) << "faces copied in order";
    for (std::size_t i = 0; i < 3 * faces; ++i) {
        ASSERT_EQ(out.vertices[i].position, input.positions[input.indices[i]]) << "vertex " << i;
    }
}

// A shadow volume must be closed once vertices at the same place are taken as
// one: each edge between two places is crossed as often in each direction.
void ExpectClosedByPosition(const ShadowVolumeMesh& out)
{
    std::map<std::tuple<float, float, float>, int> places;
    std::vector<int> place(out.VertexCount());
    for (std::size_t i = 0; i < out.VertexCount(); ++i) {
        const glm::vec3& p = out.vertices[i].position;
        place[i] = places.emplace(std::make_tuple(p.x, p.y, p.z), int(places.size())).first->second;
    }
    std::map<std::pair<int, int>, int> crossings;
    for (std::size_t f = 0; f < out.FaceCount(); ++f) {
        for (int e = 0; e < 3; ++e) {
            const int a = place[out.Index(3 * f + e)];
            const int b = place[out.Index(3 * f + (e + 1) % 3)];
            if (a != b) {
                ++crossings[{a, b}];
            }
        }
    }
    for (const auto& [edge, count] : crossings) {
        const auto reverse = crossings.find({edge.second, edge.first});
        ASSERT_NE(reverse, crossings.end()) << "open edge " << edge.first << "-" << edge.second;
        ASSERT_EQ(reverse->second, count) << "edge " << edge.first << "-" << edge.second;
    }
}

ShadowVolumeMesh BuildOk(const TriangleMesh& input)
{
    ShadowVolumeResult result = BuildShadowVolumeMesh(input);
    EXPECT_EQ(result.status, ShadowBuildStatus::Ok);
    return result.mesh.value_or(ShadowVolumeMesh{});
}

// Unit cube, corner i at (bit 0, bit 1, bit 2) of i; quads wound alike.
const std::vector<glm::vec3> kCubeCorners = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0},
                                             {0, 0, 1}, {1, 0, 1}, {0, 1, 1}, {1, 1, 1}};
const std::vector<std::vector<std::uint32_t>> kCubeQuads = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4},
                                                            {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};

// The cube without its last `skipFaces` sides. Shared corners, or four own
// vertices per side when `ownVertices` (moved by `shift` on odd sides).
TriangleMesh MakeCube(bool ownVertices, std::size_t skipFaces = 0, glm::vec3 shift = glm::vec3(0.0f))
{
    TriangleMesh mesh;
    if (!ownVertices) {
        mesh.positions = kCubeCorners;
    }
    for (std::size_t q = 0; q + skipFaces < kCubeQuads.size(); ++q) {
        std::uint32_t v[4];
        for (int c = 0; c < 4; ++c) {
            if (ownVertices) {
                v[c] = static_cast<std::uint32_t>(mesh.positions.size());
                mesh.positions.push_back(kCubeCorners[kCubeQuads[q][c]] + (q % 2 ? shift : glm::vec3(0.0f)));
            } else {
                v[c] = kCubeQuads[q][c];
            }
        }
        mesh.indices.insert(mesh.indices.end(), {v[0], v[1], v[2], v[0], v[2], v[3]});
    }
    return mesh;
}

// Ring of `segments` points with an apex above and, unless open, one below:
// 2 × segments faces. Interleaved lists each upper face next to its lower one;
// otherwise all upper faces come first, so half the edges stay open a while.
TriangleMesh MakeBipyramid(std::uint32_t segments, bool open = false, bool interleaved = true)
{
    TriangleMesh mesh;
    for (std::uint32_t i = 0; i < segments; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / segments;
        mesh.positions.push_back({float(std::cos(angle)), 0.0f, float(std::sin(angle))});
    }
    const std::uint32_t top = segments;
    const std::uint32_t bottom = segments + 1;
    mesh.positions.push_back({0, 1, 0});
    mesh.positions.push_back({0, -1, 0});
    std::vector<std::uint32_t> upper;
    std::vector<std::uint32_t> lower;
    for (std::uint32_t i = 0; i < segments; ++i) {
        const std::uint32_t next = (i + 1) % segments;
        const std::vector<std::uint32_t> up = {top, i, next};
        const std::vector<std::uint32_t> down = {bottom, next, i};
        if (interleaved) {
            mesh.indices.insert(mesh.indices.end(), up.begin(), up.end());
            if (!open) {
                mesh.indices.insert(mesh.indices.end(), down.begin(), down.end());
            }
        } else {
            upper.insert(upper.end(), up.begin(), up.end());
            lower.insert(lower.end(), down.begin(), down.end());
        }
    }
    mesh.indices.insert(mesh.indices.end(), upper.begin(), upper.end());
    if (!open) {
        mesh.indices.insert(mesh.indices.end(), lower.begin(), lower.end());
    }
    return mesh;
}

// Two faces back to back. The second face meets edge 0-1 first, so the last
// open entry moves into its slot, then again for edge 2-0.
TEST(ShadowVolumeBuilder, TwoSidedTriangleWorkedByHand)
{
    const TriangleMesh input = MakeMesh({{0, 0, 0}, {0, 2, 0}, {1, 0, 0}}, {0, 1, 2, 1, 0, 2});
    const ShadowVolumeMesh out = BuildOk(input);
    ExpectWellFormed(input, out);
    EXPECT_EQ(out.VertexCount(), 6u);
    EXPECT_FALSE(out.uses32BitIndices);
    EXPECT_THAT(AllIndices(out), ElementsAreArray<std::uint32_t>(
                                     {0, 1, 2, 3, 4, 5, 1, 0, 3, 4, 3, 0, 0, 2, 4, 5, 4, 2, 2, 1, 5, 3, 5, 1}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(out.vertices[i].normal, glm::vec3(0, 0, -1));
        EXPECT_EQ(out.vertices[3 + i].normal, glm::vec3(0, 0, 1));
    }
}

// Three open edges: one corner is cut off (a reversed copy of the triangle
// and two quads), then the last two edges are joined by one quad.
TEST(ShadowVolumeBuilder, SingleTriangleWorkedByHand)
{
    const glm::vec3 p0(0, 0, 0), p1(0, 2, 0), p2(1, 0, 0);
    const TriangleMesh input = MakeMesh({p0, p1, p2}, {0, 1, 2});
    const ShadowVolumeMesh out = BuildOk(input);
    ExpectWellFormed(input, out);
    ASSERT_EQ(out.VertexCount(), 12u);
    EXPECT_FALSE(out.uses32BitIndices);
    EXPECT_EQ(out.FaceCount(), 8u);
    EXPECT_THAT(AllIndices(out), ElementsAreArray<std::uint32_t>(
                                     {0, 1, 2, 3, 4, 5, 1, 0, 4, 5, 4, 0, 2, 1, 3, 4, 3, 1, 0, 2, 5, 3, 5, 2}));
    const glm::vec3 positions[6] = {p0, p1, p2, p2, p1, p0};
    // The cut-off corner's normal is a cross product of unit vectors, left at
    // its own length (1/√5 here).
    const float patchZ = 1.0f / std::sqrt(5.0f);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out.vertices[i].position, positions[i]) << i;
        const glm::vec3 normal = i < 3 ? glm::vec3(0, 0, -1) : glm::vec3(0, 0, patchZ);
        EXPECT_NEAR(out.vertices[i].normal.x, normal.x, 1e-6f) << i;
        EXPECT_NEAR(out.vertices[i].normal.y, normal.y, 1e-6f) << i;
        EXPECT_NEAR(out.vertices[i].normal.z, normal.z, 1e-6f) << i;
    }
    for (int i = 6; i < 12; ++i) {
        EXPECT_EQ(out.vertices[i].position, glm::vec3(0.0f)) << i;
        EXPECT_EQ(out.vertices[i].normal, glm::vec3(0.0f)) << i;
    }
    ExpectClosedByPosition(out);
}

// Closed meshes: no patch; 3F vertices and F faces plus a quad per shared edge.
TEST(ShadowVolumeBuilder, ClosedMeshes)
{
    const TriangleMesh tetrahedron =
        MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3});
    TriangleMesh withAttributes = tetrahedron;
    withAttributes.normals = {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    withAttributes.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    struct Case {
        const char* name;
        TriangleMesh mesh;
    };
    const std::vector<Case> cases = {
        {"tetrahedron", tetrahedron},
        {"tetrahedron with normals and texture coordinates", withAttributes},
        {"cube", MakeCube(false)},
        {"cube of separate sides", MakeCube(true)},
        {"sides apart by less than 0.0001", MakeCube(true, 0, glm::vec3(0.00003f, -0.00004f, 0.00005f))},
        {"bipyramid, faces interleaved", MakeBipyramid(40)},
        {"bipyramid, upper faces first", MakeBipyramid(40, false, false)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShadowVolumeMesh out = BuildOk(c.mesh);
        ExpectWellFormed(c.mesh, out);
        const std::size_t faces = c.mesh.FaceCount();
        EXPECT_EQ(out.VertexCount(), 3 * faces);
        EXPECT_EQ(out.FaceCount(), 4 * faces);
        EXPECT_FALSE(out.uses32BitIndices);
    }
    // Exact positions only: the shifted cube's seams are not closed place by place.
    ExpectClosedByPosition(BuildOk(cases[2].mesh));
    ExpectClosedByPosition(BuildOk(cases[3].mesh));
}

// Openings: F faces and m open edges give 3 × (F + m) vertices; an opening of
// h edges is closed in h − 2 corner cuts (5 faces each) and a final quad.
TEST(ShadowVolumeBuilder, OpeningsAreClosed)
{
    struct Case {
        const char* name;
        TriangleMesh mesh;
        std::size_t openEdges;
        std::size_t faces;
    };
    const std::vector<Case> cases = {
        {"cube without a side", MakeCube(false, 1), 4, 10 + 2 * 13 + 2 * 5 + 2},
        {"cone with an eight-sided opening", MakeBipyramid(8, true), 8, 8 + 2 * 8 + 6 * 5 + 2},
        {"separate sides, one moved by 0.0002", MakeCube(true, 0, glm::vec3(0.0002f, 0, 0)), 12,
         12 + 2 * 12 + 8 * 5 + 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ShadowVolumeMesh out = BuildOk(c.mesh);
        ExpectWellFormed(c.mesh, out);
        EXPECT_EQ(out.VertexCount(), 3 * (c.mesh.FaceCount() + c.openEdges));
        EXPECT_EQ(out.FaceCount(), c.faces);
        ExpectClosedByPosition(out);
    }
}

// 3 × (F + m) vertices decide the index size. F + m is always even, so the
// nearest closed meshes around 65535 vertices have 21844 and 21846 faces.
TEST(ShadowVolumeBuilder, IndexSizeFollowsVertexCount)
{
    for (const auto& [segments, wide] : {std::pair{10922u, false}, std::pair{10923u, true}}) {
        const TriangleMesh input = MakeBipyramid(segments);
        const ShadowVolumeMesh out = BuildOk(input);
        ExpectWellFormed(input, out);
        EXPECT_EQ(out.VertexCount(), 6u * segments);
        EXPECT_EQ(out.FaceCount(), 8u * segments);
        EXPECT_EQ(out.uses32BitIndices, wide);
        EXPECT_EQ(out.IndexSize(), wide ? 4u : 2u);
        const std::vector<std::uint32_t> indices = AllIndices(out);
        EXPECT_EQ(*std::max_element(indices.begin(), indices.end()), 6u * segments - 1);
    }
}

TEST(ShadowVolumeBuilder, RejectsBadMeshes)
{
    TriangleMesh mismatchedNormals = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    mismatchedNormals.normals = {{0, 0, 1}};
    TriangleMesh mismatchedTexCoords = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2});
    mismatchedTexCoords.texCoords = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    struct Case {
        const char* name;
        TriangleMesh mesh;
    };
    const std::vector<Case> cases = {
        {"no faces", MakeMesh({{0, 0, 0}}, {})},
        {"no vertices", MakeMesh({}, {0, 0, 0})},
        {"indices not in threes", MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 0})},
        {"index past the vertices", MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 2, 2, 1, 3})},
        {"largest index", MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 0xFFFFFFFFu})},
        {"normals not one per vertex", mismatchedNormals},
        {"texture coordinates not one per vertex", mismatchedTexCoords},
    };
    for (const Case& c : cases) {
        const ShadowVolumeResult result = BuildShadowVolumeMesh(c.mesh);
        EXPECT_EQ(result.status, ShadowBuildStatus::InvalidArgument) << c.name;
        EXPECT_FALSE(result.mesh.has_value()) << c.name;
    }
}

// Small random meshes with coinciding and nearly coinciding vertices,
// degenerate faces, faces repeated in the same direction and now and then an
// index past the end: well formed or refused, never anything else.
TEST(ShadowVolumeBuilder, RandomMeshesAreBuiltOrRefused)
{
    int refused = 0;
    int built = 0;
    for (std::uint32_t seed = 1; seed <= 400; ++seed) {
        std::mt19937 generator(seed);
        auto below = [&generator](std::uint32_t n) {
            return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(generator);
        };
        TriangleMesh mesh;
        const std::uint32_t vertexCount = 1 + below(10);
        for (std::uint32_t v = 0; v < vertexCount; ++v) {
            glm::vec3 p(float(below(3)), float(below(3)), float(below(2)));
            if (below(4) == 0) {
                p.x += 0.00005f;
            }
            mesh.positions.push_back(p);
        }
        const std::uint32_t faceCount = 1 + below(16);
        for (std::uint32_t f = 0; f < faceCount; ++f) {
            if (f > 0 && below(5) == 0) { // the previous face again, same direction
                mesh.indices.insert(mesh.indices.end(), mesh.indices.end() - 3, mesh.indices.end());
                continue;
            }
            for (int c = 0; c < 3; ++c) {
                mesh.indices.push_back(below(vertexCount));
            }
        }
        const bool broken = below(8) == 0;
        if (broken) {
            mesh.indices[below(std::uint32_t(mesh.indices.size()))] = vertexCount + below(3);
        }
        SCOPED_TRACE("seed " + std::to_string(seed));
        const ShadowVolumeResult result = BuildShadowVolumeMesh(mesh);
        if (broken) {
            ++refused;
            EXPECT_EQ(result.status, ShadowBuildStatus::InvalidArgument);
            EXPECT_FALSE(result.mesh.has_value());
            continue;
        }
        ++built;
        ASSERT_EQ(result.status, ShadowBuildStatus::Ok);
        ASSERT_TRUE(result.mesh.has_value());
        ExpectWellFormed(mesh, *result.mesh);
    }
    EXPECT_GT(refused, 20);
    EXPECT_GT(built, 300);
}

} // namespace
