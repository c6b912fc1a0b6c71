#pragma once

#include "ModelMesh.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One bone's influence on a skinned mesh: the frame it follows, the vertices it moves with their
// weights, and the matrix from mesh space into the bone's space in the bind pose.
struct SkinBone {
    std::string frame;
    std::vector<std::uint32_t> vertices;
    std::vector<float> weights;
    glm::mat4 offset{1.0f};
};

// Keys of one frame; times in ticks. A rotation key q poses its frame as a frame matrix of
// glm::mat4_cast(q) would.
struct AnimationTrack {
    std::string frame;
    std::vector<std::pair<std::uint32_t, glm::quat>> rotations;
    std::vector<std::pair<std::uint32_t, glm::vec3>> scales;
    std::vector<std::pair<std::uint32_t, glm::vec3>> positions;
};

// Writes the text form of .x files ("xof 0303txt 0032"). Matrices are given as glm matrices for
// column vectors; their memory order is the row-vector, translation-in-the-fourth-row order the
// file wants, so they are written as stored.
class XFileWriter
{
public:
    XFileWriter();

    void AnimTicksPerSecond(int ticks);
    void BeginFrame(const std::string& name, const glm::mat4& transform);
    void EndFrame();
    void Mesh(const std::string& name, const ModelMesh& mesh, const std::vector<SkinBone>& bones = {});
    void AnimationSet(const std::string& name, const std::vector<AnimationTrack>& tracks);

    // A whole file holding one unskinned mesh in one frame.
    static std::string SingleMesh(const std::string& name, const ModelMesh& mesh);

    const std::string& Text() const { return out_; }

    // Fixed six decimals, independent of the locale, never "-0.000000".
    static std::string Number(float value);

private:
    void Line(const std::string& text);
    void Open(const std::string& head);
    void Close();
    void MatrixLine(const glm::mat4& m, const std::string& end);
    void WriteMaterial(const Material& m);
    // A vertex count, one vector per vertex, the face count and the faces: the layout shared by
    // positions and normals.
    void VectorsAndFaces(const ModelMesh& mesh, glm::vec3 Vertex::*field);

    std::string out_;
    int depth_ = 0;
};
