#include "bench/gfx3d/kit/XFileLoader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace
{

// One frame moved by (1, 2, 3) with a child bone, one textured triangle at
// z = 5 that the bone carries, and a rotation key of a quarter turn about Y.
const char* const kTiny = R"(xof 0303txt 0032

Frame Root {
  FrameTransformMatrix {
    1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,1.0,2.0,3.0,1.0;;
  }
  Frame Bone {
    FrameTransformMatrix {
      1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0;;
    }
  }
  Mesh Tri {
    3;
    0.0;0.0;5.0;,
    0.0;1.0;5.0;,
    1.0;0.0;5.0;;
    1;
    3;0,1,2;;
    MeshTextureCoords {
      3;
      0.25;0.75;,
      0.5;0.0;,
      1.0;1.0;;
    }
    MeshMaterialList {
      1;
      1;
      0;;
      Material {
        1.0;0.0;0.0;1.0;;
        0.0;
        0.0;0.0;0.0;;
        0.0;0.0;0.0;;
        TextureFilename {
          "skin.png";
        }
      }
    }
    XSkinMeshHeader {
      1;
      1;
      1;
    }
    SkinWeights {
      "Bone";
      3;
      0,
      1,
      2;
      1.0,
      1.0,
      1.0;
      1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,0.0,1.0,0.0,0.0,0.0,-4.0,1.0;;
    }
  }
}

AnimationSet Turn {
  Animation {
    { Bone }
    AnimationKey {
      0;
      2;
      0;4;1.0,0.0,0.0,0.0;;,
      4800;4;0.70710678,0.0,0.70710678,0.0;;;
    }
  }
}
)";

class XFileLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("tiny.x"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kTiny);
    }

    const FrameData* Find(const FrameData& frame, const QString& name)
    {
        if (frame.name == name)
            return &frame;
        for (const FrameData& child : frame.children)
            if (const FrameData* found = Find(child, name))
                return found;
        return nullptr;
    }

    QTemporaryDir dir;
    QString path;
};

} // namespace

// What the importer does on its own, pinned so a new assimp that changes it is noticed.
TEST_F(XFileLoaderTest, AssimpAloneMirrorsTheFileAndNegatesRotationW)
{
    Assimp::Importer plain;
    const aiScene* rightHanded = plain.ReadFile(path.toStdString(), aiProcess_Triangulate);
    ASSERT_NE(rightHanded, nullptr);
    ASSERT_EQ(rightHanded->mNumMeshes, 1u);
    EXPECT_FLOAT_EQ(rightHanded->mMeshes[0]->mVertices[0].z, -5.0f);
    // Mirrored, the same index order now winds counter-clockwise: GL's default front.
    EXPECT_EQ(rightHanded->mMeshes[0]->mFaces[0].mIndices[1], 1u);

    Assimp::Importer converted;
    const aiScene* leftHanded =
        converted.ReadFile(path.toStdString(), aiProcess_Triangulate | aiProcess_ConvertToLeftHanded);
    ASSERT_NE(leftHanded, nullptr);
    EXPECT_FLOAT_EQ(leftHanded->mMeshes[0]->mVertices[0].z, 5.0f);
    ASSERT_EQ(leftHanded->mNumAnimations, 1u);
    const aiQuaternion quarter = leftHanded->mAnimations[0]->mChannels[0]->mRotationKeys[1].mValue;
    EXPECT_NEAR(quarter.w, -0.70710678f, 1e-6f);
    EXPECT_NEAR(quarter.y, 0.70710678f, 1e-6f);
}

TEST_F(XFileLoaderTest, DataArriveAsTheFileWritesThem)
{
    XFileData data;
    QString error;
    ASSERT_TRUE(XFileLoader::Load(path, data, error)) << error.toStdString();
    const FrameData* root = Find(data.root, QStringLiteral("Root"));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform, MatrixTranslation(1, 2, 3));
    ASSERT_NE(Find(data.root, QStringLiteral("Bone")), nullptr);

    ASSERT_EQ(data.meshes.size(), 1u);
    ASSERT_EQ(root->meshes, std::vector<int>{0});
    const MeshData& mesh = data.meshes[0];
    EXPECT_EQ(mesh.positions[1], Vector3(0, 1, 5));
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2})); // clockwise as written
    EXPECT_EQ(mesh.texCoords[0], Vector2(0.25f, 0.75f));            // v as written (0 = top)
    EXPECT_FALSE(mesh.HasNormals());
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].diffuse, Vector4(1, 0, 0, 1));
    EXPECT_EQ(mesh.materials[0].textureFile, QStringLiteral("skin.png"));
    ASSERT_EQ(mesh.bones.size(), 1u);
    EXPECT_EQ(mesh.bones[0].name, QStringLiteral("Bone"));
    EXPECT_EQ(mesh.bones[0].offset, MatrixTranslation(0, 0, -4));
    EXPECT_EQ(mesh.bones[0].vertices.size(), 3u);

    ASSERT_EQ(data.animations.size(), 1u);
    const AnimationData& turn = data.animations[0];
    EXPECT_DOUBLE_EQ(turn.duration, 4800.0);
    ASSERT_EQ(turn.tracks.size(), 1u);
    EXPECT_EQ(turn.tracks[0].frameName, QStringLiteral("Bone"));
    ASSERT_EQ(turn.tracks[0].rotations.size(), 2u);
    const Quaternion q = turn.tracks[0].rotations[1].value;
    EXPECT_NEAR(q.w, 0.70710678f, 1e-6f);
    EXPECT_NEAR(q.y, 0.70710678f, 1e-6f);
    // As written, the key is a quarter turn about +y: +x goes to −z.
    const Vector3 turned = Vec3TransformCoord(Vector3(1, 0, 0), MatrixRotationQuaternion(q));
    EXPECT_NEAR(turned.z, -1.0f, 1e-6f);
}

TEST_F(XFileLoaderTest, MissingOrBrokenFilesAreRefusedWithTheirName)
{
    QFile broken(dir.filePath(QStringLiteral("broken.x")));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("xof 0303txt 0032\nFrame A {\n  Mesh {\n 3;\n");
    broken.close();
    // One fixture's animation key breaks off inside its values: the importer
    // gives up halfway through the file (the half-built scene it loses then is
    // its own, suppressed in the sanitizer build; nothing of ours may leak).
    // In the other, the material list's only material has a damaged name, so
    // the list holds none: the importer would read past it and crash. The
    // binary fixture is a material list without materials in binary form,
    // which crashes it the same way.
    const QString fixtures = QStringLiteral(KESTROVA_GFX3D_FIXTURES);
    const struct {
        QString path;
        const char* name;
    } cases[] = {
        {dir.filePath(QStringLiteral("absent.x")), "absent.x"},
        {broken.fileName(), "broken.x"},
        {fixtures + QStringLiteral("/broken-animation-key.x"), "broken-animation-key.x"},
        {fixtures + QStringLiteral("/unknown-object-in-material-list.x"), "unknown-object-in-material-list.x"},
        {fixtures + QStringLiteral("/material-list-without-materials.bin.x"), "material-list-without-materials.bin.x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XFileData data;
        QString error;
        EXPECT_FALSE(XFileLoader::Load(c.path, data, error));
        EXPECT_TRUE(error.startsWith(QLatin1String(c.name))) << error.toStdString();
        EXPECT_TRUE(data.meshes.empty());
    }
}
