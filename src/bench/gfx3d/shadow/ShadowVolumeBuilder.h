#pragma once

#include "bench/gfx3d/shadow/ShadowVolumeMesh.h"
#include "bench/gfx3d/shadow/TriangleMesh.h"

#include <optional>

// Why a shadow volume could not be built.
enum class ShadowBuildStatus {
    Ok,
    InvalidArgument, // no faces, an index outside the vertex array, attributes not one per vertex, too big
    OutOfMemory,
    Fail, // the edge table came out inconsistent
};

struct ShadowVolumeResult {
    ShadowBuildStatus status = ShadowBuildStatus::Fail;
    std::optional<ShadowVolumeMesh> mesh; // set exactly when status is Ok
};

// Builds the shadow volume of a triangle mesh on the CPU. Every face gets its
// own three vertices carrying the face normal; every edge shared by two faces
// becomes a degenerate quad joining the two copies, so that a vertex shader can
// stretch it away from the light; openings are first closed with extra faces
// and quads. Vertices at the same place (within 0.0001) count as one point.
// The result has 3 × (faces + open edges) vertices, some of them unused (zero),
// and 16-bit indices whenever that vertex count fits them.
//
// Shared edges are looked up with a linear scan of the open-edge table, so the
// cost grows with faces × open edges at a time (quadratic for unordered faces).
ShadowVolumeResult BuildShadowVolumeMesh(const TriangleMesh& mesh);
