// The generated meshes load with the 3D kit's reader, which agrees with an independent one
// (assimp) on every triangle, bone and key, and carry what the scenes rely on: bones named after frames with sound
// weights, a looping walk, openings in the shadow character, rooms that enclose their cameras and lights, textures that
// exist.
#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include "bench/gfx3d/kit/XFileLoader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Root for every relative path below: each mesh, each texture a material names and each file the
// generator test writes is looked up under it.
const fs::path kMediaDir = KESTROVA_MEDIA_DIR;

// The files the first test checks one by one; their count is also the fewest files the generator
// test accepts from one run of the generator.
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

// The scene pointer is owned by the importer, so the two travel together: the scene is only usable
// while this Loaded lives.
struct Loaded {
    Assimp::Importer importer;
    const aiScene* scene = nullptr;
};

void load(Loaded& loaded, const std::string& name)
{
    // Triangulation lets every later loop read exactly three indices per face; converting to
    // left-handed puts assimp's coordinates and winding in the convention the kit's reader is
    // compared against.
    loaded.scene =
        loaded.importer.ReadFile((kMediaDir / name).string(), aiProcess_ConvertToLeftHanded | aiProcess_Triangulate);
    ASSERT_NE(loaded.scene, nullptr) << name << ": " << loaded.importer.GetErrorString();
    ASSERT_GT(loaded.scene->mNumMeshes, 0u) << name;
}

// Depth-first search from node, parent before children: returns the first node in that order whose
// name matches, or null when none does.
const aiNode* findNode(const aiNode* node, const std::string& name)
{
    if (name == node->mName.C_Str())
        return node;
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        if (const aiNode* found = findNode(node->mChildren[i], name))
            return found;
    return nullptr;
}

// A triangle's three corners, each position, normal and texture coordinate.
using Corners = std::array<float, 24>;

// Corner c fills slots c*8 to c*8+7: for corner 2 that is 16 to 23, in the order position, normal,
// texture coordinate.
void put(Corners& triangle, unsigned corner, const std::array<float, 8>& values)
{
    std::copy(values.begin(), values.end(), triangle.begin() + corner * 8);
}

// Reads the file as raw bytes; a file that cannot be opened yields an empty string.
std::string readAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(MediaFiles, EveryMeshLoadsAndItsTexturesExist)
{
    for (const char* name : kMeshes) {
        SCOPED_TRACE(name);
        Loaded loaded;
        load(loaded, name);
        const aiScene* scene = loaded.scene;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            EXPECT_TRUE(mesh->HasNormals());
            EXPECT_TRUE(mesh->HasTextureCoords(0));
            // Equal, not just containing the triangle bit: a mesh that still held lines or points
            // would fail.
            EXPECT_EQ(mesh->mPrimitiveTypes, unsigned(aiPrimitiveType_TRIANGLE));
        }
        for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
            aiString texture;
            if (scene->mMaterials[i]->GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS) {
                // A texture name is resolved against the mesh's own folder, so "dwarf/dwarf.x"
                // looks for its textures in dwarf/.
                EXPECT_TRUE(fs::is_regular_file((kMediaDir / name).parent_path() / texture.C_Str())) << texture.C_Str();
            }
        }
        // The kit's reader sees the same triangles (position, normal and texture coordinate of each
        // corner, in the file's order) in each mesh, the same bones and the same keys.
        kit::XFileData data;
        QString error;
        // The error text is only meaningful when Load returns false, so it is printed only with
        // the failed assertion.
        ASSERT_TRUE(kit::XFileLoader::Load(QString::fromStdString((kMediaDir / name).string()), data, error))
            << error.toStdString();
        // assimp splits a mesh by material into parts of the same name (its frame's, not the
        // mesh's own): the parts in a row make one mesh of ours.
        std::vector<std::vector<Corners>> theirs, ours;
        std::set<std::string> theirBones, ourBones;
        for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
            const aiMesh* mesh = scene->mMeshes[m];
            // A new group starts at the first part and whenever the name changes: parts named A,
            // A, B give two groups, the first holding both A parts' triangles.
            if (m == 0 || mesh->mName != scene->mMeshes[m - 1]->mName)
                theirs.emplace_back();
            auto& triangles = theirs.back();
            for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
                Corners t{};
                for (unsigned c = 0; c < 3; ++c) {
                    const unsigned v = mesh->mFaces[f].mIndices[c];
                    // Each corner is read through its vertex index, so two faces sharing a vertex
                    // get identical corner values.
                    const aiVector3D p = mesh->mVertices[v], n = mesh->mNormals[v], uv = mesh->mTextureCoords[0][v];
                    put(t, c, {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
                }
                triangles.push_back(t);
            }
            for (unsigned b = 0; b < mesh->mNumBones; ++b)
                theirBones.insert(mesh->mBones[b]->mName.C_Str());
        }
        for (const kit::MeshData& mesh : data.meshes) {
            auto& triangles = ours.emplace_back();
            ASSERT_TRUE(mesh.HasNormals());
            ASSERT_EQ(mesh.texCoords.size(), mesh.positions.size());
            for (std::size_t f = 0; f < mesh.FaceCount(); ++f) {
                Corners t{};
                for (unsigned c = 0; c < 3; ++c) {
                    // Indices are flat, three per face: face f uses entries 3f, 3f+1 and 3f+2.
                    const std::uint32_t v = mesh.indices[f * 3 + c];
                    const kit::Vector3 p = mesh.positions[v], n = mesh.normals[v];
                    const kit::Vector2 uv = mesh.texCoords[v];
                    put(t, c, {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
                }
                triangles.push_back(t);
            }
            for (const kit::BoneData& bone : mesh.bones)
                ourBones.insert(bone.name.toStdString());
        }
        // Groups are matched by position, so our meshes must come in the same order as assimp's
        // runs of parts.
        ASSERT_EQ(ours.size(), theirs.size());
        for (std::size_t m = 0; m < theirs.size(); ++m) {
            SCOPED_TRACE(m);
            ASSERT_EQ(ours[m].size(), theirs[m].size());
            // Sorting both sides (std::array compares lexicographically) lines the triangles up
            // whatever order the parts or faces came in; the corner order inside each triangle
            // still has to agree.
            std::sort(theirs[m].begin(), theirs[m].end());
            std::sort(ours[m].begin(), ours[m].end());
            std::size_t differing = 0;
            for (std::size_t t = 0; t < theirs[m].size(); ++t)
                for (std::size_t i = 0; i < theirs[m][t].size(); ++i)
                    differing += std::abs(theirs[m][t][i] - ours[m][t][i]) > 1e-5f;
            EXPECT_EQ(differing, 0u);
        }
        EXPECT_EQ(ourBones, theirBones);
        // Only the first animation's keys are compared below; this check covers the count of
        // animations alone.
        ASSERT_EQ(data.animations.size(), scene->mNumAnimations);
        if (scene->mNumAnimations > 0) {
            std::map<std::string, std::array<std::size_t, 3>> theirKeys, ourKeys;
            const aiAnimation* walk = scene->mAnimations[0];
            for (unsigned c = 0; c < walk->mNumChannels; ++c) {
                const aiNodeAnim* channel = walk->mChannels[c];
                // Per frame name: rotation, position and scale key counts, in that order; equal
                // maps need the same frame names with the same three counts.
                theirKeys[channel->mNodeName.C_Str()] = {channel->mNumRotationKeys, channel->mNumPositionKeys,
                                                         channel->mNumScalingKeys};
            }
            for (const kit::AnimationTrack& track : data.animations[0].tracks)
                ourKeys[track.frameName.toStdString()] = {track.rotations.size(), track.positions.size(),
                                                          track.scales.size()};
            EXPECT_EQ(ourKeys, theirKeys);
            // And the same values. assimp (made left-handed) gives a rotation key as the quaternion
            // whose matrix is the rotation a frame's matrix would hold for it, as our reader does: a
            // bind-pose key and its frame's matrix agree in both. It may negate the whole quaternion,
            // which is the same rotation.
            std::size_t differing = 0;
            for (const kit::AnimationTrack& track : data.animations[0].tracks) {
                const aiNodeAnim* channel = nullptr;
                // Linear search by frame name; if two channels shared a name, the later one would
                // be used.
                for (unsigned c = 0; c < walk->mNumChannels; ++c)
                    if (track.frameName.toStdString() == walk->mChannels[c]->mNodeName.C_Str())
                        channel = walk->mChannels[c];
                ASSERT_NE(channel, nullptr) << track.frameName.toStdString();
                // Bounded by both counts, since the key counts were checked with EXPECT and a
                // mismatch does not stop the test here.
                for (std::size_t k = 0; k < track.rotations.size() && k < channel->mNumRotationKeys; ++k) {
                    const kit::Quaternion ours = track.rotations[k].value;
                    const aiQuaternion theirs = channel->mRotationKeys[k].mValue;
                    // A negative dot product means the two quaternions point in opposite halves,
                    // so theirs is flipped before comparing: ours (0,0,0,1) against theirs
                    // (0,0,0,-1) has dot -1, sign -1, and every difference becomes 0.
                    const float sign = ours.x * theirs.x + ours.y * theirs.y + ours.z * theirs.z + ours.w * theirs.w < 0
                                           ? -1.0f
                                           : 1.0f;
                    // Key times must match exactly, and so must positions and scales below; only
                    // rotation components get the 1e-6 tolerance.
                    differing += track.rotations[k].time != channel->mRotationKeys[k].mTime;
                    differing +=
                        std::abs(ours.x - sign * theirs.x) > 1e-6f || std::abs(ours.y - sign * theirs.y) > 1e-6f ||
                        std::abs(ours.z - sign * theirs.z) > 1e-6f || std::abs(ours.w - sign * theirs.w) > 1e-6f;
                }
                for (std::size_t k = 0; k < track.positions.size() && k < channel->mNumPositionKeys; ++k) {
                    const aiVectorKey& theirs = channel->mPositionKeys[k];
                    const kit::Vector3 ours = track.positions[k].value;
                    differing += track.positions[k].time != theirs.mTime || ours.x != theirs.mValue.x ||
                                 ours.y != theirs.mValue.y || ours.z != theirs.mValue.z;
                }
                for (std::size_t k = 0; k < track.scales.size() && k < channel->mNumScalingKeys; ++k) {
                    const aiVectorKey& theirs = channel->mScalingKeys[k];
                    const kit::Vector3 ours = track.scales[k].value;
                    differing += track.scales[k].time != theirs.mTime || ours.x != theirs.mValue.x ||
                                 ours.y != theirs.mValue.y || ours.z != theirs.mValue.z;
                }
            }
            EXPECT_EQ(differing, 0u) << "keys that differ from assimp's";
            EXPECT_DOUBLE_EQ(data.animations[0].duration, walk->mDuration);
            EXPECT_DOUBLE_EQ(data.animations[0].ticksPerSecond, walk->mTicksPerSecond);
        }
    }
}

TEST(MediaFiles, SkinnedCharacterHasBonesOnFramesAndSoundWeights)
{
    Loaded loaded;
    load(loaded, "tiny.x");
    const aiScene* scene = loaded.scene;
    std::set<std::string> bones;
    std::size_t mostBonesOnAFace = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        // For each vertex, the list of (bone index within this mesh, weight) pairs, filled from
        // the bones' weight lists.
        std::vector<std::vector<std::pair<unsigned, float>>> influences(mesh->mNumVertices);
        for (unsigned b = 0; b < mesh->mNumBones; ++b) {
            const aiBone* bone = mesh->mBones[b];
            bones.insert(bone->mName.C_Str());
            EXPECT_NE(findNode(scene->mRootNode, bone->mName.C_Str()), nullptr) << bone->mName.C_Str();
            for (unsigned w = 0; w < bone->mNumWeights; ++w)
                influences[bone->mWeights[w].mVertexId].emplace_back(b, bone->mWeights[w].mWeight);
        }
        for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
            // Every vertex needs one to four influences whose weights sum to 1 within 1e-4.
            ASSERT_GE(influences[v].size(), 1u) << "vertex " << v;
            ASSERT_LE(influences[v].size(), 4u) << "vertex " << v;
            float sum = 0.0f;
            for (const auto& influence : influences[v])
                sum += influence.second;
            ASSERT_NEAR(sum, 1.0f, 1e-4f) << "vertex " << v;
        }
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            std::set<unsigned> touched;
            for (unsigned c = 0; c < 3; ++c)
                for (const auto& influence : influences[mesh->mFaces[f].mIndices[c]])
                    touched.insert(influence.first);
            // The bones a face touches are the union over its three corners; the maximum is kept
            // across all meshes.
            mostBonesOnAFace = std::max(mostBonesOnAFace, touched.size());
        }
        // Copies of a vertex along a seam (same place, another normal or texture coordinate) carry
        // the same weights, or the seam opens when the bones move: wherever triangles share an
        // edge by position, its ends weigh alike in all of them.
        using Point = std::array<float, 3>;
        // Key: the edge's two end positions in canonical order; value: the vertex indices that
        // carried them in the first triangle seen with that edge.
        std::map<std::pair<Point, Point>, std::pair<unsigned, unsigned>> edges;
        std::size_t sharedEdges = 0;
        std::size_t openEdges = 0;
        for (unsigned f = 0; f < mesh->mNumFaces; ++f)
            for (unsigned c = 0; c < 3; ++c) {
                unsigned a = mesh->mFaces[f].mIndices[c];
                unsigned b = mesh->mFaces[f].mIndices[(c + 1) % 3];
                Point pa{mesh->mVertices[a].x, mesh->mVertices[a].y, mesh->mVertices[a].z};
                Point pb{mesh->mVertices[b].x, mesh->mVertices[b].y, mesh->mVertices[b].z};
                // Ordering the ends by position makes an edge walked a to b and one walked b to a
                // share a key; the indices are swapped with them so each index stays with its own
                // position.
                if (pb < pa) {
                    std::swap(a, b);
                    std::swap(pa, pb);
                }
                // emplace leaves an existing entry untouched, so first is false exactly when an
                // earlier triangle already used this edge.
                const auto [edge, first] = edges.emplace(std::make_pair(pa, pb), std::make_pair(a, b));
                if (first)
                    continue;
                ++sharedEdges;
                openEdges +=
                    influences[a] != influences[edge->second.first] || influences[b] != influences[edge->second.second];
            }
        // Without any shared edge the seam check above would pass vacuously.
        EXPECT_GT(sharedEdges, 0u);
        EXPECT_EQ(openEdges, 0u) << "edges whose ends weigh differently in the triangles sharing them";
    }
    EXPECT_GE(bones.size(), 20u);
    EXPECT_LE(bones.size(), 40u);
    // Joints blend up to four bones on a triangle, never more: a card blending four matrices draws every face.
    EXPECT_EQ(mostBonesOnAFace, 4u);

    ASSERT_EQ(scene->mNumAnimations, 1u);
    const aiAnimation* walk = scene->mAnimations[0];
    ASSERT_GT(walk->mTicksPerSecond, 0.0);
    // The walk lasts about one second: duration in ticks over ticks per second within 0.1 of 1.
    EXPECT_NEAR(walk->mDuration / walk->mTicksPerSecond, 1.0, 0.1);
    EXPECT_GE(walk->mNumChannels, bones.size());
    for (unsigned c = 0; c < walk->mNumChannels; ++c) {
        const aiNodeAnim* channel = walk->mChannels[c];
        SCOPED_TRACE(channel->mNodeName.C_Str());
        EXPECT_NE(findNode(scene->mRootNode, channel->mNodeName.C_Str()), nullptr);
        // Two keys at least so first and last are distinct; equal first and last rotations with
        // the last at the duration make the walk loop without a jump.
        ASSERT_GE(channel->mNumRotationKeys, 2u);
        const aiQuaternion first = channel->mRotationKeys[0].mValue;
        const aiQuaternion last = channel->mRotationKeys[channel->mNumRotationKeys - 1].mValue;
        EXPECT_FLOAT_EQ(first.w, last.w);
        EXPECT_FLOAT_EQ(first.x, last.x);
        EXPECT_FLOAT_EQ(first.y, last.y);
        EXPECT_FLOAT_EQ(first.z, last.z);
        EXPECT_DOUBLE_EQ(channel->mRotationKeys[channel->mNumRotationKeys - 1].mTime, walk->mDuration);
    }
}

// The same depth-first search as findNode, over the kit reader's frames.
const kit::FrameData* findFrame(const kit::FrameData& frame, const QString& name)
{
    if (frame.name == name)
        return &frame;
    for (const kit::FrameData& child : frame.children)
        if (const kit::FrameData* found = findFrame(child, name))
            return found;
    return nullptr;
}

// The walk as our reader plays it bends the knees forward, as a walker's do: the shin's rotation
// key swings the ankle behind the thigh's line, away from the toes. Keys written with the wrong
// sign would bend them backwards.
TEST(MediaFiles, TheWalkBendsTheKneesForward)
{
    kit::XFileData data;
    QString error;
    ASSERT_TRUE(kit::XFileLoader::Load(QString::fromStdString((kMediaDir / "tiny.x").string()), data, error))
        << error.toStdString();
    ASSERT_EQ(data.animations.size(), 1u);
    for (const char* side : {"L_", "R_"}) {
        SCOPED_TRACE(side);
        const QString prefix = QLatin1String(side);
        const kit::FrameData* shin = findFrame(data.root, prefix + "Shin");
        const kit::FrameData* foot = findFrame(data.root, prefix + "Foot");
        const kit::FrameData* toes = findFrame(data.root, prefix + "Toes");
        ASSERT_TRUE(shin && foot && toes);
        // In the bind pose the frames only move: the knee sits straight below the hip, and the toes
        // point forward.
        const kit::Vector3 thigh(shin->transform(3, 0), shin->transform(3, 1), shin->transform(3, 2));
        const kit::Vector3 ankle(foot->transform(3, 0), foot->transform(3, 1), foot->transform(3, 2));
        // Only the horizontal part of the toes' offset is kept, so the forward direction lies in
        // the x-z plane.
        const kit::Vector3 forward(toes->transform(3, 0), 0.0f, toes->transform(3, 2));
        ASSERT_NEAR(thigh.z, 0.0f, 1e-6f);
        ASSERT_GT(std::abs(forward.z), 0.01f);
        std::size_t keys = 0;
        for (const kit::AnimationTrack& track : data.animations[0].tracks) {
            if (track.frameName != prefix + "Shin")
                continue;
            for (const auto& key : track.rotations) {
                // Rotates the ankle offset by the normalized key, ignoring translation, then
                // requires its horizontal part to point against the toes by a margin: with
                // forward.z = 0.5 the dot must be below -0.005.
                const kit::Vector3 shinLine =
                    kit::Vec3TransformNormal(ankle, kit::MatrixRotationQuaternion(kit::QuaternionNormalize(key.value)));
                EXPECT_LT(shinLine.x * forward.x + shinLine.z * forward.z, -0.01f * std::abs(forward.z))
                    << "at tick " << key.time;
                ++keys;
            }
        }
        // At least two shin keys per side, so the check above cannot pass on an empty track.
        EXPECT_GE(keys, 2u);
    }
}

// Edges counted by position, as the shadow-volume builder welds them.
std::map<int, int> edgeUseCounts(const aiScene* scene)
{
    // Positions get integer ids in first-seen order across all meshes, so equal positions in
    // different meshes or vertex copies weld into one id.
    std::map<std::array<float, 3>, int> ids;
    std::map<std::pair<int, int>, int> uses;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        auto id = [&](unsigned v) {
            const aiVector3D p = mesh->mVertices[v];
            // The new id is the map's size before insertion; for a position already seen, emplace
            // returns the existing id.
            return ids.emplace(std::array<float, 3>{p.x, p.y, p.z}, static_cast<int>(ids.size())).first->second;
        };
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            for (unsigned c = 0; c < 3; ++c) {
                const int a = id(face.mIndices[c]), b = id(face.mIndices[(c + 1) % 3]);
                // Keyed by (smaller id, larger id), so an edge counts once per face whichever way
                // the face walks it.
                ++uses[{std::min(a, b), std::max(a, b)}];
            }
        }
    }
    // Maps how many faces use an edge to how many edges are used that often: {1: 200, 2: 5000}
    // means 200 open edges and 5000 closed ones.
    std::map<int, int> histogram;
    for (const auto& entry : uses)
        ++histogram[entry.second];
    return histogram;
}

unsigned faceCount(const aiScene* scene)
{
    unsigned faces = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m)
        faces += scene->mMeshes[m]->mNumFaces;
    return faces;
}

TEST(MediaFiles, ShadowCharacterIsUnskinnedWithOpenings)
{
    Loaded loaded;
    load(loaded, "dwarf/dwarf.x");
    const std::map<int, int> edges = edgeUseCounts(loaded.scene);
    // Openings at the robe's hem and neck, the two sleeves and the two boot tops.
    EXPECT_EQ(edges.count(1) ? edges.at(1) : 0, 200) << "open edges";
    // The map is ordered, so its last key is the highest use count found on any edge.
    EXPECT_LE(edges.rbegin()->first, 2) << "edges shared by more than two faces";
    EXPECT_GE(faceCount(loaded.scene), 2000u);
    EXPECT_LE(faceCount(loaded.scene), 20000u);
    for (unsigned m = 0; m < loaded.scene->mNumMeshes; ++m)
        EXPECT_FALSE(loaded.scene->mMeshes[m]->HasBones());
}

// Signed volume: positive when the faces look outwards, negative for a room seen from inside.
double signedVolume(const aiScene* scene)
{
    double volume = 0.0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* mesh = scene->mMeshes[m];
        for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
            const aiFace& face = mesh->mFaces[f];
            const aiVector3D a = mesh->mVertices[face.mIndices[0]], b = mesh->mVertices[face.mIndices[1]],
                             c = mesh->mVertices[face.mIndices[2]];
            // In assimp, ^ is the cross product and * of two vectors the dot product: each
            // triangle adds the signed volume of the tetrahedron it forms with the origin, and the
            // sum is the enclosed volume whose sign follows the winding.
            volume += (a * (b ^ c)) / 6.0;
        }
    }
    return volume;
}

struct Room {
    const char* file;
    aiVector3D scale, translation;
    // Points are in the scene's world space; the test maps them back into mesh space using the
    // room's scale and translation.
    std::vector<aiVector3D> inside; // world points: cameras, lights, objects
};

TEST(MediaFiles, RoomsFaceInwardsAndEncloseTheirScenes)
{
    const Room rooms[] = {
        {"misc/cell.x",
         {1, 1, 1},
         {0, 2, 0},
         {{0, 0, -5}, {-2, 3, -3}, {2, 3, -3}, {-2, 3, 3}, {2, 3, 3}, {-2, 3, 0}, {2, 3, 0}}},
        {"room.x",
         {3.5f, 3, 3.5f},
         {0, 0, 0},
         {{0, 5, -18}, {0, 0, -12}, {14, -8.5f, 14}, {-14, -8.5f, -14}, {-14.5f, -7, 0}, {14.5f, -6, 0}}},
    };
    for (const Room& room : rooms) {
        SCOPED_TRACE(room.file);
        Loaded loaded;
        load(loaded, room.file);
        // Negative volume means the faces are wound to be seen from inside.
        EXPECT_LT(signedVolume(loaded.scene), 0.0);
        // The bounding box starts inverted at ±1e9 so the first vertex sets both corners.
        aiVector3D lo(1e9f), hi(-1e9f);
        for (unsigned m = 0; m < loaded.scene->mNumMeshes; ++m) {
            const aiMesh* mesh = loaded.scene->mMeshes[m];
            for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
                const aiVector3D p = mesh->mVertices[v];
                lo = aiVector3D(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
                hi = aiVector3D(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
            }
        }
        for (const aiVector3D& world : room.inside) {
            const aiVector3D local = world - room.translation;
            // World to mesh space: subtract the translation, then divide by the scale; in room.x
            // the point (14, -8.5, 14) becomes (4, -2.83, 4).
            const aiVector3D p(local.x / room.scale.x, local.y / room.scale.y, local.z / room.scale.z);
            // Strictly inside the mesh's bounding box on every axis; this checks the box, not the
            // surface itself.
            EXPECT_TRUE(p.x > lo.x && p.y > lo.y && p.z > lo.z && p.x < hi.x && p.y < hi.y && p.z < hi.z)
                << world.x << " " << world.y << " " << world.z;
        }
    }
}

TEST(MediaFiles, GeneratorWritesTheSameBytesEveryRun)
{
    // Named after this process's id so simultaneous runs do not share a folder; cleared first in
    // case an earlier run left it behind.
    const fs::path scratch = fs::temp_directory_path() / ("kestrova-media-" + std::to_string(::getpid()));
    fs::remove_all(scratch);
    // Both paths are wrapped in single quotes so a path with spaces reaches the tool as one
    // argument.
    const std::string command = std::string("'") + KESTROVA_MEDIA_TOOL + "' '" + scratch.string() + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    int compared = 0;
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        if (!entry.is_regular_file())
            continue;
        const fs::path relative = fs::relative(entry.path(), scratch);
        // Byte-for-byte against the media folder; a generated file with no counterpart there
        // compares against an empty string.
        EXPECT_EQ(readAll(entry.path()), readAll(kMediaDir / relative)) << relative;
        ++compared;
    }
    fs::remove_all(scratch);
    // Every generated file is compared, but at least as many as the meshes listed must have been
    // written.
    EXPECT_GE(compared, static_cast<int>(std::size(kMeshes)));
}

} // namespace
