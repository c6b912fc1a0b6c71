/*
 * Generates the animated character "tiny.x": a bone hierarchy in bind pose, a mesh assembled from
 * lathed, tubular, box and sphere parts each tagged with the bones allowed to move it, per-vertex
 * skin weights from distances to those bones, and a looping walk. Body builds every part through
 * one MeshBuilder and must receive all parts before Skin is called, since Skin reads the vertex
 * ranges and candidate lists that Part records. Write nests the mesh and the bone frames under one
 * root, adds the walk keys, and saves the text and the shared atlas.
 */
#include "TinyModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Serves both as the material's texture reference and as the file name Write saves the atlas
// under, so the two stay in step.
const char* const kTexture = "tiny_skin.png";

// parent indexes the same bone list, with -1 for the root; every other bone's parent lies earlier
// in the list.
struct Bone {
    std::string name;
    int parent;
    glm::vec3 joint; // bind pose, model space
    glm::vec3 tail;  // end of the part the bone carries, for skin weights
};

// Reflects a point across the x = 0 plane, turning left-side positions into right-side ones.
glm::vec3 Mirror(glm::vec3 p)
{
    return {-p.x, p.y, p.z};
}

// The character faces -z (towards a camera in front of it); its left side is at +x.
std::vector<Bone> Skeleton()
{
    // The numeric parents here are list positions: 0 is Pelvis, 2 is Chest, 4 is Head and 6 is
    // Backpack. These are the indices that the side chains and panels below attach to.
    std::vector<Bone> bones = {
        {"Pelvis", -1, {0, 0.50f, 0}, {0, 0.58f, 0}},
        {"Spine", 0, {0, 0.58f, 0}, {0, 0.68f, 0}},
        {"Chest", 1, {0, 0.68f, 0}, {0, 0.80f, 0}},
        {"Neck", 2, {0, 0.80f, 0}, {0, 0.86f, 0}},
        {"Head", 3, {0, 0.86f, 0}, {0, 0.98f, 0}},
        {"Antenna", 4, {0.04f, 0.97f, 0.02f}, {0.05f, 1.06f, 0.02f}},
        {"Backpack", 2, {0, 0.70f, 0.08f}, {0, 0.70f, 0.13f}},
    };
    // The parent fields in these two tables are overwritten by add, which hangs each chain from
    // its root and each later link from the link before it.
    const Bone arm[] = {
        {"Shoulder", 2, {0.05f, 0.78f, 0}, {0.13f, 0.775f, 0}}, {"UpperArm", 0, {0.13f, 0.775f, 0}, {0.155f, 0.63f, 0}},
        {"Forearm", 0, {0.155f, 0.63f, 0}, {0.175f, 0.49f, 0}}, {"Hand", 0, {0.175f, 0.49f, 0}, {0.18f, 0.445f, 0}},
        {"Fingers", 0, {0.18f, 0.445f, 0}, {0.185f, 0.40f, 0}},
    };
    const Bone leg[] = {
        {"Thigh", 0, {0.07f, 0.48f, 0}, {0.075f, 0.27f, 0}},
        {"Shin", 0, {0.075f, 0.27f, 0}, {0.08f, 0.075f, 0}},
        {"Foot", 0, {0.08f, 0.075f, 0}, {0.08f, 0.03f, -0.06f}},
        {"Toes", 0, {0.08f, 0.03f, -0.06f}, {0.08f, 0.025f, -0.12f}},
    };
    for (const char* side : {"L_", "R_"}) {
        const bool left = side[0] == 'L';
        auto add = [&](const Bone* chain, size_t count, int root) {
            for (size_t i = 0; i < count; ++i) {
                Bone b = chain[i];
                b.name = side + b.name;
                // bones.size() - 1 is the link pushed just before. For example, L_Shoulder lands
                // at index 7 under Chest (2), and L_UpperArm at 8 under 7. The list ends with 27
                // bones: 7 central, 9 per side and 2 panels.
                b.parent = i == 0 ? root : static_cast<int>(bones.size()) - 1;
                // The tables describe the left side at +x; the right copy mirrors both joints and
                // tails.
                if (!left) {
                    b.joint = Mirror(b.joint);
                    b.tail = Mirror(b.tail);
                }
                bones.push_back(b);
            }
        };
        add(arm, std::size(arm), 2);
        add(leg, std::size(leg), 0);
    }
    // Solar wings on the backpack. Besides their look they widen the figure, so that a camera
    // framing its bounding sphere shows it from head to feet.
    bones.push_back({"L_Panel", 6, {0.07f, 0.78f, 0.12f}, {0.72f, 0.79f, 0.12f}});
    bones.push_back({"R_Panel", 6, {-0.07f, 0.78f, 0.12f}, {-0.72f, 0.79f, 0.12f}});
    return bones;
}

// Clamping the projection parameter to [0, 1] measures to the nearer end when p lies beyond the
// segment. For example, p = (1, 2, 0) against a = 0 and b = (0, 1, 0) gives t = 1 and a distance
// of 1.414. a and b must differ, or the division is by zero.
float SegmentDistance(glm::vec3 p, glm::vec3 a, glm::vec3 b)
{
    const glm::vec3 ab = b - a;
    const float t = std::clamp(glm::dot(p - a, ab) / glm::dot(ab, ab), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

// Texture atlas quarters.
const UvRect kPlates{0.0f, 0.0f, 0.5f, 0.5f};
const UvRect kMetal{0.5f, 0.0f, 1.0f, 0.5f};
const UvRect kFace{0.0f, 0.5f, 0.5f, 1.0f};
// In the 256-pixel atlas, v 0.5 to 0.75 covers rows 128 to 192, where Texture paints the olive
// cloth. kSolar and kHazard likewise match the cell grid at rows 192 to 240 and the stripe at rows
// 240 to 256.
const UvRect kGear{0.5f, 0.5f, 1.0f, 0.75f};
const UvRect kSolar{0.5f, 0.75f, 1.0f, 0.9375f};
const UvRect kHazard{0.5f, 0.9375f, 1.0f, 1.0f};

// Owns the character mesh and its builder: parts are added with Part, and weights are computed by
// Skin once all parts exist. bones_ is held by reference, so the bone list must outlive the Body.
class Body
{
public:
    // mesh_ is declared before builder_, so it is constructed before the builder binds to it. The
    // single material sits at index 0, the builder's default, so every face uses it.
    explicit Body(const std::vector<Bone>& bones) : bones_(bones), builder_(mesh_)
    {
        mesh_.materials.push_back({glm::vec4(1.0f), 12.0f, glm::vec3(0.3f), glm::vec3(0.0f), kTexture});
    }

    // Builds one part and remembers which bones may move its vertices.
    void Part(const std::vector<std::string>& candidates, UvRect uv, const glm::mat4& transform,
              const std::function<void(MeshBuilder&)>& build)
    {
        builder_.SetUv(uv);
        builder_.SetTransform(transform);
        // Vertices appended by build form this part's range [first, end). The resize fills only
        // the new entries, so earlier parts keep their candidate lists.
        const std::uint32_t first = builder_.VertexCount();
        build(builder_);
        std::vector<int> ids;
        for (const std::string& name : candidates)
            ids.push_back(Index(name));
        candidates_.resize(builder_.VertexCount(), ids);
        parts_.push_back({first, builder_.VertexCount()});
    }

    // Inverse-distance weights to the candidates' bone segments: vertices near a joint blend the
    // bones meeting there, tiny shares dropped. At most four bones move a vertex, and at most four
    // a triangle, so that a card blending four matrices draws every face itself.
    std::vector<SkinBone> Skin() const
    {
        // Each bind-pose frame is a pure translation to its joint (see WriteFrames), so
        // translating by -joint is the inverse that takes a vertex into that bone's space.
        std::vector<SkinBone> skin(bones_.size());
        for (size_t b = 0; b < bones_.size(); ++b) {
            skin[b].frame = bones_[b].name;
            skin[b].offset = glm::translate(glm::mat4(1.0f), -bones_[b].joint);
        }
        std::vector<Influences> influences(mesh_.vertices.size());
        for (std::uint32_t v = 0; v < mesh_.vertices.size(); ++v)
            influences[v] = NearestBones(v);
        // Copies of a vertex along a shape's seams must keep the same weights, or the seam opens
        // when the bones move: triangles are limited on the first copy, which all copies follow.
        const std::vector<std::uint32_t> first = FirstCopies();
        for (const Face& f : mesh_.faces)
            LimitTriangle(influences, {first[f.a], first[f.b], first[f.c]});
        for (std::uint32_t v = 0; v < mesh_.vertices.size(); ++v) {
            const Influences& kept = influences[first[v]];
            // Round to the file's precision so that the written weights still sum to one.
            float written = 0.0f;
            for (size_t i = 0; i < kept.size(); ++i) {
                // For example, with weights 0.3333334, 0.3333333 and 0.3333333, the first two
                // round to 0.333333 and the last becomes 1 - 0.666666 = 0.333334.
                float w = std::round(kept[i].second * 1e6f) / 1e6f;
                if (i + 1 == kept.size())
                    w = std::round((1.0f - written) * 1e6f) / 1e6f;
                written += w;
                skin[kept[i].first].vertices.push_back(v);
                skin[kept[i].first].weights.push_back(w);
            }
        }
        return skin;
    }

    const ModelMesh& Mesh() const { return mesh_; }

private:
    // (bone, weight) pairs of one vertex, strongest first, weights summing to one.
    using Influences = std::vector<std::pair<int, float>>;

    Influences NearestBones(std::uint32_t v) const
    {
        const glm::vec3 p = mesh_.vertices[v].position;
        std::vector<std::pair<float, int>> weights;
        for (int b : candidates_[v]) {
            const float d = SegmentDistance(p, bones_[b].joint, bones_[b].tail);
            // The added 0.0004 (0.02 squared) keeps the weight finite for a vertex on the segment.
            // At d = 0 the weight is 6.25e6, at d = 0.02 it is a quarter of that, and further out
            // it falls with the fourth power of distance.
            const float q = d * d + 0.0004f;
            weights.emplace_back(1.0f / (q * q), b);
        }
        // Equal weights fall back to the lower bone index, so the order does not depend on
        // candidate order.
        std::sort(weights.begin(), weights.end(),
                  [](auto& x, auto& y) { return x.first != y.first ? x.first > y.first : x.second < y.second; });
        weights.resize(std::min<size_t>(weights.size(), 4));
        float sum = 0.0f;
        for (auto& w : weights)
            sum += w.first;
        Influences kept;
        for (auto& w : weights)
            if (w.first / sum >= 0.03f)
                kept.emplace_back(w.second, w.first);
        Normalise(kept);
        return kept;
    }

    // An empty list is left as it is.
    static void Normalise(Influences& influences)
    {
        float sum = 0.0f;
        for (const auto& influence : influences)
            sum += influence.second;
        for (auto& influence : influences)
            influence.second /= sum;
    }

    // While the corners of a triangle reach more than four bones, the bone weighing least on the
    // triangle as a whole leaves all three corners. A bone that alone moves a corner stays; there
    // are at most three of those, so the loop ends.
    static void LimitTriangle(std::vector<Influences>& influences, const std::array<std::uint32_t, 3>& corners)
    {
        for (;;) {
            std::vector<std::pair<int, float>> totals; // bone, summed weight over the corners
            std::vector<int> sole;
            for (std::uint32_t c : corners) {
                for (const auto& [bone, weight] : influences[c]) {
                    auto it = std::find_if(totals.begin(), totals.end(), [b = bone](auto& t) { return t.first == b; });
                    if (it == totals.end())
                        totals.emplace_back(bone, weight);
                    else
                        it->second += weight;
                }
                if (influences[c].size() == 1)
                    sole.push_back(influences[c][0].first);
            }
            // For example, corners {1: 0.6, 2: 0.4}, {2: 0.5, 3: 0.5} and {4: 0.7, 5: 0.3} total
            // five bones. Bone 5 weighs least at 0.3 and leaves the third corner, which becomes
            // {4: 1}, and the next pass finds four bones and returns.
            if (totals.size() <= 4)
                return;
            // Ties go to the lower bone index. Only corners with at least two influences can hold
            // the chosen bone, so no list ever becomes empty.
            int weakest = -1;
            float least = 0.0f;
            for (const auto& [bone, total] : totals) {
                if (std::find(sole.begin(), sole.end(), bone) != sole.end())
                    continue;
                if (weakest < 0 || total < least || (total == least && bone < weakest)) {
                    weakest = bone;
                    least = total;
                }
            }
            for (std::uint32_t c : corners) {
                Influences& list = influences[c];
                const auto gone = std::remove_if(list.begin(), list.end(), [&](auto& i) { return i.first == weakest; });
                if (gone != list.end()) {
                    list.erase(gone, list.end());
                    Normalise(list);
                }
            }
        }
    }

    // For every vertex the first vertex of its part at (nearly) the same place.
    std::vector<std::uint32_t> FirstCopies() const
    {
        // Matching happens only within a part, so coincident vertices of two different parts are
        // weighted separately. The search is quadratic in the part's vertex count. Every u < v
        // already has its final first copy, so chains collapse to the earliest copy.
        std::vector<std::uint32_t> first(mesh_.vertices.size());
        for (const auto& [begin, end] : parts_)
            for (std::uint32_t v = begin; v < end; ++v) {
                first[v] = v;
                for (std::uint32_t u = begin; u < v; ++u)
                    if (glm::distance(mesh_.vertices[u].position, mesh_.vertices[v].position) < 1e-5f) {
                        first[v] = first[u];
                        break;
                    }
            }
        return first;
    }

    int Index(const std::string& name) const
    {
        for (size_t i = 0; i < bones_.size(); ++i)
            if (bones_[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    const std::vector<Bone>& bones_;
    ModelMesh mesh_;
    MeshBuilder builder_;
    // Per vertex, these are the bone indices its Part allowed; parts_ keeps each Part's vertex
    // range for FirstCopies.
    std::vector<std::vector<int>> candidates_;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> parts_; // vertex ranges
};

// Each part's candidate list limits which bones Skin may weight its vertices to. The transform
// places or scales the builder's shape, and the atlas rectangle picks its look.
void BuildBody(Body& body)
{
    const glm::mat4 id(1.0f);
    body.Part({"Pelvis", "Spine", "L_Thigh", "R_Thigh"}, kGear, glm::scale(id, {1.25f, 1.0f, 0.85f}),
              [](MeshBuilder& m) {
                  m.Lathe({{0, 0.43f},
                           {0.05f, 0.433f},
                           {0.08f, 0.45f},
                           {0.092f, 0.49f},
                           {0.09f, 0.54f},
                           {0.08f, 0.575f},
                           {0, 0.585f}},
                          32);
              });
    body.Part({"Pelvis", "Spine", "Chest", "Neck", "L_Shoulder", "R_Shoulder", "Backpack"}, kPlates,
              glm::scale(id, {1.0f, 1.0f, 0.72f}), [](MeshBuilder& m) {
                  m.Lathe({{0, 0.54f},
                           {0.08f, 0.545f},
                           {0.09f, 0.58f},
                           {0.10f, 0.64f},
                           {0.115f, 0.70f},
                           {0.12f, 0.75f},
                           {0.105f, 0.79f},
                           {0.06f, 0.815f},
                           {0, 0.822f}},
                          32);
              });
    body.Part({"Chest", "Neck", "Head"}, kMetal, id,
              [](MeshBuilder& m) { m.Cylinder(0.028f, 0.79f, 0.885f, 16, true, true); });
    body.Part({"Neck", "Head"}, kFace, glm::scale(glm::translate(id, {0, 0.925f, 0}), {1.05f, 0.95f, 1.0f}),
              [](MeshBuilder& m) { m.Sphere(0.075f, 28, 18); });
    for (float side : {1.0f, -1.0f}) {
        // A quarter turn about z lays the cylinder's y axis along x, giving a short disc on each
        // side of the head.
        body.Part({"Head"}, kMetal,
                  glm::rotate(glm::translate(id, {side * 0.082f, 0.925f, 0}), glm::half_pi<float>(), {0, 0, 1}),
                  [](MeshBuilder& m) { m.Cylinder(0.022f, -0.012f, 0.012f, 16, true, true); });
    }
    body.Part({"Head", "Antenna"}, kMetal, id, [](MeshBuilder& m) {
        m.Tube({{0.04f, 0.97f, 0.02f}, {0.05f, 1.06f, 0.02f}}, {0.006f, 0.005f}, 8, 4);
    });
    body.Part({"Antenna"}, kPlates, glm::translate(id, {0.05f, 1.07f, 0.02f}),
              [](MeshBuilder& m) { m.Sphere(0.014f, 12, 8); });
    body.Part({"Chest", "Spine", "Backpack"}, kGear, id, [](MeshBuilder& m) {
        m.Box({-0.075f, 0.60f, 0.055f}, {0.075f, 0.79f, 0.13f}, 3);
    });
    for (const char* side : {"L_", "R_"}) {
        const std::string s = side;
        const float x = side[0] == 'L' ? 1.0f : -1.0f;
        // at mirrors a left-side x coordinate for the right pass. The part lambdas capture at and
        // the bounds by reference and use them only within each Part call.
        auto at = [x](float px, float py, float pz) { return glm::vec3(px * x, py, pz); };
        body.Part({"Chest", s + "Shoulder", s + "UpperArm"}, kPlates, glm::translate(id, at(0.13f, 0.775f, 0)),
                  [](MeshBuilder& m) { m.Sphere(0.042f, 16, 10); });
        body.Part({s + "Shoulder", s + "UpperArm", s + "Forearm", s + "Hand"}, kMetal, id, [&](MeshBuilder& m) {
            m.Tube({at(0.12f, 0.775f, 0), at(0.155f, 0.63f, 0), at(0.175f, 0.49f, 0)}, {0.03f, 0.026f, 0.022f}, 14, 8);
        });
        body.Part({s + "Forearm", s + "Hand", s + "Fingers"}, kMetal, id, [&](MeshBuilder& m) {
            m.Tube({at(0.175f, 0.50f, 0), at(0.18f, 0.445f, 0), at(0.185f, 0.405f, 0)}, {0.026f, 0.03f, 0.02f}, 12, 4);
        });
        body.Part({"Pelvis", s + "Thigh", s + "Shin", s + "Foot"}, kMetal, id, [&](MeshBuilder& m) {
            m.Tube({at(0.07f, 0.50f, 0), at(0.075f, 0.27f, 0), at(0.08f, 0.08f, 0)}, {0.045f, 0.036f, 0.03f}, 16, 10);
        });
        // Box needs min below max on each axis; for the right side (x = -1), the bounds come out
        // as lo = -0.125 and hi = -0.035.
        const float lo = std::min(0.035f * x, 0.125f * x), hi = std::max(0.035f * x, 0.125f * x);
        body.Part({s + "Shin", s + "Foot", s + "Toes"}, kGear, id, [&](MeshBuilder& m) {
            m.Box({lo, 0.0f, -0.06f}, {hi, 0.10f, 0.05f}, 4);
        });
        const float tlo = std::min(0.04f * x, 0.12f * x), thi = std::max(0.04f * x, 0.12f * x);
        body.Part({"Backpack", s + "Panel"}, kSolar, id, [&](MeshBuilder& m) {
            m.Box({std::min(0.075f * x, 0.72f * x), 0.72f, 0.115f}, {std::max(0.075f * x, 0.72f * x), 0.84f, 0.13f}, 4);
        });
        body.Part({s + "Foot", s + "Toes"}, kHazard, id, [&](MeshBuilder& m) {
            m.Box({tlo, 0.0f, -0.13f}, {thi, 0.055f, -0.055f}, 3);
        });
    }
}

// When applied to a vector, the z turn acts first, then x, then y, because the rightmost
// quaternion acts first; angles are in radians.
glm::quat Rotation(float x, float y, float z)
{
    return glm::angleAxis(y, glm::vec3(0, 1, 0)) * glm::angleAxis(x, glm::vec3(1, 0, 0)) *
           glm::angleAxis(z, glm::vec3(0, 0, 1));
}

// The walk: one stride per second. The limbs of the right side move half a cycle after the left.
glm::quat Pose(const std::string& name, float phase)
{
    // Names with a one-letter prefix and underscore are matched without it. Only R_ shifts the
    // limb phase by half a cycle; sway and the double-frequency terms stay unshifted. side flips
    // the sign of the sideways (z) turns so the two sides mirror.
    const bool right = name.rfind("R_", 0) == 0;
    const std::string part = name.size() > 2 && name[1] == '_' ? name.substr(2) : name;
    const float limb = right ? phase + glm::pi<float>() : phase;
    const float s = std::sin(limb), c = std::cos(limb);
    const float sway = std::sin(phase), s2 = std::sin(2 * phase), c2 = std::cos(2 * phase);
    const float side = right ? -1.0f : 1.0f;
    if (part == "Pelvis")
        return Rotation(0, 0.08f * sway, 0.05f * sway);
    if (part == "Spine")
        return Rotation(0.04f, -0.10f * sway, 0);
    if (part == "Chest")
        return Rotation(0, -0.06f * sway, 0);
    if (part == "Neck")
        return Rotation(-0.02f, 0, 0);
    if (part == "Head")
        return Rotation(0.04f * s2, 0.08f * sway, 0);
    if (part == "Antenna")
        return Rotation(0.15f * c2, 0, 0.25f * s2);
    if (part == "Backpack")
        return Rotation(0.05f * s2, 0, 0);
    if (part == "Panel")
        return Rotation(0, 0, 0.06f * s2 * side);
    if (part == "Shoulder")
        return Rotation(0, 0, 0.03f * s2 * side);
    if (part == "UpperArm")
        return Rotation(-0.45f * s, 0, 0.08f * side);
    if (part == "Forearm")
        return Rotation(0.4f - 0.2f * s, 0, 0);
    if (part == "Hand")
        return Rotation(0.1f - 0.1f * s, 0, 0);
    if (part == "Fingers")
        return Rotation(0.3f, 0, 0);
    if (part == "Thigh")
        return Rotation(0.5f * s, 0, 0);
    if (part == "Shin") // the knee bends most while the leg swings forward
        return Rotation(-0.45f - 0.3f * c, 0, 0);
    if (part == "Foot") // keeps the sole near level
        return Rotation(0.8f * (0.45f + 0.3f * c - 0.5f * s), 0, 0);
    if (part == "Toes")
        return Rotation(0.1f - 0.1f * s, 0, 0);
    // Any unlisted name stays unrotated.
    return Rotation(0, 0, 0);
}

std::vector<AnimationTrack> Walk(const std::vector<Bone>& bones, int ticksPerSecond)
{
    // This gives 17 keys per track at ticks 300·k for 4800 ticks per second; k = 16 lands on tick
    // 4800 with phase 0 again.
    const int keys = 16;
    std::vector<AnimationTrack> tracks;
    for (const Bone& bone : bones) {
        AnimationTrack track;
        track.frame = bone.name;
        // Positions are the bind-pose offsets from the parent's joint, matching the frame
        // translations WriteFrames writes, so the limbs move through rotations alone.
        const glm::vec3 local = bone.parent < 0 ? bone.joint : bone.joint - bones[bone.parent].joint;
        for (int k = 0; k <= keys; ++k) {
            // The last key repeats the first exactly, so the loop has no seam.
            const float phase = glm::two_pi<float>() * static_cast<float>(k % keys) / static_cast<float>(keys);
            const auto tick = static_cast<std::uint32_t>(ticksPerSecond * k / keys);
            track.rotations.emplace_back(tick, Pose(bone.name, phase));
            track.scales.emplace_back(tick, glm::vec3(1.0f));
            glm::vec3 position = local;
            // Only the root bobs: it sits 0.012 lower at phases 0 and pi and 0.012 higher at a
            // quarter and three quarters, giving two dips per stride.
            if (bone.parent < 0)
                position.y -= 0.012f * std::cos(2.0f * phase);
            track.positions.emplace_back(tick, position);
        }
        tracks.push_back(std::move(track));
    }
    return tracks;
}

// Writes the frame of bone index and, nested inside it, its children in list order, depth first.
// Each translation is the bone's joint minus its parent's, so in bind pose every frame sits at its
// joint. The whole list is scanned once per bone.
void WriteFrames(XFileWriter& x, const std::vector<Bone>& bones, int index)
{
    const Bone& bone = bones[index];
    const glm::vec3 local = bone.parent < 0 ? bone.joint : bone.joint - bones[bone.parent].joint;
    x.BeginFrame(bone.name, glm::translate(glm::mat4(1.0f), local));
    for (size_t i = 0; i < bones.size(); ++i)
        if (bones[i].parent == index)
            WriteFrames(x, bones, static_cast<int>(i));
    x.EndFrame();
}

// Paints the atlas in four 128-pixel quarters matching the UV rectangles above, then applies grime
// over all of it.
QImage Texture()
{
    TexturePainter t(256, 256, 0x7191);
    // Painted plates: orange with panel seams, rivets and a chest badge.
    t.Noise({0, 0, 128, 128}, QColor(196, 92, 22), QColor(238, 140, 44), 0.05f);
    for (int y : {18, 62, 104})
        t.Line({0, double(y)}, {128, double(y)}, QColor(90, 40, 10), 1.5);
    for (int x = 16; x < 128; x += 32)
        t.Line({double(x), 62}, {double(x), 104}, QColor(90, 40, 10), 1.5);
    for (int x = 8; x < 128; x += 16)
        for (int y : {24, 56, 98})
            t.Circle({double(x), double(y)}, 1.6, QColor(250, 210, 160));
    t.Circle({96, 42}, 11, QColor(240, 236, 220));
    t.Circle({96, 42}, 7, QColor(30, 90, 170));
    t.Circle({96, 42}, 3, QColor(250, 220, 60));
    // Dark metal with rings.
    t.Noise({128, 0, 128, 128}, QColor(58, 62, 70), QColor(120, 126, 136), 0.08f);
    for (int y = 4; y < 128; y += 10)
        t.Line({128, double(y)}, {256, double(y)}, QColor(36, 38, 44), 2.0);
    // Head: pale shell, visor band with two eyes and a grille.
    t.Noise({0, 128, 128, 128}, QColor(190, 194, 200), QColor(236, 238, 242), 0.06f);
    t.Rect(QRectF(62, 178, 64, 28), QColor(18, 40, 48));
    t.Line({66, 182}, {120, 182}, QColor(90, 160, 170), 2.0);
    t.Circle({86, 192}, 5, QColor(120, 255, 240));
    t.Circle({106, 192}, 5, QColor(120, 255, 240));
    for (int x = 88; x <= 104; x += 4)
        t.Line({double(x), 214}, {double(x), 224}, QColor(60, 64, 70), 1.5);
    // Gear: olive cloth with straps, solar cells, a warning stripe.
    t.Noise({128, 128, 128, 64}, QColor(78, 88, 52), QColor(120, 132, 80), 0.12f);
    t.Rect(QRectF(150, 128, 10, 64), QColor(60, 44, 30));
    t.Rect(QRectF(224, 128, 10, 64), QColor(60, 44, 30));
    t.Noise({128, 192, 128, 48}, QColor(20, 40, 90), QColor(50, 90, 160), 0.1f);
    for (int x = 128; x <= 256; x += 8)
        t.Line({double(x), 192}, {double(x), 240}, QColor(190, 200, 210), 1.0);
    for (int y = 192; y <= 240; y += 8)
        t.Line({128, double(y)}, {256, double(y)}, QColor(190, 200, 210), 1.0);
    t.Stripes({128, 240, 128, 16}, QColor(230, 190, 30), QColor(30, 30, 30), 8);
    t.Grime({0, 0, 256, 256}, 0.12f, 0.03f);
    return t.Image();
}

} // namespace

void TinyModel::Write(const MediaFolder& folder)
{
    // bones must outlive body, which keeps a reference to it.
    const std::vector<Bone> bones = Skeleton();
    Body body(bones);
    BuildBody(body);

    const int ticksPerSecond = 4800;
    XFileWriter x;
    x.AnimTicksPerSecond(ticksPerSecond);
    // Tiny_Body, which holds the mesh, and the bone chain starting at Pelvis (index 0) are
    // siblings under Scene_Root. The skin's frame names are the bone names WriteFrames writes.
    x.BeginFrame("Scene_Root", glm::mat4(1.0f));
    x.BeginFrame("Tiny_Body", glm::mat4(1.0f));
    // Skin runs after BuildBody, once every part and its candidates are recorded.
    x.Mesh("Tiny_Mesh", body.Mesh(), body.Skin());
    x.EndFrame();
    WriteFrames(x, bones, 0);
    x.EndFrame();
    // There is one walk track per bone, named after the bone's frame.
    x.AnimationSet("Walk", Walk(bones, ticksPerSecond));

    folder.WriteText("tiny.x", x.Text());
    folder.WritePng(kTexture, Texture());
}
