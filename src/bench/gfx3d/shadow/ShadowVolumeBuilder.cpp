#include "bench/gfx3d/shadow/ShadowVolumeBuilder.h"

#include "bench/gfx3d/shadow/EdgeMapEntry.h"
#include "bench/gfx3d/shadow/PointRepresentatives.h"

#include <glm/geometric.hpp>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace
{

constexpr float kPointEpsilon = 0.0001f;
constexpr std::size_t kMax16BitVertices = 65535;

// Zero stays zero (degenerate faces get no direction rather than NaNs).
glm::vec3 Normalise(const glm::vec3& v)
{
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(length > 0.0f)) {
        return glm::vec3(0.0f);
    }
    return v / length;
}

// The growing output: vertices and a fixed-capacity index list. Every write is
// checked so that no input, however malformed, can reach outside the arrays.
class OutputBuffers
{
public:
    std::vector<ShadowVertex> vertices;
    std::vector<std::uint32_t> indices;
    std::size_t k = 0; // indices written

    bool Append(std::initializer_list<std::int32_t> values)
    {
        if (values.size() > indices.size() - k) {
            return false;
        }
        for (const std::int32_t value : values) {
            if (value < 0 || static_cast<std::size_t>(value) >= vertices.size()) {
                return false;
            }
        }
        for (const std::int32_t value : values) {
            indices[k++] = static_cast<std::uint32_t>(value);
        }
        return true;
    }

    // The two triangles joining an edge's two copies.
    bool AppendQuad(const EdgeMapEntry& entry)
    {
        const std::int32_t* e0 = entry.newEdge0;
        const std::int32_t* e1 = entry.newEdge1;
        return Append({e0[1], e0[0], e1[0], e1[1], e1[0], e0[0]});
    }

    bool HasVertex(std::int32_t index) const { return index >= 0 && static_cast<std::size_t>(index) < vertices.size(); }
};

ShadowVolumeResult Failure(ShadowBuildStatus status)
{
    return ShadowVolumeResult{status, std::nullopt};
}

bool IndicesInRange(const TriangleMesh& mesh)
{
    const std::size_t vertexCount = mesh.positions.size();
    for (const std::uint32_t index : mesh.indices) {
        if (index >= vertexCount) {
            return false;
        }
    }
    return true;
}

// Closes openings left after every face has been matched: `open` entries of
// the table have no neighbour. Works from `firstVertex` on in `out`.
ShadowBuildStatus PatchOpenings(std::vector<EdgeMapEntry>& table, std::size_t open, std::size_t firstVertex,
                                OutputBuffers& out)
{
    std::size_t n = firstVertex;
    for (std::size_t i = 0; i < open; ++i) {
        if (!table[i].HasOldEdge()) {
            continue;
        }
        if (table[i].HasNewEdge1()) {
            if (!out.AppendQuad(table[i])) {
                return ShadowBuildStatus::Fail;
            }
            continue;
        }
        for (std::size_t j = i + 1; j < open; ++j) {
            EdgeMapEntry& candidate = table[j];
            if (!candidate.HasOldEdge() || candidate.HasNewEdge1()) {
                continue;
            }
            const EdgeMapEntry& current = table[i];
            const bool continuesCurrent = candidate.oldEdge[0] == current.oldEdge[1];
            const int shared = int(continuesCurrent) + int(candidate.oldEdge[1] == current.oldEdge[0]);
            if (shared == 2) {
                // The last two edges of an opening: one quad joins them.
                candidate.newEdge1[0] = current.newEdge0[0];
                candidate.newEdge1[1] = current.newEdge0[1];
                break;
            }
            if (shared == 1) {
                // Cut off the corner where the two edges meet with a triangle
                // and join it to both edges; the later entry becomes the edge
                // across the remaining opening.
                const EdgeMapEntry& before = continuesCurrent ? current : candidate;
                const EdgeMapEntry& after = continuesCurrent ? candidate : current;
                const std::int32_t beforeU = before.newEdge0[0];
                const std::int32_t beforeV = before.newEdge0[1];
                const std::int32_t afterU = after.newEdge0[0];
                const std::int32_t afterV = after.newEdge0[1];
                if (n > out.vertices.size() || out.vertices.size() - n < 3 || !out.HasVertex(beforeU) ||
                    !out.HasVertex(beforeV) || !out.HasVertex(afterV)) {
                    return ShadowBuildStatus::Fail;
                }
                ShadowVertex* corner = &out.vertices[n];
                corner[0] = out.vertices[afterV];
                corner[1] = out.vertices[beforeV];
                corner[2] = out.vertices[beforeU];
                const glm::vec3 normal = glm::cross(Normalise(corner[1].position - corner[0].position),
                                                    Normalise(corner[2].position - corner[1].position));
                for (int c = 0; c < 3; ++c) {
                    corner[c].normal = normal;
                }
                const auto n0 = static_cast<std::int32_t>(n);
                if (!out.Append({n0, n0 + 1, n0 + 2, beforeV, beforeU, n0 + 1, n0 + 2, n0 + 1, beforeU, afterV, afterU,
                                 n0, n0 + 1, n0, afterU})) {
                    return ShadowBuildStatus::Fail;
                }
                if (continuesCurrent) {
                    candidate.oldEdge[0] = current.oldEdge[0];
                } else {
                    candidate.oldEdge[1] = current.oldEdge[1];
                }
                candidate.newEdge0[0] = n0 + 2;
                candidate.newEdge0[1] = n0;
                n += 3;
                break;
            }
        }
    }
    return ShadowBuildStatus::Ok;
}

// Faces at least, indices and attributes that fit the vertices, and output
// vertex numbers (up to 6 per face) that fit the table's int32 fields.
bool IsValidInput(const TriangleMesh& mesh)
{
    const std::size_t faceCount = mesh.FaceCount();
    const std::size_t vertexCount = mesh.positions.size();
    constexpr std::size_t kMaxFaces = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) / 6;
    return faceCount != 0 && mesh.indices.size() % 3 == 0 && faceCount <= kMaxFaces &&
           vertexCount <= static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()) &&
           (mesh.normals.empty() || mesh.normals.size() == vertexCount) &&
           (mesh.texCoords.empty() || mesh.texCoords.size() == vertexCount) && IndicesInRange(mesh);
}

// Every edge is either open (listed in the first `open` entries) or matched;
// a matched entry is replaced by the last open one.
struct EdgeTable {
    std::vector<EdgeMapEntry> entries;
    std::size_t open = 0;
};

// Face f with its own three vertices and face normal; each of its edges is
// listed as open or, when its neighbour is already there, joined to it by a
// quad.
ShadowBuildStatus AddFace(const TriangleMesh& mesh, std::size_t f, const std::vector<std::int32_t>& reps,
                          EdgeTable& table, OutputBuffers& out)
{
    const std::uint32_t* corners = &mesh.indices[3 * f];
    const auto base = static_cast<std::int32_t>(3 * f);
    for (int c = 0; c < 3; ++c) {
        out.vertices[base + c].position = mesh.positions[corners[c]];
    }
    if (!out.Append({base, base + 1, base + 2})) {
        return ShadowBuildStatus::Fail;
    }
    const glm::vec3& p0 = out.vertices[base].position;
    const glm::vec3& p1 = out.vertices[base + 1].position;
    const glm::vec3& p2 = out.vertices[base + 2].position;
    const glm::vec3 normal = Normalise(glm::cross(p1 - p0, p2 - p1));
    for (int c = 0; c < 3; ++c) {
        out.vertices[base + c].normal = normal;
    }

    for (int e = 0; e < 3; ++e) {
        const int next = (e + 1) % 3;
        const std::int32_t a = reps[corners[e]];
        const std::int32_t b = reps[corners[next]];
        const int found = FindEdgeEntry(a, b, table.entries);
        if (found < 0) {
            return ShadowBuildStatus::InvalidArgument;
        }
        EdgeMapEntry& entry = table.entries[static_cast<std::size_t>(found)];
        if (entry.IsEmpty()) {
            entry.oldEdge[0] = a;
            entry.oldEdge[1] = b;
            entry.newEdge0[0] = base + e;
            entry.newEdge0[1] = base + next;
            ++table.open;
            continue;
        }
        // A listed edge always lies among the open ones; anything else
        // means the table no longer describes the faces met so far.
        if (table.open == 0 || static_cast<std::size_t>(found) >= table.open) {
            return ShadowBuildStatus::Fail;
        }
        entry.newEdge1[0] = base + e;
        entry.newEdge1[1] = base + next;
        if (!out.AppendQuad(entry)) {
            return ShadowBuildStatus::Fail;
        }
        entry = table.entries[table.open - 1];
        table.entries[table.open - 1] = EdgeMapEntry{};
        --table.open;
    }
    return ShadowBuildStatus::Ok;
}

// The indices written so far, 16-bit whenever the vertex count fits them.
ShadowVolumeMesh Pack(OutputBuffers& out)
{
    ShadowVolumeMesh result;
    result.uses32BitIndices = out.vertices.size() > kMax16BitVertices;
    if (result.uses32BitIndices) {
        result.indices32.assign(out.indices.begin(), out.indices.begin() + static_cast<std::ptrdiff_t>(out.k));
    } else {
        result.indices16.resize(out.k);
        for (std::size_t i = 0; i < out.k; ++i) {
            result.indices16[i] = static_cast<std::uint16_t>(out.indices[i] & 0xFFFFu);
        }
    }
    result.vertices = std::move(out.vertices);
    return result;
}

ShadowVolumeResult Build(const TriangleMesh& mesh)
{
    if (!IsValidInput(mesh)) {
        return Failure(ShadowBuildStatus::InvalidArgument);
    }
    const std::size_t faceCount = mesh.FaceCount();
    const std::vector<std::int32_t> reps = ComputePointRepresentatives(mesh.positions, kPointEpsilon);
    EdgeTable table;
    table.entries.resize(3 * faceCount);

    // Room for every face plus a quad for each of its three edges.
    OutputBuffers out;
    out.vertices.assign(3 * faceCount, ShadowVertex{});
    out.indices.assign(3 * (faceCount + 2 * 3 * faceCount), 0);
    for (std::size_t f = 0; f < faceCount; ++f) {
        const ShadowBuildStatus added = AddFace(mesh, f, reps, table, out);
        if (added != ShadowBuildStatus::Ok) {
            return Failure(added);
        }
    }

    // Openings: room for 3 more vertices and up to 7 more faces per open edge.
    out.vertices.resize(3 * (faceCount + table.open), ShadowVertex{});
    out.indices.resize(out.k);
    out.indices.resize(out.k + 21 * table.open, 0);
    const ShadowBuildStatus patched = PatchOpenings(table.entries, table.open, 3 * faceCount, out);
    if (patched != ShadowBuildStatus::Ok) {
        return Failure(patched);
    }
    return ShadowVolumeResult{ShadowBuildStatus::Ok, Pack(out)};
}

} // namespace

ShadowVolumeResult BuildShadowVolumeMesh(const TriangleMesh& mesh)
{
    try {
        return Build(mesh);
    } catch (const std::bad_alloc&) {
        return Failure(ShadowBuildStatus::OutOfMemory);
    } catch (const std::length_error&) {
        return Failure(ShadowBuildStatus::OutOfMemory);
    }
}
