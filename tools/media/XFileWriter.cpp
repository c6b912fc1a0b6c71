#include "XFileWriter.h"

#include <glm/gtc/type_ptr.hpp>

#include <algorithm>
#include <charconv>
#include <set>

XFileWriter::XFileWriter()
{
    out_ = "xof 0303txt 0032\n\n";
}

std::string XFileWriter::number(float value)
{
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 6);
    std::string text(buffer, result.ptr);
    if (text == "-0.000000")
        text = "0.000000";
    return text;
}

void XFileWriter::line(const std::string& text)
{
    out_.append(static_cast<size_t>(depth_), ' ');
    out_ += text;
    out_ += '\n';
}

void XFileWriter::open(const std::string& head)
{
    line(head + " {");
    ++depth_;
}

void XFileWriter::close()
{
    --depth_;
    line("}");
}

void XFileWriter::matrixLine(const glm::mat4& m, const std::string& end)
{
    const float* v = glm::value_ptr(m);
    std::string text;
    for (int i = 0; i < 16; ++i)
        text += number(v[i]) + (i < 15 ? "," : end);
    line(text);
}

void XFileWriter::animTicksPerSecond(int ticks)
{
    open("AnimTicksPerSecond");
    line(std::to_string(ticks) + ";");
    close();
    out_ += '\n';
}

void XFileWriter::beginFrame(const std::string& name, const glm::mat4& transform)
{
    open("Frame " + name);
    open("FrameTransformMatrix");
    matrixLine(transform, ";;");
    close();
}

void XFileWriter::endFrame()
{
    close();
}

void XFileWriter::material(const Material& m)
{
    open("Material");
    line(number(m.diffuse.r) + ";" + number(m.diffuse.g) + ";" + number(m.diffuse.b) + ";" + number(m.diffuse.a) +
         ";;");
    line(number(m.power) + ";");
    line(number(m.specular.r) + ";" + number(m.specular.g) + ";" + number(m.specular.b) + ";;");
    line(number(m.emissive.r) + ";" + number(m.emissive.g) + ";" + number(m.emissive.b) + ";;");
    if (!m.texture.empty()) {
        open("TextureFilename");
        line("\"" + m.texture + "\";");
        close();
    }
    close();
}

void XFileWriter::vectorsAndFaces(const MeshData& mesh, glm::vec3 Vertex::*field)
{
    const size_t nv = mesh.vertices.size();
    const size_t nf = mesh.faces.size();
    line(std::to_string(nv) + ";");
    for (size_t i = 0; i < nv; ++i) {
        const glm::vec3 v = mesh.vertices[i].*field;
        line(number(v.x) + ";" + number(v.y) + ";" + number(v.z) + ";" + (i + 1 < nv ? "," : ";"));
    }
    line(std::to_string(nf) + ";");
    for (size_t i = 0; i < nf; ++i) {
        const Face& f = mesh.faces[i];
        line("3;" + std::to_string(f.a) + "," + std::to_string(f.b) + "," + std::to_string(f.c) + ";" +
             (i + 1 < nf ? "," : ";"));
    }
}

void XFileWriter::mesh(const std::string& name, const MeshData& mesh, const std::vector<SkinBone>& bones)
{
    const size_t nv = mesh.vertices.size();
    const size_t nf = mesh.faces.size();
    auto sep = [](size_t i, size_t n) { return i + 1 < n ? std::string(",") : std::string(";"); };

    open("Mesh " + name);
    vectorsAndFaces(mesh, &Vertex::position);
    open("MeshNormals");
    vectorsAndFaces(mesh, &Vertex::normal);
    close();

    open("MeshTextureCoords");
    line(std::to_string(nv) + ";");
    for (size_t i = 0; i < nv; ++i) {
        const glm::vec2 t = mesh.vertices[i].uv;
        line(number(t.x) + ";" + number(t.y) + ";" + sep(i, nv));
    }
    close();

    open("MeshMaterialList");
    line(std::to_string(mesh.materials.size()) + ";");
    line(std::to_string(nf) + ";");
    for (size_t i = 0; i < nf; ++i)
        line(std::to_string(mesh.faces[i].material) + (i + 1 < nf ? "," : ";;"));
    for (const Material& m : mesh.materials)
        material(m);
    close();

    if (!bones.empty()) {
        std::vector<int> perVertex(nv, 0);
        for (const SkinBone& bone : bones)
            for (std::uint32_t v : bone.vertices)
                ++perVertex[v];
        size_t perFace = 0;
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
        open("XSkinMeshHeader");
        line(std::to_string(*std::max_element(perVertex.begin(), perVertex.end())) + ";");
        line(std::to_string(perFace) + ";");
        line(std::to_string(bones.size()) + ";");
        close();
        for (const SkinBone& bone : bones) {
            open("SkinWeights");
            line("\"" + bone.frame + "\";");
            const size_t n = bone.vertices.size();
            line(std::to_string(n) + ";");
            for (size_t i = 0; i < n; ++i)
                line(std::to_string(bone.vertices[i]) + sep(i, n));
            for (size_t i = 0; i < n; ++i)
                line(number(bone.weights[i]) + sep(i, n));
            matrixLine(bone.offset, ";;");
            close();
        }
    }
    close();
}

void XFileWriter::animationSet(const std::string& name, const std::vector<AnimationTrack>& tracks)
{
    open("AnimationSet " + name);
    for (const AnimationTrack& track : tracks) {
        open("Animation");
        line("{" + track.frame + "}");
        auto keys = [&](int type, size_t count, auto&& valueText) {
            if (count == 0)
                return;
            open("AnimationKey");
            line(std::to_string(type) + ";");
            line(std::to_string(count) + ";");
            for (size_t i = 0; i < count; ++i)
                line(valueText(i) + (i + 1 < count ? ";;," : ";;;"));
            close();
        };
        // Written w first and conjugated, as exporters write them: so a key for q means the
        // rotation of a FrameTransformMatrix of glm::mat4_cast(q).
        keys(0, track.rotations.size(), [&](size_t i) {
            const auto& [tick, q] = track.rotations[i];
            return std::to_string(tick) + ";4;" + number(q.w) + "," + number(-q.x) + "," + number(-q.y) + "," +
                   number(-q.z);
        });
        auto vectorText = [](const std::pair<std::uint32_t, glm::vec3>& key) {
            return std::to_string(key.first) + ";3;" + number(key.second.x) + "," + number(key.second.y) + "," +
                   number(key.second.z);
        };
        keys(1, track.scales.size(), [&](size_t i) { return vectorText(track.scales[i]); });
        keys(2, track.positions.size(), [&](size_t i) { return vectorText(track.positions[i]); });
        close();
    }
    close();
}

std::string XFileWriter::singleMesh(const std::string& name, const MeshData& mesh)
{
    XFileWriter x;
    x.beginFrame(name, glm::mat4(1.0f));
    x.mesh(name + "_Mesh", mesh);
    x.endFrame();
    return x.text();
}
