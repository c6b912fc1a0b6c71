#pragma once

#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/MeshData.h"

#include <QString>

#include <vector>

namespace kit
{

// A frame of a mesh file's hierarchy: its matrix relative to its parent,
// the meshes it carries (indices into XFileData::meshes) and its children.
struct FrameData {
    QString name;
    Matrix transform;
    std::vector<int> meshes;
    std::vector<FrameData> children;
};

template <typename T> struct AnimationKey {
    double time = 0.0; // in ticks
    T value{};
};

// The keys that move one frame. Missing kinds keep the frame's own value.
// A rotation is the quaternion whose MatrixRotationQuaternion is the frame's
// rotation. Matrix keys are whole frame matrices; where a track has them they
// alone pose the frame.
struct AnimationTrack {
    QString frameName;
    std::vector<AnimationKey<Vector3>> positions;
    std::vector<AnimationKey<Quaternion>> rotations;
    std::vector<AnimationKey<Vector3>> scales;
    std::vector<AnimationKey<Matrix>> matrices;
};

struct AnimationData {
    QString name;
    double ticksPerSecond = 4800.0;
    double duration = 0.0; // in ticks
    std::vector<AnimationTrack> tracks;
};

// Everything a ".x" file holds that the scenes use.
struct XFileData {
    FrameData root;
    std::vector<MeshData> meshes;
    std::vector<AnimationData> animations;
};

} // namespace kit
