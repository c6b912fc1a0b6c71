#include "bench/gfx3d/kit/XFileLoader.h"

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QFile>
#include <QFileInfo>

#include <map>
#include <vector>

namespace kit
{

namespace
{

// assimp keeps matrices for column vectors: ours are their transpose.
Matrix FromAssimp(const aiMatrix4x4& a)
{
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = a[c][r];
    return m;
}

QString Name(const aiString& s)
{
    return QString::fromUtf8(s.C_Str());
}

MaterialData ReadMaterial(const aiMaterial& material)
{
    MaterialData data;
    aiColor4D colour;
    if (material.Get(AI_MATKEY_COLOR_DIFFUSE, colour) == AI_SUCCESS)
        data.diffuse = Vector4(colour.r, colour.g, colour.b, colour.a);
    // ".x" materials carry no ambient colour: the diffuse one stands in, so
    // the scene's ambient light shows the shape on the unlit side.
    data.ambient = data.diffuse;
    if (material.Get(AI_MATKEY_COLOR_AMBIENT, colour) == AI_SUCCESS && (colour.r > 0 || colour.g > 0 || colour.b > 0))
        data.ambient = Vector4(colour.r, colour.g, colour.b, colour.a);
    if (material.Get(AI_MATKEY_COLOR_SPECULAR, colour) == AI_SUCCESS)
        data.specular = Vector4(colour.r, colour.g, colour.b, colour.a);
    if (material.Get(AI_MATKEY_COLOR_EMISSIVE, colour) == AI_SUCCESS)
        data.emissive = Vector4(colour.r, colour.g, colour.b, colour.a);
    float power = 0.0f;
    if (material.Get(AI_MATKEY_SHININESS, power) == AI_SUCCESS)
        data.power = power;
    aiString texture;
    if (material.GetTexture(aiTextureType_DIFFUSE, 0, &texture) == AI_SUCCESS)
        data.textureFile = Name(texture);
    return data;
}

// Appends one assimp mesh (one material's part of a file mesh) to ours.
struct PartState {
    std::map<unsigned, std::uint32_t> materials; // assimp material -> ours
    bool missingNormals = false;
    bool anyTexCoords = false;
};

void Append(const aiScene& scene, const aiMesh& part, MeshData& mesh, PartState& state)
{
    const auto base = static_cast<std::uint32_t>(mesh.positions.size());
    auto& materials = state.materials;
    bool& missingNormals = state.missingNormals;
    bool& anyTexCoords = state.anyTexCoords;
    auto found = materials.find(part.mMaterialIndex);
    if (found == materials.end()) {
        const auto index = static_cast<std::uint32_t>(mesh.materials.size());
        mesh.materials.push_back(part.mMaterialIndex < scene.mNumMaterials
                                     ? ReadMaterial(*scene.mMaterials[part.mMaterialIndex])
                                     : MaterialData{});
        found = materials.emplace(part.mMaterialIndex, index).first;
    }
    for (unsigned v = 0; v < part.mNumVertices; ++v) {
        const aiVector3D& p = part.mVertices[v];
        mesh.positions.emplace_back(p.x, p.y, p.z);
        // Kept aligned with the positions; a mesh with any part lacking them loses them at the end.
        mesh.normals.push_back(part.HasNormals() ? Vector3(part.mNormals[v].x, part.mNormals[v].y, part.mNormals[v].z)
                                                 : Vector3(0.0f));
        mesh.texCoords.push_back(part.HasTextureCoords(0)
                                     ? Vector2(part.mTextureCoords[0][v].x, part.mTextureCoords[0][v].y)
                                     : Vector2(0.0f));
    }
    if (!part.HasNormals())
        missingNormals = true;
    if (part.HasTextureCoords(0))
        anyTexCoords = true;
    for (unsigned f = 0; f < part.mNumFaces; ++f) {
        const aiFace& face = part.mFaces[f];
        if (face.mNumIndices != 3)
            continue;
        for (int i = 0; i < 3; ++i)
            mesh.indices.push_back(base + face.mIndices[i]);
        mesh.attributes.push_back(found->second);
    }
    for (unsigned b = 0; b < part.mNumBones; ++b) {
        const aiBone& bone = *part.mBones[b];
        BoneData* target = nullptr;
        for (BoneData& existing : mesh.bones)
            if (existing.name == Name(bone.mName))
                target = &existing;
        if (!target) {
            mesh.bones.push_back({Name(bone.mName), FromAssimp(bone.mOffsetMatrix), {}, {}});
            target = &mesh.bones.back();
        }
        for (unsigned w = 0; w < bone.mNumWeights; ++w) {
            target->vertices.push_back(base + bone.mWeights[w].mVertexId);
            target->weights.push_back(bone.mWeights[w].mWeight);
        }
    }
}

void ReadFrame(const aiScene& scene, const aiNode& node, FrameData& frame, std::vector<MeshData>& meshes)
{
    frame.name = Name(node.mName);
    frame.transform = FromAssimp(node.mTransformation);
    // Parts split from one file mesh sit side by side under its name.
    PartState state;
    const auto finish = [&] {
        if (frame.meshes.empty())
            return;
        MeshData& mesh = meshes[static_cast<std::size_t>(frame.meshes.back())];
        if (state.missingNormals)
            mesh.normals.clear();
        if (!state.anyTexCoords)
            mesh.texCoords.clear();
    };
    for (unsigned i = 0; i < node.mNumMeshes; ++i) {
        const aiMesh& part = *scene.mMeshes[node.mMeshes[i]];
        const bool continues = i > 0 && scene.mMeshes[node.mMeshes[i - 1]]->mName == part.mName;
        if (!continues) {
            finish();
            state = PartState{};
            meshes.emplace_back();
            meshes.back().name = Name(part.mName);
            frame.meshes.push_back(static_cast<int>(meshes.size()) - 1);
        }
        Append(scene, part, meshes.back(), state);
    }
    finish();
    frame.children.resize(node.mNumChildren);
    for (unsigned c = 0; c < node.mNumChildren; ++c)
        ReadFrame(scene, *node.mChildren[c], frame.children[c], meshes);
}

// assimp 5.2 reads past the end of a mesh's materials when its material list
// gives face indices but holds no material (nor a reference to one) and
// crashes; such a text file is refused before it gets there. Walks the
// braces of the text form, skipping strings and comments.
bool EveryMaterialListHasAMaterial(const QByteArray& bytes)
{
    struct Object {
        QByteArray name;
        int materials = 0;
    };
    std::vector<Object> open;
    QByteArray word;
    QByteArray name;
    const auto endWord = [&] {
        if (name.isEmpty())
            name = word;
        word.clear();
    };
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = bytes[i];
        if (c == '"') {
            endWord();
            while (++i < bytes.size() && bytes[i] != '"') {
            }
        } else if (c == '#' || (c == '/' && i + 1 < bytes.size() && bytes[i + 1] == '/')) {
            endWord();
            while (i < bytes.size() && bytes[i] != '\n')
                ++i;
        } else if (c == '{') {
            endWord();
            // A nameless object is a reference to one defined elsewhere.
            if (!open.empty() && open.back().name == "MeshMaterialList" && (name.isEmpty() || name == "Material"))
                ++open.back().materials;
            open.push_back({name, 0});
            name.clear();
        } else if (c == '}') {
            endWord();
            if (!open.empty()) {
                if (open.back().name == "MeshMaterialList" && open.back().materials == 0)
                    return false;
                open.pop_back();
            }
            name.clear();
        } else if (c == ';' || c == ',') {
            endWord();
            name.clear();
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            endWord();
        } else {
            word += c;
        }
    }
    return true;
}

} // namespace

bool XFileLoader::Load(const QString& path, XFileData& out, QString& error)
{
    out = XFileData{};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot open the mesh file").arg(QFileInfo(path).fileName());
        return false;
    }
    const QByteArray bytes = file.readAll();
    // Only the text form reaches assimp, checked: a binary (or compressed)
    // material list without materials crashes it just the same.
    if (!bytes.startsWith("xof ") || bytes.mid(8, 4) != "txt ") {
        error = QStringLiteral("%1: not a text .x file").arg(QFileInfo(path).fileName());
        return false;
    }
    if (!EveryMaterialListHasAMaterial(bytes)) {
        error = QStringLiteral("%1: a material list without materials").arg(QFileInfo(path).fileName());
        return false;
    }
    Assimp::Importer importer;
    // The importer turns the file's left-handed data right-handed; converting
    // back gives the data exactly as written.
    const aiScene* scene = importer.ReadFileFromMemory(bytes.constData(), static_cast<std::size_t>(bytes.size()),
                                                       aiProcess_ConvertToLeftHanded | aiProcess_Triangulate, "x");
    if (!scene || !scene->mRootNode || (scene->mFlags & AI_SCENE_FLAGS_INCOMPLETE)) {
        error = QStringLiteral("%1: %2").arg(QFileInfo(path).fileName(), QString::fromUtf8(importer.GetErrorString()));
        return false;
    }
    ReadFrame(*scene, *scene->mRootNode, out.root, out.meshes);

    for (unsigned a = 0; a < scene->mNumAnimations; ++a) {
        const aiAnimation& source = *scene->mAnimations[a];
        AnimationData animation;
        animation.name = Name(source.mName);
        animation.ticksPerSecond = source.mTicksPerSecond > 0.0 ? source.mTicksPerSecond : 4800.0;
        animation.duration = source.mDuration;
        for (unsigned c = 0; c < source.mNumChannels; ++c) {
            const aiNodeAnim& channel = *source.mChannels[c];
            AnimationTrack track;
            track.frameName = Name(channel.mNodeName);
            for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) {
                const aiVectorKey& key = channel.mPositionKeys[k];
                track.positions.push_back({key.mTime, Vector3(key.mValue.x, key.mValue.y, key.mValue.z)});
            }
            for (unsigned k = 0; k < channel.mNumRotationKeys; ++k) {
                const aiQuatKey& key = channel.mRotationKeys[k];
                // Handed back with w negated: undo it to get the key as written.
                track.rotations.push_back(
                    {key.mTime, Quaternion{key.mValue.x, key.mValue.y, key.mValue.z, -key.mValue.w}});
            }
            for (unsigned k = 0; k < channel.mNumScalingKeys; ++k) {
                const aiVectorKey& key = channel.mScalingKeys[k];
                track.scales.push_back({key.mTime, Vector3(key.mValue.x, key.mValue.y, key.mValue.z)});
            }
            animation.tracks.push_back(std::move(track));
        }
        out.animations.push_back(std::move(animation));
    }
    return true;
}

} // namespace kit
