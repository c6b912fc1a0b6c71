#pragma once

#include "bench/gfx3d/kit/Math3d.h"
#include "bench/gfx3d/kit/XFileData.h"

#include <QString>

#include <functional>
#include <vector>

// Plays one animation set on the frames it names, in real time: AdvanceTime
// adds seconds to the clock and poses every animated frame for the clock's
// time (the set loops over its length). The pose depends only on the sum of
// the times given, never on how it was split into frames.
//
// A frame's matrix = scale × rotation × translation of the keys at that time
// (linear between keys, spherical for rotations); a kind without keys keeps
// the frame's own (the translation row, the upper 3 × 3 part; scale 1).
// Matrix keys alone pose their frame: at a key's time its matrix as written;
// between two keys each is split into scale, rotation and translation, and
// these are interpolated as above. Where either of the two does not split (a
// shear, a zero scale), the earlier holds until the later.
class AnimationController
{
public:
    // Binds the tracks to frame matrices; tracks naming no frame are dropped.
    void Bind(const kit::AnimationData& animation, const std::function<kit::Matrix*(const QString&)>& frameByName);
    void AdvanceTime(double seconds);
    double Time() const { return time_; }
    std::size_t BoundTracks() const { return tracks_.size(); }

private:
    // A matrix key split into its parts; split false when it does not split.
    struct MatrixParts {
        bool split = false;
        kit::Vector3 scale{1.0f};
        kit::Quaternion rotation;
        kit::Vector3 translation{0.0f};
    };
    struct Bound {
        kit::AnimationTrack track;
        kit::Matrix* target = nullptr;
        kit::Matrix rest;
        std::vector<MatrixParts> matrixParts; // one per matrix key
    };
    void Apply();
    static kit::Matrix MatrixAt(const Bound& b, double ticks);

    std::vector<Bound> tracks_;
    double ticksPerSecond_ = 4800.0;
    double duration_ = 0.0;
    double time_ = 0.0;
};
