/*
 * Loads text-format ".x" mesh files into an XFileData. Load checks the 16-byte header, then hands
 * the rest to an XFileTokenizer, which ReadFile walks with Children. Children turns each object
 * into a callback that reads the body or lets it be skipped, and it is reused at every nesting
 * level by the frame, mesh, material and animation readers. Each Mesh is gathered into MeshParts
 * and turned into a MeshData by BuildMesh: SplitByNormal, then FanFaces, then AddBones. Named
 * materials live in a shared FileState so later "{ Name }" references can copy them. Any parse
 * error surfaces as an XFileTokenizer::Error that Load catches, leaving out empty.
 */
#include "bench/gfx3d/kit/XFileLoader.h"

#include "bench/gfx3d/kit/XFileTokenizer.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kit
{

namespace
{

using Kind = XFileTokenizer::Kind;

// Marks a file vertex that no corner has given a normal yet in SplitByNormal.
constexpr std::uint32_t kNone = std::numeric_limits<std::uint32_t>::max();
// Far deeper than any skeleton; keeps a hostile file from exhausting the stack.
constexpr int kMaxFrameDepth = 256;

QString ToQString(std::string_view text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// After an object's type: its optional name and the opening brace.
QString ObjectName(XFileTokenizer& in)
{
    QString name;
    // The name is optional: only a Word straight after the type is taken as one, so "Type {"
    // yields an empty name.
    if (in.Peek().kind == Kind::Word)
        name = ToQString(in.Next().text);
    in.Expect(Kind::Open);
    return name;
}

// Reads the children of an object up to its closing brace, or the objects of
// the file up to its end (topLevel). onObject(type, name) is called after an
// object's "{" and reads its body or returns false to have it skipped;
// onReference(name) gets "{ Name }".
template <typename OnObject, typename OnReference>
void Children(XFileTokenizer& in, bool topLevel, OnObject&& onObject, OnReference&& onReference)
{
    for (;;) {
        const XFileTokenizer::Token token = in.Next();
        // A "}" ends a nested list but is an error at top level, and the end of input ends the top
        // level but is an error inside an object; the final else branch reports both misplaced
        // cases.
        if (token.kind == Kind::Close && !topLevel)
            return;
        if (token.kind == Kind::End && topLevel)
            return;
        // The "{ Name }" form is a reference to an object defined elsewhere, not a new object.
        if (token.kind == Kind::Open) {
            const XFileTokenizer::Token name = in.Next();
            if (name.kind != Kind::Word)
                in.Fail(QStringLiteral("a reference names no object"));
            in.Expect(Kind::Close);
            onReference(ToQString(name.text));
        } else if (token.kind == Kind::Word) {
            const QString type = ToQString(token.text);
            const QString name = ObjectName(in);
            // Contract for onObject: returning true means it consumed the body through its closing
            // brace, by SkipBody or by its own Children call; returning false leaves the brace for
            // SkipBody here.
            if (!onObject(type, name))
                in.SkipBody();
        } else if (token.kind == Kind::End) {
            in.Fail(QStringLiteral("an object is not closed"));
        } else {
            in.Fail(token.kind == Kind::Close ? QStringLiteral("a \"}\" closes no object")
                                              : QStringLiteral("an object expected"));
        }
    }
}

Matrix ReadMatrix(XFileTokenizer& in)
{
    Matrix m;
    // Sixteen floats in file order fill the rows: m[0][0..3] first, then m[1][0..3], and so on.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = in.Float();
    return m;
}

// Faces as the file lists them: corner indices with each face's start.
struct FaceList {
    std::vector<std::uint32_t> corners;
    // Example: a triangle then a quad give starts {0, 3, 7} over seven corners, so Corners(1) is 7
    // - 3 = 4.
    std::vector<std::uint32_t> starts; // one per face and one past the last

    std::uint32_t Corners(std::size_t face) const { return starts[face + 1] - starts[face]; }
};

// matching: the mesh's own faces, when these are the faces of its normals.
FaceList ReadFaces(XFileTokenizer& in, std::size_t vertexCount, const FaceList* matching)
{
    FaceList faces;
    const std::uint32_t count = in.Count(4);
    // For normal faces the face count and each face's corner count must match the mesh's faces, so
    // corner c of both lists describes the same corner; SplitByNormal relies on this pairing.
    if (matching && count != matching->starts.size() - 1)
        in.Fail(QStringLiteral("%1 normal faces for %2 faces").arg(count).arg(matching->starts.size() - 1));
    faces.starts.reserve(count + std::size_t{1});
    faces.starts.push_back(0);
    for (std::uint32_t f = 0; f < count; ++f) {
        const std::uint32_t corners = in.Count(1);
        // Faces of fewer than three corners are refused, so FanFaces gets at least one triangle
        // from every face.
        if (corners < 3)
            in.Fail(QStringLiteral("a face with %1 corners").arg(corners));
        if (matching && corners != matching->Corners(f))
            in.Fail(QStringLiteral("normal face %1 has %2 corners, its face %3")
                        .arg(f)
                        .arg(corners)
                        .arg(matching->Corners(f)));
        for (std::uint32_t c = 0; c < corners; ++c) {
            const std::uint32_t index = in.UInt();
            // With matching set, vertexCount is the number of normals, so these are normal
            // indices.
            if (index >= vertexCount)
                in.Fail(QStringLiteral("face index %1 is past the %2 %3")
                            .arg(index)
                            .arg(vertexCount)
                            .arg(matching ? QStringLiteral("normals") : QStringLiteral("vertices")));
            faces.corners.push_back(index);
        }
        // Appending after every face keeps starts one longer than the face count; zero faces leave
        // starts as {0}.
        faces.starts.push_back(static_cast<std::uint32_t>(faces.corners.size()));
    }
    return faces;
}

std::vector<Vector3> ReadVectors(XFileTokenizer& in)
{
    // The vector is sized from the declared count before any value is read, then filled x, y, z
    // per entry.
    std::vector<Vector3> vectors(in.Count(3));
    for (Vector3& v : vectors) {
        v.x = in.Float();
        v.y = in.Float();
        v.z = in.Float();
    }
    return vectors;
}

// What a Mesh object holds, read before its vertices are settled.
struct MeshParts {
    std::vector<Vector3> positions;
    FaceList faces;
    // Records that a MeshNormals child was read; the SplitByNormal pass runs only when it is set.
    bool hasNormals = false;
    std::vector<Vector3> normals;
    FaceList normalFaces;
    std::vector<Vector2> texCoords;
    std::vector<std::uint32_t> faceMaterials;
    std::vector<MaterialData> materials;
    std::vector<BoneData> bones; // vertices as the file numbers them
};

// What the whole file has given so far.
struct FileState {
    XFileData& out;
    // Keyed by name; a later material with the same name replaces the earlier one, and references
    // only find materials read before them.
    std::map<QString, MaterialData> namedMaterials;
    // Default ticks per second; ReadFile applies the final value to every animation after the
    // whole file is read.
    double ticksPerSecond = 4800.0;
};

MaterialData ReadMaterial(XFileTokenizer& in, FileState& state, const QString& name)
{
    MaterialData m;
    // File order is diffuse RGBA, power, specular RGB, emissive RGB.
    for (int i = 0; i < 4; ++i)
        m.diffuse[i] = in.Float();
    // ".x" materials carry no ambient colour: the diffuse one stands in, so
    // the scene's ambient light shows the shape on the unlit side.
    m.ambient = m.diffuse;
    m.power = in.Float();
    for (int i = 0; i < 3; ++i)
        m.specular[i] = in.Float();
    for (int i = 0; i < 3; ++i)
        m.emissive[i] = in.Float();
    Children(
        in, false,
        [&](const QString& type, const QString&) {
            // Both spellings of the texture object's type are accepted; every other child is
            // skipped.
            if (type != QLatin1String("TextureFilename") && type != QLatin1String("TextureFileName"))
                return false;
            // Written with doubled backslashes, as in a C string.
            m.textureFile = in.String().replace(QLatin1String("\\\\"), QLatin1String("\\"));
            // Skips whatever follows the string up to and including the TextureFilename's closing
            // brace.
            in.SkipBody();
            return true;
        },
        [](const QString&) {});
    // Only named materials are remembered, since an anonymous one can never be referenced.
    if (!name.isEmpty())
        state.namedMaterials[name] = m;
    return m;
}

void ReadMaterialList(XFileTokenizer& in, FileState& state, MeshParts& parts)
{
    // Materials are objects of their own: nothing is sized by this count.
    const std::uint32_t declared = in.UInt();
    // One material index per face is expected, but the count may be smaller than the face count:
    // FanFaces gives the remaining faces the last index.
    parts.faceMaterials.resize(in.Count(1));
    for (std::uint32_t& index : parts.faceMaterials)
        index = in.UInt();
    // A second material list in the same mesh replaces the first one's materials rather than
    // adding to them.
    parts.materials.clear();
    Children(
        in, false,
        [&](const QString& type, const QString& name) {
            if (type != QLatin1String("Material"))
                return false;
            parts.materials.push_back(ReadMaterial(in, state, name));
            return true;
        },
        [&](const QString& name) {
            const auto found = state.namedMaterials.find(name);
            if (found == state.namedMaterials.end())
                in.Fail(QStringLiteral("no material named \"%1\"").arg(name));
            // A reference copies the named material by value, so later edits to the mesh's copy do
            // not reach the shared one.
            parts.materials.push_back(found->second);
        });
    // The declared count is checked only here, against the materials and references actually read.
    if (parts.materials.size() != declared)
        in.Fail(QStringLiteral("a material list of %1 materials holds %2").arg(declared).arg(parts.materials.size()));
    // Checking every index now keeps material lookups through the mesh's attributes in range.
    for (const std::uint32_t index : parts.faceMaterials)
        if (index >= parts.materials.size())
            in.Fail(
                QStringLiteral("material index %1 is past the %2 materials").arg(index).arg(parts.materials.size()));
}

BoneData ReadSkinWeights(XFileTokenizer& in, std::size_t vertexCount)
{
    BoneData bone;
    bone.name = in.String();
    // The file lists all vertex numbers, then all weights, then the offset matrix, in that order.
    const std::uint32_t count = in.Count(2);
    bone.vertices.resize(count);
    bone.weights.resize(count);
    for (std::uint32_t& vertex : bone.vertices) {
        vertex = in.UInt();
        // Vertex numbers are checked against the file's positions; AddBones later extends them to
        // any copies.
        if (vertex >= vertexCount)
            in.Fail(QStringLiteral("bone \"%1\" names vertex %2 of %3").arg(bone.name).arg(vertex).arg(vertexCount));
    }
    for (float& weight : bone.weights)
        weight = in.Float();
    bone.offset = ReadMatrix(in);
    return bone;
}

// Exporters often write one normal per corner: equal normals under different
// numbers need no copy, so each number stands for the first normal equal to it.
std::vector<std::uint32_t> FirstEqualNormals(const std::vector<Vector3>& normals)
{
    // Example: normals (0,1,0), (1,0,0), (0,1,0) give {0, 1, 0}. Equality is exact float
    // comparison of the three components.
    std::vector<std::uint32_t> sameNormal(normals.size());
    std::map<std::array<float, 3>, std::uint32_t> firstOf;
    for (std::uint32_t i = 0; i < sameNormal.size(); ++i) {
        const Vector3& n = normals[i];
        // try_emplace keeps the first index stored for a value, so each later duplicate maps to
        // it.
        sameNormal[i] = firstOf.try_emplace({n.x, n.y, n.z}, i).first->second;
    }
    return sameNormal;
}

// Gives every vertex the normal of its first corner and a copy (appended to
// the mesh) for each other normal its corners have; cornerVertex then names
// the copies. Returns the file vertex of each copy.
std::vector<std::uint32_t> SplitByNormal(const MeshParts& parts, std::uint32_t fileVertices,
                                         std::vector<std::uint32_t>& cornerVertex, MeshData& mesh)
{
    // Both lists of faces were read with matching, so c indexes the same corner in faces and
    // normalFaces, and cornerVertex has that many entries.
    const std::vector<std::uint32_t> sameNormal = FirstEqualNormals(parts.normals);
    std::vector<std::uint32_t> copySource;
    std::vector<std::uint32_t> normalOf(fileVertices, kNone);
    std::vector<std::uint32_t> copyNormal;
    std::unordered_map<std::uint64_t, std::uint32_t> copies; // (vertex, normal) -> copy
    for (std::size_t c = 0; c < cornerVertex.size(); ++c) {
        const std::uint32_t v = parts.faces.corners[c];
        const std::uint32_t n = sameNormal[parts.normalFaces.corners[c]];
        // The first corner to reach a vertex decides the normal the vertex itself keeps; corners
        // with the same normal keep the file vertex.
        if (normalOf[v] == kNone)
            normalOf[v] = n;
        if (normalOf[v] == n)
            continue;
        // The key packs the vertex into the high 32 bits and the normal into the low. Example:
        // with 8 file vertices, vertex 2 seen with normal 0 and then normal 5 gets copy 8; a later
        // (2, 5) reuses 8 and a (2, 7) gets copy 9.
        const auto [it, added] = copies.emplace((std::uint64_t{v} << 32) | n, fileVertices + copySource.size());
        if (added) {
            copySource.push_back(v);
            copyNormal.push_back(n);
        }
        cornerVertex[c] = it->second;
    }
    mesh.normals.resize(fileVertices);
    for (std::uint32_t v = 0; v < fileVertices; ++v) {
        // A vertex no face uses keeps the normal of its own number, if any.
        const std::uint32_t n = normalOf[v] != kNone ? normalOf[v] : v;
        mesh.normals[v] = n < parts.normals.size() ? parts.normals[n] : Vector3(0.0f);
    }
    for (std::size_t i = 0; i < copySource.size(); ++i) {
        mesh.positions.push_back(mesh.positions[copySource[i]]);
        mesh.normals.push_back(parts.normals[copyNormal[i]]);
        // Texture coordinates are copied only when the mesh has them; ReadMesh requires one per
        // file vertex, so copySource indices are in range.
        if (!mesh.texCoords.empty())
            mesh.texCoords.push_back(mesh.texCoords[copySource[i]]);
    }
    return copySource;
}

// Each face fanned into triangles (clockwise stays clockwise), with its material.
void FanFaces(const MeshParts& parts, const std::vector<std::uint32_t>& cornerVertex, MeshData& mesh)
{
    const std::size_t faceCount = parts.faces.starts.size() - 1;
    for (std::size_t f = 0; f < faceCount; ++f) {
        std::uint32_t material = 0;
        if (!parts.faceMaterials.empty())
            material = parts.faceMaterials[std::min(f, parts.faceMaterials.size() - 1)];
        const std::uint32_t first = parts.faces.starts[f];
        // Fans from the face's first corner: corners a, b, c, d give (a, b, c) and (a, c, d), so n
        // corners make n - 2 triangles, each with one attribute entry.
        for (std::uint32_t c = first + 1; c + 1 < parts.faces.starts[f + 1]; ++c) {
            mesh.indices.insert(mesh.indices.end(), {cornerVertex[first], cornerVertex[c], cornerVertex[c + 1]});
            mesh.attributes.push_back(material);
        }
    }
}

// A bone moves every copy of its vertices.
void AddBones(MeshParts& parts, std::uint32_t fileVertices, const std::vector<std::uint32_t>& copySource,
              MeshData& mesh)
{
    // Left empty when nothing was copied, and the loop below then does no lookups.
    std::vector<std::vector<std::uint32_t>> copiesOf(copySource.empty() ? 0 : fileVertices);
    for (std::size_t i = 0; i < copySource.size(); ++i)
        copiesOf[copySource[i]].push_back(static_cast<std::uint32_t>(fileVertices + i));
    for (BoneData& bone : parts.bones) {
        // Only the entries read from the file are scanned; the copies appended below are not
        // revisited, and each takes its source vertex's weight.
        const std::size_t written = bone.vertices.size();
        for (std::size_t i = 0; i < written && !copiesOf.empty(); ++i) {
            for (const std::uint32_t copy : copiesOf[bone.vertices[i]]) {
                bone.vertices.push_back(copy);
                bone.weights.push_back(bone.weights[i]);
            }
        }
        // The bone is moved out, leaving parts.bones in a moved-from state.
        mesh.bones.push_back(std::move(bone));
    }
}

// The file's vertices, copied only where their corners need different
// normals; faces fanned into triangles.
MeshData BuildMesh(const QString& name, MeshParts& parts)
{
    MeshData mesh;
    mesh.name = name;
    const auto fileVertices = static_cast<std::uint32_t>(parts.positions.size());
    // Positions and texture coordinates move into the mesh first because SplitByNormal appends its
    // copies to them.
    mesh.positions = std::move(parts.positions);
    mesh.texCoords = std::move(parts.texCoords);
    // Starts as file vertex numbers; SplitByNormal rewrites the corners that need a copy.
    std::vector<std::uint32_t> cornerVertex = parts.faces.corners;
    std::vector<std::uint32_t> copySource; // file vertex of each copy past the file's vertices
    if (parts.hasNormals)
        copySource = SplitByNormal(parts, fileVertices, cornerVertex, mesh);
    FanFaces(parts, cornerVertex, mesh);
    mesh.materials = std::move(parts.materials);
    // Runs after SplitByNormal because it needs copySource to extend the bones to the copies.
    AddBones(parts, fileVertices, copySource, mesh);
    return mesh;
}

int ReadMesh(XFileTokenizer& in, FileState& state, const QString& name)
{
    MeshParts parts;
    // The vertices and faces come first in a Mesh body; normals, texture coordinates, materials
    // and skin weights follow as children in any order.
    parts.positions = ReadVectors(in);
    parts.faces = ReadFaces(in, parts.positions.size(), nullptr);
    Children(
        in, false,
        [&](const QString& type, const QString&) {
            if (type == QLatin1String("MeshNormals")) {
                parts.normals = ReadVectors(in);
                parts.normalFaces = ReadFaces(in, parts.normals.size(), &parts.faces);
                parts.hasNormals = true;
            } else if (type == QLatin1String("MeshTextureCoords")) {
                const std::uint32_t count = in.Count(2);
                if (count != parts.positions.size())
                    in.Fail(QStringLiteral("%1 texture coordinates for %2 vertices")
                                .arg(count)
                                .arg(parts.positions.size()));
                parts.texCoords.resize(count);
                for (Vector2& uv : parts.texCoords) {
                    uv.x = in.Float();
                    uv.y = in.Float();
                }
            } else if (type == QLatin1String("MeshMaterialList")) {
                ReadMaterialList(in, state, parts);
                // ReadMaterialList's own Children call has already read the list's closing brace,
                // so SkipBody must not run.
                return true; // its closing brace is taken
            } else if (type == QLatin1String("SkinWeights")) {
                parts.bones.push_back(ReadSkinWeights(in, parts.positions.size()));
            } else {
                return false;
            }
            // Skips the rest of the child's body through its closing brace after the values above.
            in.SkipBody();
            return true;
        },
        [](const QString&) {});
    state.out.meshes.push_back(BuildMesh(name, parts));
    // The index into out.meshes, as FrameData::meshes holds it.
    return static_cast<int>(state.out.meshes.size()) - 1;
}

void ReadFrame(XFileTokenizer& in, FileState& state, FrameData& frame, int depth)
{
    // Top-level frames start at depth 1, so the 257th nested level is refused.
    if (depth > kMaxFrameDepth)
        in.Fail(QStringLiteral("frames nested more than %1 deep").arg(kMaxFrameDepth));
    Children(
        in, false,
        [&](const QString& type, const QString& name) {
            if (type == QLatin1String("FrameTransformMatrix")) {
                frame.transform = ReadMatrix(in);
                in.SkipBody();
            } else if (type == QLatin1String("Frame")) {
                // The child is added before recursing; the recursion only adds to the child's own
                // children, so back() stays valid throughout.
                frame.children.emplace_back();
                frame.children.back().name = name;
                ReadFrame(in, state, frame.children.back(), depth + 1);
            } else if (type == QLatin1String("Mesh")) {
                frame.meshes.push_back(ReadMesh(in, state, name));
            } else {
                return false;
            }
            return true;
        },
        [](const QString&) {});
}

void ReadAnimationKey(XFileTokenizer& in, AnimationTrack& track, double& duration)
{
    // 0 rotation, 1 scale, 2 position; 3 and 4 a whole matrix (exporters use both numbers).
    const std::uint32_t type = in.UInt();
    if (type > 4)
        in.Fail(QStringLiteral("unknown animation key type %1").arg(type));
    // Values per key: 4 for a rotation, 3 for scale or position, 16 for a matrix.
    const std::uint32_t expected = type == 0 ? 4 : type <= 2 ? 3 : 16;
    const std::uint32_t count = in.Count(2 + expected);
    for (std::uint32_t k = 0; k < count; ++k) {
        const double time = in.UInt();
        // Every key states its own value count, which must equal the count its type needs.
        if (in.UInt() != expected)
            in.Fail(QStringLiteral("an animation key of type %1 needs %2 values").arg(type).arg(expected));
        // The animation's duration becomes the latest key time seen across all of its tracks.
        duration = std::max(duration, time);
        if (type >= 3) {
            track.matrices.push_back({time, ReadMatrix(in)});
            continue;
        }
        float v[4] = {};
        for (std::uint32_t i = 0; i < expected; ++i)
            v[i] = in.Float();
        if (type == 0) {
            // Written w, x, y, z, and conjugated: a bind-pose key gives its
            // frame's FrameTransformMatrix only when read as (-x, -y, -z, w).
            track.rotations.push_back({time, Quaternion{-v[1], -v[2], -v[3], v[0]}});
        } else {
            (type == 1 ? track.scales : track.positions).push_back({time, Vector3(v[0], v[1], v[2])});
        }
    }
}

void ReadAnimationSet(XFileTokenizer& in, const QString& name, AnimationData& animation)
{
    animation.name = name;
    Children(
        in, false,
        [&](const QString& type, const QString&) {
            // Only Animation children make tracks; everything else in the set is skipped.
            if (type != QLatin1String("Animation"))
                return false;
            AnimationTrack track;
            Children(
                in, false,
                [&](const QString& keyType, const QString&) {
                    if (keyType != QLatin1String("AnimationKey"))
                        return false;
                    ReadAnimationKey(in, track, animation.duration);
                    in.SkipBody();
                    return true;
                },
                [&](const QString& frame) { track.frameName = frame; });
            // A track is kept even when it has no keys or no frame name.
            animation.tracks.push_back(std::move(track));
            return true;
        },
        [](const QString&) {});
}

void ReadFile(XFileTokenizer& in, XFileData& out)
{
    FileState state{out, {}, 4800.0};
    std::vector<FrameData> frames;
    std::vector<int> meshes;
    Children(
        in, true,
        [&](const QString& type, const QString& name) {
            if (type == QLatin1String("Frame")) {
                frames.emplace_back();
                frames.back().name = name;
                // Top-level frames count as depth 1 for the nesting limit.
                ReadFrame(in, state, frames.back(), 1);
            } else if (type == QLatin1String("Mesh")) {
                meshes.push_back(ReadMesh(in, state, name));
            } else if (type == QLatin1String("Material")) {
                // The returned copy is dropped: a top-level material matters only through its
                // name.
                ReadMaterial(in, state, name);
            } else if (type == QLatin1String("AnimTicksPerSecond")) {
                const std::uint32_t ticks = in.UInt();
                // A zero tick rate falls back to the default rather than being stored.
                state.ticksPerSecond = ticks > 0 ? ticks : 4800.0;
                in.SkipBody();
            } else if (type == QLatin1String("AnimationSet")) {
                out.animations.emplace_back();
                ReadAnimationSet(in, name, out.animations.back());
            } else {
                return false; // templates, the header and whatever else
            }
            return true;
        },
        [](const QString&) {});
    for (AnimationData& animation : out.animations)
        animation.ticksPerSecond = state.ticksPerSecond;
    // One frame alone is the root; otherwise a nameless root holds them and
    // the meshes outside any frame.
    if (frames.size() == 1 && meshes.empty()) {
        out.root = std::move(frames.front());
    } else {
        out.root.children = std::move(frames);
        out.root.meshes = std::move(meshes);
    }
}

} // namespace

bool XFileLoader::Load(const QString& path, XFileData& out, QString& error)
{
    // Cleared first so that every failure path returns an empty result.
    out = XFileData{};
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot open the mesh file").arg(name);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // "xof 0303txt 0032": version, format, size of floats.
    if (!bytes.startsWith("xof ") || bytes.mid(8, 4) != "txt ") {
        error = QStringLiteral("%1: not a text .x file").arg(name);
        return false;
    }
    const QByteArray version = bytes.mid(4, 4), floatSize = bytes.mid(12, 4);
    // Passing this check means the file has all 16 header bytes, so the size below cannot go
    // negative.
    if ((version != "0302" && version != "0303") || (floatSize != "0032" && floatSize != "0064")) {
        error = QStringLiteral("%1: an unknown .x version").arg(name);
        return false;
    }
    try {
        // The view points into bytes, which outlives the tokenizer; parsing starts after the
        // 16-byte header.
        XFileTokenizer in(std::string_view(bytes.constData() + 16, static_cast<std::size_t>(bytes.size() - 16)));
        ReadFile(in, out);
    } catch (const XFileTokenizer::Error& e) {
        // Drops whatever was read before the error.
        out = XFileData{};
        error = QStringLiteral("%1: %2").arg(name, e.reason);
        return false;
    }
    return true;
}

} // namespace kit
