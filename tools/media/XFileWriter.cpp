/*
 * Builds a text .x file in one string: the constructor writes the header, callers append top-level
 * blocks (tick rate, frames holding meshes, animation sets), and Text returns the result. Open and
 * Close track brace depth for indentation, so each BeginFrame needs its EndFrame before Text is
 * read. Floats go through Number, so the output does not depend on the locale.
 */
#include "XFileWriter.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <charconv>
#include <set>

XFileWriter::XFileWriter()
{
    out_ = "xof 0303txt 0032\n\n";
}

std::string XFileWriter::Number(float value)
{
    char buffer[64];
    // std::to_chars ignores the locale; a tiny negative such as -0.0000001 rounds to "-0.000000",
    // which the next line folds into "0.000000".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ptr);
    if (text == "-0.000000")
        text = "0.000000";
    return text;
}

void XFileWriter::Line(const std::string& text)
{
    // One space of indentation per open block.
    out_.append(static_cast<size_t>(depth_), ' ');
    out_ += text;
    out_ += '\n';
}

void XFileWriter::Open(const std::string& head)
{
    Line(head + " {");
    ++depth_;
}

void XFileWriter::Close()
{
    --depth_;
    Line("}");
}

void XFileWriter::MatrixLine(const glm::mat4& m, const std::string& end)
{
    const float* v = glm::value_ptr(m);
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += Number(v[i]) + (i < 15 ? "," : end);
    Line(text);
}

void XFileWriter::AnimTicksPerSecond(int ticks)
{
    Open("AnimTicksPerSecond");
    Line(std::to_string(ticks) + ";");
    Close();
    // A blank line separates this top-level block from the next.
    out_ += '\n';
}

void XFileWriter::BeginFrame(const std::string& name, const glm::mat4& transform)
{
    Open("Frame " + name);
    Open("FrameTransformMatrix");
    // The double semicolon closes both the value array and the matrix.
    MatrixLine(transform, ";;");
    // Only the matrix block closes here; the frame stays open so meshes and child frames nest
    // inside it until EndFrame.
    Close();
}

void XFileWriter::EndFrame()
{
    Close();
}

void XFileWriter::WriteMaterial(const Material& m)
{
    Open("Material");
    Line(Number(m.diffuse.r) + ";" + Number(m.diffuse.g) + ";" + Number(m.diffuse.b) + ";" + Number(m.diffuse.a) +
         ";;");
    Line(Number(m.power) + ";");
    Line(Number(m.specular.r) + ";" + Number(m.specular.g) + ";" + Number(m.specular.b) + ";;");
    Line(Number(m.emissive.r) + ";" + Number(m.emissive.g) + ";" + Number(m.emissive.b) + ";;");
    if (!m.texture.empty()) {
        Open("TextureFilename");
        Line("\"" + m.texture + "\";");
        Close();
    }
    Close();
}

void XFileWriter::VectorsAndFaces(const ModelMesh& mesh, glm::vec3 Vertex::*field)
{
    const size_t nv = mesh.vertices.size();
    const size_t nf = mesh.faces.size();
    Line(std::to_string(nv) + ";");
    for (size_t i = 0; i < nv; ++i) {
        const glm::vec3 v = mesh.vertices[i].*field;
        // Each vector ends with ";" and is followed by "," or, for the last one, ";"; so the last
        // reads "x;y;z;;".
        Line(Number(v.x) + ";" + Number(v.y) + ";" + Number(v.z) + ";" + (i + 1 < nv ? "," : ";"));
    }
    Line(std::to_string(nf) + ";");
    for (size_t i = 0; i < nf; ++i) {
        const Face& f = mesh.faces[i];
        // Every face is written as a triangle, with 3 as its index count.
        Line("3;" + std::to_string(f.a) + "," + std::to_string(f.b) + "," + std::to_string(f.c) + ";" +
             (i + 1 < nf ? "," : ";"));
    }
}

void XFileWriter::Mesh(const std::string& name, const ModelMesh& mesh, const std::vector<SkinBone>& bones)
{
    const size_t nv = mesh.vertices.size();
    const size_t nf = mesh.faces.size();
    auto sep = [](size_t i, size_t n) { return i + 1 < n ? std::string(",") : std::string(";"); };

    Open("Mesh " + name);
    VectorsAndFaces(mesh, &Vertex::position);
    Open("MeshNormals");
    // Normals reuse the same face list, so normal i belongs to vertex i.
    VectorsAndFaces(mesh, &Vertex::normal);
    Close();

    Open("MeshTextureCoords");
    Line(std::to_string(nv) + ";");
    for (size_t i = 0; i < nv; ++i) {
        const glm::vec2 t = mesh.vertices[i].uv;
        Line(Number(t.x) + ";" + Number(t.y) + ";" + sep(i, nv));
    }
    Close();

    Open("MeshMaterialList");
    Line(std::to_string(mesh.materials.size()) + ";");
    Line(std::to_string(nf) + ";");
    for (size_t i = 0; i < nf; ++i)
        Line(std::to_string(mesh.faces[i].material) + (i + 1 < nf ? "," : ";;"));
    for (const Material& m : mesh.materials)
        WriteMaterial(m);
    Close();

    if (!bones.empty()) {
        // Bone vertex indices must be below the vertex count; perVertex counts the bones moving
        // each vertex, and the header takes the largest count.
        std::vector<int> perVertex(nv, 0);
        for (const SkinBone& bone : bones)
            for (std::uint32_t v : bone.vertices)
                ++perVertex[v];
        size_t perFace = 0;
        // The sets drop duplicates, so a face whose vertices have bones {0,1}, {1} and {2} counts
        // 3 distinct bones.
        std::vector<std::set<size_t>> vertexBones(nv);
        for (size_t b = 0; b < bones.size(); ++b)
            for (std::uint32_t v : bones[b].vertices)
                vertexBones[v].insert(b);
        for (const Face& f : mesh.faces) {
            std::set<size_t> all = vertexBones[f.a];
            all.insert(vertexBones[f.b].begin(), vertexBones[f.b].end());
            all.insert(vertexBones[f.c].begin(), vertexBones[f.c].end());
            perFace = std::max(perFace, all.size());
        }
        Open("XSkinMeshHeader");
        Line(std::to_string(*std::max_element(perVertex.begin(), perVertex.end())) + ";");
        Line(std::to_string(perFace) + ";");
        Line(std::to_string(bones.size()) + ";");
        Close();
        for (const SkinBone& bone : bones) {
            Open("SkinWeights");
            // The name must match a frame written with BeginFrame.
            Line("\"" + bone.frame + "\";");
            const size_t n = bone.vertices.size();
            Line(std::to_string(n) + ";");
            // All indices come first, then the weights in the same order; weights needs at least
            // as many entries as vertices.
            for (size_t i = 0; i < n; ++i)
                Line(std::to_string(bone.vertices[i]) + sep(i, n));
            for (size_t i = 0; i < n; ++i)
                Line(Number(bone.weights[i]) + sep(i, n));
            MatrixLine(bone.offset, ";;");
            Close();
        }
    }
    Close();
}

void XFileWriter::AnimationSet(const std::string& name, const std::vector<AnimationTrack>& tracks)
{
    Open("AnimationSet " + name);
    for (const AnimationTrack& track : tracks) {
        Open("Animation");
        // The braces refer to the animated frame by name.
        Line("{" + track.frame + "}");
        // Empty key lists write nothing; each key ends ";;," except the last, which ends ";;;".
        auto keys = [&](int type, size_t count, auto&& valueText) {
            if (count == 0)
                return;
            Open("AnimationKey");
            Line(std::to_string(type) + ";");
            Line(std::to_string(count) + ";");
            for (size_t i = 0; i < count; ++i)
                Line(valueText(i) + (i + 1 < count ? ";;," : ";;;"));
            Close();
        };
        // Written w first and conjugated, as exporters write them: so a key for q means the
        // rotation of a FrameTransformMatrix of glm::mat4_cast(q).
        keys(0, track.rotations.size(), [&](size_t i) {
            const auto& [tick, q] = track.rotations[i];
            return std::to_string(tick) + ";4;" + Number(q.w) + "," + Number(-q.x) + "," + Number(-q.y) + "," +
                   Number(-q.z);
        });
        auto vectorText = [](const std::pair<std::uint32_t, glm::vec3>& key) {
            return std::to_string(key.first) + ";3;" + Number(key.second.x) + "," + Number(key.second.y) + "," +
                   Number(key.second.z);
        };
        // The key types passed are 0 for rotation, 1 for scale and 2 for position.
        keys(1, track.scales.size(), [&](size_t i) { return vectorText(track.scales[i]); });
        keys(2, track.positions.size(), [&](size_t i) { return vectorText(track.positions[i]); });
        Close();
    }
    Close();
}

std::string XFileWriter::SingleMesh(const std::string& name, const ModelMesh& mesh)
{
    XFileWriter x;
    // An identity frame, so the mesh keeps its own coordinates.
    x.BeginFrame(name, glm::mat4(1.0f));
    // No bones are passed, so no skin header or weights are written.
    x.Mesh(name + "_Mesh", mesh);
    x.EndFrame();
    return x.Text();
}
