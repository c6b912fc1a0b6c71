/*
 * XFileLoader::Load turns a text .x file into XFileData: a frame tree rooted at data.root whose
 * frames point into data.meshes by index, meshes with positions, triangle indices, texture
 * coordinates, normals, materials and bone weights, and animation sets made of per-frame key
 * tracks. Each test writes its input into the fixture's scratch folder with Write, or takes a
 * stored fixture file, passes the path to Load and then checks the filled XFileData or the error
 * text. Load reports failure by returning false and filling the error with the file name, a reason
 * and often the line.
 */
#include "bench/gfx3d/kit/XFileLoader.h"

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

// Each test gets a fresh scratch folder with kTiny already written to tiny.x; path holds that
// file's full name, and the other tests write their own files beside it through Write.
class XFileLoaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // If the scratch folder could not be made, the test stops here rather than writing into a
        // folder that does not exist.
        ASSERT_TRUE(dir.isValid());
        path = Write(QStringLiteral("tiny.x"), kTiny);
    }

    // Writes text to name inside the scratch folder and returns the full path for Load.
    // EXPECT_TRUE is used because gtest's ASSERT macros cannot appear in a function that returns a
    // value. The QFile closes, and so flushes, when it goes out of scope after the return value is
    // taken, so the file is complete before Load opens it; opening WriteOnly truncates, so writing
    // a name again replaces the earlier text.
    QString Write(const QString& name, const QByteArray& text)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return file.fileName();
    }

    // QTemporaryDir removes the folder and everything written into it when the fixture is
    // destroyed.
    QTemporaryDir dir;
    QString path;
};

} // namespace

// Reads kTiny and checks that every part arrives with the values the text gives, keeping the
// file's winding, v direction and order.
TEST_F(XFileLoaderTest, DataArriveAsTheFileWritesThem)
{
    XFileData data;
    QString error;
    ASSERT_TRUE(XFileLoader::Load(path, data, error)) << error.toStdString();
    // The file's one top-level frame is the root.
    const FrameData* root = &data.root;
    EXPECT_EQ(root->name, QStringLiteral("Root"));
    // The sixteen values are read row by row with the translation in the fourth row, so 1, 2, 3 as
    // the thirteenth to fifteenth values give a translation by (1, 2, 3).
    EXPECT_EQ(root->transform, MatrixTranslation(1, 2, 3));
    ASSERT_EQ(root->children.size(), 1u);
    EXPECT_EQ(root->children[0].name, QStringLiteral("Bone"));

    ASSERT_EQ(data.meshes.size(), 1u);
    // Frames hold indices into data.meshes rather than meshes; the mesh written inside Root is the
    // first mesh read, index 0.
    ASSERT_EQ(root->meshes, std::vector<int>{0});
    const MeshData& mesh = data.meshes[0];
    EXPECT_EQ(mesh.positions[1], Vector3(0, 1, 5));
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2})); // clockwise as written
    EXPECT_EQ(mesh.texCoords[0], Vector2(0.25f, 0.75f));            // v as written (0 = top)
    // kTiny has no MeshNormals object, and no normals are made up in their place.
    EXPECT_FALSE(mesh.HasNormals());
    ASSERT_EQ(mesh.materials.size(), 1u);
    EXPECT_EQ(mesh.materials[0].diffuse, Vector4(1, 0, 0, 1));
    EXPECT_EQ(mesh.materials[0].textureFile, QStringLiteral("skin.png"));
    ASSERT_EQ(mesh.bones.size(), 1u);
    EXPECT_EQ(mesh.bones[0].name, QStringLiteral("Bone"));
    // The SkinWeights matrix has -4 as its fifteenth value, which the same row order turns into a
    // translation by (0, 0, -4).
    EXPECT_EQ(mesh.bones[0].offset, MatrixTranslation(0, 0, -4));
    EXPECT_EQ(mesh.bones[0].vertices.size(), 3u);

    ASSERT_EQ(data.animations.size(), 1u);
    const AnimationData& turn = data.animations[0];
    // The duration is the time of the latest key, 4800 ticks here.
    EXPECT_DOUBLE_EQ(turn.duration, 4800.0);
    EXPECT_DOUBLE_EQ(turn.ticksPerSecond, 4800.0); // the file gives none
    ASSERT_EQ(turn.tracks.size(), 1u);
    EXPECT_EQ(turn.tracks[0].frameName, QStringLiteral("Bone"));
    ASSERT_EQ(turn.tracks[0].rotations.size(), 2u);
    // Written w, x, y, z and conjugated (what that means for a frame: SkinnedSceneTest).
    const Quaternion q = turn.tracks[0].rotations[1].value;
    // The last key is written 0.70710678, 0, 0.70710678, 0 as w, x, y, z; conjugation negates x, y
    // and z, so y becomes -0.70710678 while w stays 0.70710678, and the zero parts are compared
    // exactly.
    EXPECT_EQ(q.x, 0.0f);
    EXPECT_FLOAT_EQ(q.y, -0.70710678f);
    EXPECT_EQ(q.z, 0.0f);
    EXPECT_FLOAT_EQ(q.w, 0.70710678f);
}

// Whole matrices as keys, under both type numbers exporters use.
TEST_F(XFileLoaderTest, MatrixKeysAreReadWholeInTheOrderOfFrameMatrices)
{
    // Arm's keys carry type 4 and Hand's type 3, and both must be read as whole matrices; the
    // second Arm key's rows are (0,0,-2,0), (0,2,0,0), (2,0,0,0), (4,5,6,1) in the order written.
    const QByteArray text =
        "xof 0303txt 0032\n"
        "Frame Arm { Frame Hand { } }\n"
        "AnimationSet Wave {\n"
        " Animation {\n"
        "  { Arm }\n"
        "  AnimationKey { 4; 2;\n"
        "   0;16;1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;,\n"
        "   30;16;0,0,-2,0, 0,2,0,0, 2,0,0,0, 4,5,6,1;;;\n"
        "  }\n"
        " }\n"
        " Animation { { Hand } AnimationKey { 3; 1; 60;16;1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1;;; } }\n"
        "}\n";
    XFileData data;
    QString error;
    ASSERT_TRUE(XFileLoader::Load(Write(QStringLiteral("matrix-keys.x"), text), data, error)) << error.toStdString();
    ASSERT_EQ(data.animations.size(), 1u);
    const AnimationData& wave = data.animations[0];
    // Arm's keys end at 30 and Hand's only key is at 60, so the set's duration is the latest key
    // of any track, not of the first.
    EXPECT_DOUBLE_EQ(wave.duration, 60.0);
    ASSERT_EQ(wave.tracks.size(), 2u);
    const AnimationTrack& arm = wave.tracks[0];
    EXPECT_EQ(arm.frameName, QStringLiteral("Arm"));
    // A matrix key goes only into matrices; it is not split into rotation, position or scale keys.
    EXPECT_TRUE(arm.rotations.empty() && arm.positions.empty() && arm.scales.empty());
    ASSERT_EQ(arm.matrices.size(), 2u);
    EXPECT_DOUBLE_EQ(arm.matrices[0].time, 0.0);
    EXPECT_EQ(arm.matrices[0].value, Matrix::Identity());
    EXPECT_DOUBLE_EQ(arm.matrices[1].time, 30.0);
    EXPECT_EQ(arm.matrices[1].value,
              Matrix::FromRows(Vector4(0, 0, -2, 0), Vector4(0, 2, 0, 0), Vector4(2, 0, 0, 0), Vector4(4, 5, 6, 1)));
    const AnimationTrack& hand = wave.tracks[1];
    EXPECT_EQ(hand.frameName, QStringLiteral("Hand"));
    ASSERT_EQ(hand.matrices.size(), 1u);
    EXPECT_DOUBLE_EQ(hand.matrices[0].time, 60.0);
    // Hand's key ends in 7, 8, 9, 1 after an identity block, a pure translation read like a
    // FrameTransformMatrix.
    EXPECT_EQ(hand.matrices[0].value, MatrixTranslation(7, 8, 9));
}

// Comments, a template, a header object, objects without names, unknown
// objects at the top and inside a mesh, a material defined at the top and
// referenced, a quad, and a normal face list that gives vertex 3 a second
// normal in the second face.
const char* const kVariants = R"(xof 0302txt 0064
// Written by hand.
template Vector {
 <3D82AB5E-62DA-11cf-AB39-0020AF71E433>
 FLOAT x;
 FLOAT y;
 FLOAT z;
}
Header { 1; 0; 1; }
# Thirty ticks a second.
AnimTicksPerSecond { 30; }
Material Red {
  1.0;0.0;0.0;1.0;; 5.0; 0.5;0.5;0.5;; 0.0;0.0;0.0;;
  TextureFilename { "maps\\red.png"; }
}
Mesh Quad {
  5; // four corners and a point of the triangle
  0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;, 2;0;0;;
  2;
  4;0,1,2,3;,
  3;3,2,4;;
  MeshNormals {
    2;
    0;0;-1;,
    0;1;0;;
    2;
    4;0,0,0,0;,
    3;1,0,1;;
  }
  VertexDuplicationIndices { 5; 5; 0,1,2,3,4;; }
  MeshTextureCoords { 5; 0;0;, 0;1;, 1;1;, 1;0;, 0.5;0.5;; }
  MeshMaterialList {
    2;
    1;
    1;;
    {Red}
    Material { 0.0;0.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;; }
  }
  SkinWeights {
    "Bone";
    1;
    3;
    0.5;
    1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;;
  }
}
Frame Bone {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 7,8,9,1;; }
}
AnimationSet {
  Animation {
    { Bone }
    AnimationOptions { 1; 0; }
    AnimationKey { 2; 1; 10;3;1.0,2.0,3.0;;; }
  }
}
)";

// Reads kVariants: comments, template, header and unknown objects are passed over, a top-level
// material is used by reference, a quad is split, and a per-face normal list forces one vertex to
// be copied.
TEST_F(XFileLoaderTest, GrammarVariantsReferencesAndVerticesSplitOnlyForNormals)
{
    XFileData data;
    QString error;
    ASSERT_TRUE(XFileLoader::Load(Write(QStringLiteral("variants.x"), kVariants), data, error)) << error.toStdString();
    // A mesh outside any frame: a nameless root holds it and the frame.
    EXPECT_EQ(data.root.name, QString());
    EXPECT_EQ(data.root.meshes, std::vector<int>{0});
    ASSERT_EQ(data.root.children.size(), 1u);
    EXPECT_EQ(data.root.children[0].transform, MatrixTranslation(7, 8, 9));

    ASSERT_EQ(data.meshes.size(), 1u);
    const MeshData& mesh = data.meshes[0];
    EXPECT_EQ(mesh.name, QStringLiteral("Quad"));
    // The file's five vertices, and a copy of vertex 3 for its second normal.
    ASSERT_EQ(mesh.positions.size(), 6u);
    EXPECT_EQ(mesh.positions[5], Vector3(1, 0, 0));
    // The quad fans into 0,1,2 and 0,2,3; the triangle 3,2,4 becomes 5,2,4 because its first
    // corner uses vertex 3's copy.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 2, 3, 5, 2, 4}));
    ASSERT_TRUE(mesh.HasNormals());
    EXPECT_EQ(mesh.normals[3], Vector3(0, 0, -1));
    EXPECT_EQ(mesh.normals[2], Vector3(0, 0, -1));
    EXPECT_EQ(mesh.normals[4], Vector3(0, 1, 0));
    EXPECT_EQ(mesh.normals[5], Vector3(0, 1, 0));
    ASSERT_EQ(mesh.texCoords.size(), 6u);
    // The copy takes vertex 3's texture coordinate (1, 0) along with its position.
    EXPECT_EQ(mesh.texCoords[5], Vector2(1, 0));
    // One entry for two faces: the last one goes on.
    EXPECT_EQ(mesh.attributes, (std::vector<std::uint32_t>{1, 1, 1}));
    ASSERT_EQ(mesh.materials.size(), 2u);
    // Material 0 comes from the reference {Red} to the top-level material, material 1 from the
    // object written inline after it.
    EXPECT_EQ(mesh.materials[0].diffuse, Vector4(1, 0, 0, 1));
    // A .x material writes no ambient colour; ambient comes out equal to the diffuse colour, and
    // the three specular values get an alpha of 1.
    EXPECT_EQ(mesh.materials[0].ambient, Vector4(1, 0, 0, 1));
    EXPECT_EQ(mesh.materials[0].specular, Vector4(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FLOAT_EQ(mesh.materials[0].power, 5.0f);
    // The file writes the backslash doubled inside the string; textureFile holds it once, which is
    // what the C++ escape here spells.
    EXPECT_EQ(mesh.materials[0].textureFile, QStringLiteral("maps\\red.png"));
    EXPECT_EQ(mesh.materials[1].diffuse, Vector4(0, 0, 1, 1));
    // The bone moves both copies of vertex 3.
    ASSERT_EQ(mesh.bones.size(), 1u);
    // SkinWeights names vertex 3 with weight 0.5; once vertex 3 is split, its copy 5 gets the same
    // weight, so the bone lists both.
    EXPECT_EQ(mesh.bones[0].vertices, (std::vector<std::uint32_t>{3, 5}));
    EXPECT_EQ(mesh.bones[0].weights, (std::vector<float>{0.5f, 0.5f}));

    ASSERT_EQ(data.animations.size(), 1u);
    const AnimationData& animation = data.animations[0];
    // The top-level AnimTicksPerSecond of 30 applies to the unnamed set.
    EXPECT_DOUBLE_EQ(animation.ticksPerSecond, 30.0);
    EXPECT_DOUBLE_EQ(animation.duration, 10.0);
    ASSERT_EQ(animation.tracks.size(), 1u);
    EXPECT_EQ(animation.tracks[0].frameName, QStringLiteral("Bone"));
    // Key type 2 with three values gives a position key at tick 10; the AnimationOptions object
    // before it is passed over.
    ASSERT_EQ(animation.tracks[0].positions.size(), 1u);
    EXPECT_EQ(animation.tracks[0].positions[0].value, Vector3(1, 2, 3));
}

// A normal for every corner, as exporters often write them: only the corner
// of vertex 2 in the second face differs from the rest.
TEST_F(XFileLoaderTest, CornersWithEqualNormalsShareTheirVertexWhateverTheNormalNumbers)
{
    // Normal indices 0 to 5 are all distinct, yet corners merge when their normal vectors are
    // equal: in face 1 (0,2,3) vertex 0 gets normal 3 and vertex 3 normal 5, both (0,0,-1), but
    // vertex 2 gets normal 4, (0,1,0), unlike the (0,0,-1) it has in face 0.
    const QByteArray text = "xof 0303txt 0032\n"
                            "Mesh Quad {\n"
                            " 4; 0;0;0;, 0;1;0;, 1;1;0;, 1;0;0;;\n"
                            " 2; 3;0,1,2;, 3;0,2,3;;\n"
                            " MeshNormals {\n"
                            "  6; 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;0;-1;, 0;1;0;, 0;0;-1;;\n"
                            "  2; 3;0,1,2;, 3;3,4,5;;\n"
                            " }\n"
                            "}\n";
    XFileData data;
    QString error;
    ASSERT_TRUE(XFileLoader::Load(Write(QStringLiteral("corners.x"), text), data, error)) << error.toStdString();
    ASSERT_EQ(data.meshes.size(), 1u);
    const MeshData& mesh = data.meshes[0];
    ASSERT_EQ(mesh.positions.size(), 5u);
    EXPECT_EQ(mesh.positions[4], Vector3(1, 1, 0));
    // Only vertex 2's corner in face 1 needs a copy, appended as vertex 4 at (1, 1, 0); vertex 0
    // stays shared, so the second face reads 0,4,3.
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 0, 4, 3}));
    EXPECT_EQ(mesh.normals[2], Vector3(0, 0, -1));
    EXPECT_EQ(mesh.normals[4], Vector3(0, 1, 0));
}

// Numbers as exporters print them; what no float holds is refused.
TEST_F(XFileLoaderTest, NumbersAreReadInEveryFormExportersWrite)
{
    const struct {
        const char* text;
        float value; // the first vertex's x, when it loads
        bool loads;
    } cases[] = {
        {"1.", 1.0f, true},
        {".5", 0.5f, true},
        {"-.25", -0.25f, true},
        {"+2", 2.0f, true},
        {"-0", -0.0f, true},
        {"1.5e+002", 150.0f, true},
        {"1.4013e-045", 1.4013e-45f, true},
        {"1e39", 0, false},
        {"inf", 0, false},
        {"nan", 0, false},
        {"0x10", 0, false},
        {"1.#INF00", 0, false},
    };
    // 1e39 is past the largest float, about 3.4e38, while 1.4013e-045 is tiny but still a float
    // and loads; inf, nan, the hexadecimal form and 1.#INF00 are all refused.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QByteArray text =
            QByteArray("xof 0303txt 0032\nMesh M {\n 3; ") + c.text + ";0;0;, 0;1;0;, 1;0;0;;\n 1; 3;0,1,2;;\n}\n";
        XFileData data;
        QString error;
        // Every case reuses number.x, and each Write replaces the previous case's text.
        const bool loaded = XFileLoader::Load(Write(QStringLiteral("number.x"), text), data, error);
        ASSERT_EQ(loaded, c.loads) << error.toStdString();
        if (c.loads) {
            EXPECT_EQ(data.meshes[0].positions[0].x, c.value);
            // EXPECT_EQ treats -0 and 0 as equal, so the sign bit is compared on its own to show
            // that "-0" keeps its minus.
            EXPECT_EQ(std::signbit(data.meshes[0].positions[0].x), std::signbit(c.value));
        } else {
            EXPECT_EQ(error.toStdString(), "number.x: a number expected (line 3)");
        }
    }
}

// Each case is written to the scratch folder or found among the stored fixtures, and Load must
// refuse it with exactly the given message.
TEST_F(XFileLoaderTest, MissingOrBrokenFilesAreRefusedWithTheirNameAndWhy)
{
    // The head of a mesh, and a whole one-triangle mesh still open, for the cases to go on from.
    const QByteArray head = "xof 0303txt 0032\nMesh M {\n";
    // A mesh with one valid triangle whose closing brace is left out, so cases can append objects
    // and then "}\n"; alone it is the brace.x case.
    const QByteArray triangle = head + "3; 0;0;0;, 0;1;0;, 1;0;0;;\n1;\n3;0,1,2;;\n";
    // A macro expanding to the path of the folder that holds the stored fixture files.
    const QString fixtures = QStringLiteral(KESTROVA_GFX3D_FIXTURES);
    const struct {
        const char* name;
        QByteArray text; // written to NAME in the scratch folder; empty: NAME is a fixture or absent
        const char* error;
    } cases[] = {
        {"absent.x", {}, "absent.x: cannot open the mesh file"},
        {"broken.x", "xof 0303txt 0032\nFrame A {\n  Mesh {\n 3;\n",
         "broken.x: a count of 3 is more than the rest of the file holds (line 4)"},
        // A key breaks off inside its values.
        {"broken-animation-key.x", {}, "broken-animation-key.x: a whole number expected (line 18)"},
        // The material list's only material has a damaged name: an unknown object, skipped.
        {"unknown-object-in-material-list.x",
         {},
         "unknown-object-in-material-list.x: a material list of 1 materials holds 0 (line 38)"},
        {"material-list-without-materials.bin.x", {}, "material-list-without-materials.bin.x: not a text .x file"},
        // The input that crashed the reader we used before, in its material-list handling.
        {"crash-material-list.x", {}, "crash-material-list.x: an object expected (line 7)"},
        {"version.x", "xof 0304txt 0032\n", "version.x: an unknown .x version"},
        {"counts.x", head + "1000000;\n0;0;0;;\n0;;\n}\n",
         "counts.x: a count of 1000000 is more than the rest of the file holds (line 3)"},
        {"index.x", head + "3; 0;0;0;, 0;1;0;, 1;0;0;;\n1;\n3;0,1,3;;\n}\n",
         "index.x: face index 3 is past the 3 vertices (line 5)"},
        {"corners.x", head + "3; 0;0;0;, 0;1;0;, 1;0;0;;\n1;\n2;0,1;;\n}\n",
         "corners.x: a face with 2 corners (line 5)"},
        {"material.x", triangle + "MeshMaterialList { 1; 1; 1;; Material { 1;1;1;1;; 0; 0;0;0;; 0;0;0;; } }\n}\n",
         "material.x: material index 1 is past the 1 materials (line 6)"},
        {"reference.x", triangle + "MeshMaterialList { 1; 1; 0;; { Blue } }\n}\n",
         "reference.x: no material named \"Blue\" (line 6)"},
        {"normals.x", triangle + "MeshNormals { 1; 0;0;1;; 1; 4;0,0,0,0;; }\n}\n",
         "normals.x: normal face 0 has 4 corners, its face 3 (line 6)"},
        {"matrix-key.x",
         "xof 0303txt 0032\nAnimationSet {\n Animation {\n  AnimationKey {\n   4; 1;\n   0;9;1,0,0, 0,1,0, 0,0,1;;;\n  "
         "}\n }\n}\n",
         "matrix-key.x: an animation key of type 4 needs 16 values (line 6)"},
        {"key-type.x", "xof 0303txt 0032\nAnimationSet {\n Animation {\n  AnimationKey {\n   5;\n",
         "key-type.x: unknown animation key type 5 (line 5)"},
        {"brace.x", triangle, "brace.x: an object is not closed (line 6)"},
        {"string.x", triangle + "SkinWeights { \"Bone;\n 1; }\n}\n", "string.x: a string is not closed (line 6)"},
        {"stray.x", "xof 0303txt 0032\n}\n", "stray.x: a \"}\" closes no object (line 2)"},
        // A "#" inside a number is no comment: the line with the broken value is named.
        {"nan.x",
         "xof 0303txt 0032\nFrame F {\n FrameTransformMatrix {\n  1.#QNAN,0,0,0,\n  0,1,0,0,\n  0,0,1,0,\n  "
         "0,0,0,1;;\n }\n}\n",
         "nan.x: a number expected (line 4)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        // A stored fixture of that name is used if one exists; otherwise the scratch path, which
        // for absent.x names no file at all.
        QString path =
            QFile::exists(fixtures + QLatin1Char('/') + name) ? fixtures + QLatin1Char('/') + name : dir.filePath(name);
        // A case with text writes it and loads that copy, whatever the fixture folder holds.
        if (!c.text.isEmpty())
            path = Write(name, c.text);
        XFileData data;
        QString error;
        EXPECT_FALSE(XFileLoader::Load(path, data, error));
        EXPECT_EQ(error.toStdString(), c.error);
        // Even where part of the file was read correctly, as the complete triangle in brace.x, a
        // refused load leaves no meshes behind.
        EXPECT_TRUE(data.meshes.empty());
    }
}
