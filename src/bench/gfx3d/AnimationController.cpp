/*
 * Turns an animation set's keyed tracks into frame matrices. Bind resolves each track's frame,
 * keeps its rest matrix and pre-splits any matrix keys. AdvanceTime adds to the clock, and Apply
 * converts the clock to wrapped ticks and poses every bound frame. Around finds the key pair for
 * any key kind. The frame pointers from Bind must stay valid while AdvanceTime runs.
 */
#include "bench/gfx3d/AnimationController.h"

#include <glm/common.hpp>

#include <cmath>

using namespace kit;

namespace
{

// The two keys around time t and how far t is between them.
template <typename T> bool Around(const std::vector<AnimationKey<T>>& keys, double t, std::size_t& a, float& f)
{
    // No keys: the caller keeps its own default for this kind.
    if (keys.empty())
        return false;
    // Before the first key, or with a single key, key 0 holds with f 0.
    if (t <= keys.front().time || keys.size() == 1) {
        a = 0;
        f = 0.0f;
        return true;
    }
    for (std::size_t i = 0; i + 1 < keys.size(); ++i) {
        // A time equal to a key's time falls into the next interval with f 0, so that key is used
        // exactly. For keys at 0 and 100, t 25 gives a 0 and f 0.25.
        if (t < keys[i + 1].time) {
            a = i;
            f = static_cast<float>((t - keys[i].time) / (keys[i + 1].time - keys[i].time));
            return true;
        }
    }
    // At or after the last key it holds; f 0 tells callers not to read key a + 1.
    a = keys.size() - 1;
    f = 0.0f;
    return true;
}

} // namespace

void AnimationController::Bind(const AnimationData& animation,
                               const std::function<Matrix*(const QString&)>& frameByName)
{
    // Rebinding replaces every earlier binding and restarts the clock.
    tracks_.clear();
    ticksPerSecond_ = animation.ticksPerSecond;
    duration_ = animation.duration;
    time_ = 0.0;
    for (const AnimationTrack& track : animation.tracks) {
        Matrix* target = frameByName(track.frameName);
        if (!target)
            continue;
        // rest copies the frame's matrix as it is at bind time; Apply falls back to it for kinds
        // without keys.
        Bound bound{track, target, *target, {}};
        // Each key is split once here rather than every frame; matrixParts stays index-aligned
        // with track.matrices.
        for (const AnimationKey<Matrix>& key : track.matrices) {
            MatrixParts& parts = bound.matrixParts.emplace_back();
            parts.split = MatrixDecompose(key.value, parts.scale, parts.rotation, parts.translation);
        }
        tracks_.push_back(std::move(bound));
    }
}

Matrix AnimationController::MatrixAt(const Bound& b, double ticks)
{
    const std::vector<AnimationKey<Matrix>>& keys = b.track.matrices;
    std::size_t k = 0;
    float f = 0.0f;
    Around(keys, ticks, k, f);
    // f 0 means an exact key or a held end, where k + 1 may not exist; a non-zero f always has a
    // key after k.
    if (f == 0.0f || !b.matrixParts[k].split || !b.matrixParts[k + 1].split)
        return keys[k].value;
    const MatrixParts& from = b.matrixParts[k];
    const MatrixParts& to = b.matrixParts[k + 1];
    const Vector3 scale = glm::mix(from.scale, to.scale, f);
    const Vector3 position = glm::mix(from.translation, to.translation, f);
    return MatrixScaling(scale.x, scale.y, scale.z) *
           MatrixRotationQuaternion(QuaternionNormalize(QuaternionSlerp(from.rotation, to.rotation, f))) *
           MatrixTranslation(position.x, position.y, position.z);
}

void AnimationController::AdvanceTime(double seconds)
{
    time_ += seconds;
    Apply();
}

void AnimationController::Apply()
{
    // At 4800 ticks per second and a duration of 9600, 2.5 s gives 12000 ticks, which wraps to
    // 2400.
    double ticks = time_ * ticksPerSecond_;
    if (duration_ > 0.0)
        ticks = std::fmod(ticks, duration_);
    for (Bound& b : tracks_) {
        const AnimationTrack& t = b.track;
        if (!t.matrices.empty()) {
            *b.target = MatrixAt(b, ticks);
            continue;
        }
        std::size_t k = 0;
        float f = 0.0f;
        Vector3 scale(1.0f);
        if (Around(t.scales, ticks, k, f))
            scale = k + 1 < t.scales.size() ? glm::mix(t.scales[k].value, t.scales[k + 1].value, f) : t.scales[k].value;
        // Clearing the rest matrix's translation row keeps the position from being applied twice,
        // once here and once below.
        Matrix rotation = b.rest;
        rotation(3, 0) = rotation(3, 1) = rotation(3, 2) = 0.0f;
        if (Around(t.rotations, ticks, k, f)) {
            const Quaternion q = k + 1 < t.rotations.size()
                                     ? QuaternionSlerp(t.rotations[k].value, t.rotations[k + 1].value, f)
                                     : t.rotations[k].value;
            rotation = MatrixRotationQuaternion(QuaternionNormalize(q));
        }
        Vector3 position(b.rest(3, 0), b.rest(3, 1), b.rest(3, 2));
        if (Around(t.positions, ticks, k, f))
            position = k + 1 < t.positions.size() ? glm::mix(t.positions[k].value, t.positions[k + 1].value, f)
                                                  : t.positions[k].value;
        *b.target =
            MatrixScaling(scale.x, scale.y, scale.z) * rotation * MatrixTranslation(position.x, position.y, position.z);
    }
}
