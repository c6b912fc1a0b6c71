/*
 * Tests the skinned-mesh pieces. BlendedMesh groups faces into bone combinations no wider than the
 * mesh's influence count and skins a group on the processor. CAllocateHierarchy builds frames and
 * mesh containers from X-file data, links bones to frames, finds frames by name and combines
 * matrices down the tree. AnimationController writes track keys into bound frame matrices. The
 * tests follow the order load, link bone pointers, advance time and update frame matrices before
 * they read combined matrices. Test3dWindow::ScoreResult turns an fps sum into a score and a
 * detail text.
 */
#include "bench/gfx3d/AnimationController.h"
#include "bench/gfx3d/BlendedMesh.h"
#include "bench/gfx3d/CAllocateHierarchy.h"
#include "bench/gfx3d/Test3dWindow.h"
#include "bench/gfx3d/kit/XFileLoader.h"

#include <gtest/gtest.h>

#include <set>

using namespace kit;

namespace
{

// Four faces over five bones: face 0 moves with bone 0, face 1 with 0 and 1,
// face 2 with 1, 2 and 3 (the most: influence count 3), face 3 with bone 4.
MeshData FixtureMesh()
{
    MeshData m;
    // Twelve vertices with x = i and y = i mod 3, so that each vertex's skinned offset can be
    // traced from its index.
    for (int i = 0; i < 12; ++i)
        m.positions.emplace_back(static_cast<float>(i), static_cast<float>(i % 3), 0.0f);
    // Four triangles; face f uses vertices 3f, 3f+1 and 3f+2.
    m.indices = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    m.attributes = {0, 0, 0, 0};
    m.materials.resize(1);
    const auto bone = [&](const char* name, std::vector<std::uint32_t> vertices) {
        BoneData b;
        b.name = QString::fromLatin1(name);
        b.vertices = vertices;
        // Every influence has weight 1, so a vertex's weights normalise to equal shares unless a
        // test changes them.
        b.weights.assign(vertices.size(), 1.0f);
        m.bones.push_back(b);
    };
    bone("B0", {0, 1, 2, 3, 4});
    bone("B1", {5, 6, 7});
    bone("B2", {8});
    // B3 shares vertex 6 with B1, which gives face 2 its three bones B1, B2 and B3.
    bone("B3", {6});
    bone("B4", {9, 10, 11});
    return m;
}

} // namespace

TEST(BlendedMesh, GroupsKeepWithinTheInfluenceCountAndTheFirstSoftwareGroupFollowsCapacity)
{
    const BlendedMesh blended = BlendedMesh::Build(FixtureMesh());
    // The influence count is the largest number of bones on one face: face 2 has three.
    EXPECT_EQ(blended.influenceCount, 3u);
    // {0, 1} for faces 0-1, {1, 3, 2} for face 2, {4} for face 3.
    ASSERT_EQ(blended.groups.size(), 3u);
    EXPECT_EQ(blended.groups[0].UsedBones(), 2u);
    EXPECT_EQ(blended.groups[1].UsedBones(), 3u);
    EXPECT_EQ(blended.groups[2].UsedBones(), 1u);
    for (const BoneCombination& g : blended.groups) {
        // Every group's boneIds has influence-count entries, while UsedBones counts those in use.
        EXPECT_EQ(g.boneIds.size(), 3u);
        // The blend count is one less than the bones in use.
        EXPECT_EQ(g.NumBlend() + 1, g.UsedBones());
    }
    // Every vertex of a group weighs 1 in total over the group's slots.
    for (std::size_t v = 0; v < blended.geometry.positions.size(); ++v) {
        float sum = 0;
        for (std::uint32_t s = 0; s < 3; ++s)
            sum += blended.slotWeights[v * 3 + s];
        EXPECT_FLOAT_EQ(sum, 1.0f);
    }
    struct Case {
        std::uint32_t capacity;
        std::uint32_t firstSoftware;
    } cases[] = {{1, 0}, {2, 1}, {4, 3}};
    for (const Case& c : cases)
        EXPECT_EQ(blended.FirstSoftwareGroup(c.capacity), c.firstSoftware) << "capacity " << c.capacity;
}

TEST(BlendedMesh, ProcessorSkinningMatchesTheBlendRule)
{
    MeshData m = FixtureMesh();
    m.bones[3].weights = {0.25f}; // vertex 6: bone 1 weighs 1, bone 3 0.25 -> 0.8 and 0.2 normalised
    const BlendedMesh blended = BlendedMesh::Build(m);
    const BoneCombination& g = blended.groups[1];
    // Slot order follows first appearance in face 2: vertex 6 brings bones 1 and 3, then vertex 8
    // brings bone 2.
    ASSERT_EQ(g.boneIds, (std::vector<std::uint32_t>{1, 3, 2}));
    Matrix slotMatrices[3];
    for (std::uint32_t s = 0; s < 3; ++s)
        slotMatrices[s] = MatrixTranslation(static_cast<float>(g.boneIds[s]) * 10.0f, 0, 0);
    std::vector<Vector3> positions;
    std::vector<Vector3> normals;
    // Only the group's own vertices are output, here the three of face 2.
    blended.SkinGroup(1, slotMatrices, positions, normals);
    ASSERT_EQ(positions.size(), 3u);
    // Vertex 6 (first of face 2) at x = 6 moves by 0.8 × 10 + 0.2 × 30; vertex 8 by 20 (bone 2 alone).
    EXPECT_NEAR(positions[0].x, 20.0f, 1e-5f);
    // Vertex 8: 8 + 20 = 28.
    EXPECT_NEAR(positions[2].x, 28.0f, 1e-5f);
}

TEST(SkinnedHierarchy, ContainersGetNormalsAndAGreyMaterialWhenMissing)
{
    MeshData m = FixtureMesh();
    m.materials.clear();
    m.bones.clear();
    QString error;
    // With no bones and no materials, the container must still get one material and normals worked
    // out from the geometry.
    auto c = CAllocateHierarchy(4).CreateMeshContainer(QStringLiteral("M"), m, error);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->materials.size(), 1u);
    // The default material is grey at 0.5 with an alpha of 0.
    EXPECT_EQ(c->materials[0].diffuse, Vector4(0.5f, 0.5f, 0.5f, 0.0f));
    ASSERT_TRUE(c->mesh.HasNormals());
    EXPECT_EQ(c->subsets.size(), 1u);
    // A mesh with no geometry gives no container.
    EXPECT_FALSE(CAllocateHierarchy(4).CreateMeshContainer(QStringLiteral("Empty"), MeshData{}, error));
}

TEST(SkinnedHierarchy, ABoneWithoutAFrameFailsTheLoad)
{
    XFileData file;
    file.root.name = QStringLiteral("Root");
    for (const char* name : {"B0", "B1", "B2", "B3"}) {
        FrameData child;
        child.name = QString::fromLatin1(name);
        file.root.children.push_back(child);
    }
    // The root frame carries mesh 0.
    file.root.meshes = {0};
    file.meshes.push_back(FixtureMesh()); // also names B4
    std::unique_ptr<SkinnedFrame> root;
    QString error;
    // Loading succeeds although the mesh names bone B4; the missing frame is found only when bone
    // pointers are linked.
    ASSERT_TRUE(CAllocateHierarchy(4).LoadHierarchy(file, root, nullptr, error)) << error.toStdString();
    EXPECT_FALSE(CAllocateHierarchy::SetupBoneMatrixPointers(root.get(), error));
    // The first unmatched bone is named in the error.
    EXPECT_EQ(error, QStringLiteral("bone \"B4\" has no frame"));

    FrameData b4;
    b4.name = QStringLiteral("B4");
    // With a B4 frame added, the hierarchy is reloaded from scratch.
    file.root.children.push_back(b4);
    ASSERT_TRUE(CAllocateHierarchy(4).LoadHierarchy(file, root, nullptr, error));
    ASSERT_TRUE(CAllocateHierarchy::SetupBoneMatrixPointers(root.get(), error));
    // Each bone pointer is the address of its frame's combined matrix, so the frames must stay
    // alive and in place while the container uses those pointers.
    EXPECT_EQ(root->pMeshContainer->boneMatrixPtrs[4],
              &CAllocateHierarchy::FindFrame(root.get(), QStringLiteral("B4"))->CombinedTransformationMatrix);
}

TEST(SkinnedHierarchy, ThePoseAfterOneSecondDoesNotDependOnTheFrameRate)
{
    // An arm: the upper bone turns about z, a second bone below it moves along.
    XFileData file;
    file.root.name = QStringLiteral("Root");
    FrameData upper;
    upper.name = QStringLiteral("Upper");
    upper.transform = MatrixTranslation(0, 1, 0);
    FrameData lower;
    lower.name = QStringLiteral("Lower");
    lower.transform = MatrixTranslation(0, 1, 0);
    upper.children.push_back(lower);
    file.root.children.push_back(upper);
    AnimationData walk;
    // At 4800 ticks per second, the 9600-tick duration is 2 s.
    walk.ticksPerSecond = 4800;
    walk.duration = 9600;
    AnimationTrack track;
    track.frameName = QStringLiteral("Upper");
    track.rotations = {{0, Quaternion{}},
                       {4800, QuaternionRotationAxis(Vector3(0, 0, 1), 1.0f)},
                       {9600, QuaternionRotationAxis(Vector3(0, 0, 1), 0.3f)}};
    // The position goes from y = 1 to y = 3 over the whole 2 s.
    track.positions = {{0, Vector3(0, 1, 0)}, {9600, Vector3(0, 3, 0)}};
    walk.tracks.push_back(track);
    file.animations.push_back(walk);

    std::vector<Matrix> poses;
    // Each rate gets a fresh hierarchy and controller, so the three poses come from separate runs.
    for (int fps : {10, 60, 1000}) {
        std::unique_ptr<SkinnedFrame> root;
        AnimationController controller;
        QString error;
        ASSERT_TRUE(CAllocateHierarchy(4).LoadHierarchy(file, root, &controller, error));
        // The integer step counts are 13, 78 and 1300, each adding up to 1.3 s.
        for (int i = 0; i < fps * 13 / 10; ++i) // 1.3 s in frames of 1/fps s
            controller.AdvanceTime(1.0f / static_cast<float>(fps));
        // Combined matrices are rebuilt from the animated local ones; without this step they would
        // still hold the loaded pose.
        CAllocateHierarchy::UpdateFrameMatrices(root.get(), Matrix::Identity());
        poses.push_back(
            CAllocateHierarchy::FindFrame(root.get(), QStringLiteral("Lower"))->CombinedTransformationMatrix);
    }
    // At 1.3 s: 0.3 of the way from 1.0 rad to 0.3 rad, lifted to y = 1 + 2 × 0.65.
    const Matrix expected =
        MatrixTranslation(0, 1, 0) *
        MatrixRotationQuaternion(QuaternionSlerp(QuaternionRotationAxis(Vector3(0, 0, 1), 1.0f),
                                                 QuaternionRotationAxis(Vector3(0, 0, 1), 0.3f), 0.3f)) *
        MatrixTranslation(0, 2.3f, 0);
    // Each pose is Lower's local translation, then Upper's slerped turn, then Upper's translation.
    // 1.3 s is 6240 ticks, 0.3 of the way between the keys at 4800 and 9600, and 0.65 of the
    // position span, giving y = 1 + 1.3 = 2.3. The 1e-4 tolerance allows for rounding over as many
    // as 1300 steps.
    for (const Matrix& pose : poses)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(pose(r, c), expected(r, c), 1e-4f);
}

namespace
{

void ExpectMatrixNear(const Matrix& got, const Matrix& want, float tolerance)
{
    // Reports the first differing row and column for each mismatch.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(got(r, c), want(r, c), tolerance) << "row " << r << ", column " << c;
}

// Builds a Matrix from a row-major array, so the fixture's matrices read as written.
Matrix Rows(const float (&m)[4][4])
{
    return Matrix::FromRows(Vector4(m[0][0], m[0][1], m[0][2], m[0][3]), Vector4(m[1][0], m[1][1], m[1][2], m[1][3]),
                            Vector4(m[2][0], m[2][1], m[2][2], m[2][3]), Vector4(m[3][0], m[3][1], m[3][2], m[3][3]));
}

} // namespace

// The frames' matrices, worked out by hand in the fixture, and the bind-pose
// set that exporters write beside them: one step of the set at time 0 leaves
// every frame, and so every bone, where its own matrix puts it.
TEST(SkinnedHierarchy, ABindPoseSetPutsEveryBoneWhereItsFrameMatrixDoes)
{
    XFileData file;
    QString error;
    // The fixture file is found through a folder macro set for the tests.
    ASSERT_TRUE(XFileLoader::Load(QStringLiteral(KESTROVA_GFX3D_FIXTURES "/bind-pose-keys.x"), file, error))
        << error.toStdString();
    const Matrix root = MatrixTranslation(0, 1, 0);
    // Turn's rows send x to (0, 0, -1) and z to (1, 0, 0), a quarter turn about +y, and it moves
    // by (1, 2, 3).
    const Matrix turn = Rows({{0, 0, -1, 0}, {0, 1, 0, 0}, {1, 0, 0, 0}, {1, 2, 3, 1}});
    // Each row has length 1: for example 4² + 48² + 9² = 2401 = 49².
    const Matrix lean = Rows({{4 / 49.f, 48 / 49.f, -9 / 49.f, 0},
                              {-36 / 49.f, 9 / 49.f, 32 / 49.f, 0},
                              {33 / 49.f, 4 / 49.f, 36 / 49.f, 0},
                              {0, 0, 2, 1}});

    std::unique_ptr<SkinnedFrame> hierarchy;
    AnimationController controller;
    ASSERT_TRUE(CAllocateHierarchy(4).LoadHierarchy(file, hierarchy, &controller, error)) << error.toStdString();
    ASSERT_TRUE(CAllocateHierarchy::SetupBoneMatrixPointers(hierarchy.get(), error)) << error.toStdString();
    // All three tracks in the file found their frames.
    ASSERT_EQ(controller.BoundTracks(), 3u);
    // A zero step applies the keys at time 0.
    controller.AdvanceTime(0.0);
    CAllocateHierarchy::UpdateFrameMatrices(hierarchy.get(), Matrix::Identity());

    SkinnedFrame* turnFrame = CAllocateHierarchy::FindFrame(hierarchy.get(), QStringLiteral("Turn"));
    SkinnedFrame* leanFrame = CAllocateHierarchy::FindFrame(hierarchy.get(), QStringLiteral("Lean"));
    ASSERT_TRUE(turnFrame && leanFrame);
    {
        SCOPED_TRACE("Turn");
        ExpectMatrixNear(turnFrame->TransformationMatrix, turn, 1e-6f);
    }
    {
        SCOPED_TRACE("Lean");
        ExpectMatrixNear(leanFrame->TransformationMatrix, lean, 1e-6f);
    }
    const TD3DXMeshContainerDerived* mesh = hierarchy->pMeshContainer.get();
    ASSERT_NE(mesh, nullptr);
    // The mesh is skinned by two bones, Turn and Lean.
    ASSERT_EQ(mesh->boneMatrixPtrs.size(), 2u);
    {
        SCOPED_TRACE("bone Turn");
        // In the row-vector order, a bone's combined matrix is its local matrix followed by its
        // parents'.
        ExpectMatrixNear(*mesh->boneMatrixPtrs[0], turn * root, 1e-6f);
    }
    {
        SCOPED_TRACE("bone Lean");
        // Three float products stack their rounding, so the tolerance is looser than for Turn.
        ExpectMatrixNear(*mesh->boneMatrixPtrs[1], lean * turn * root, 1e-5f);
    }

    // Half way from no turn to the quarter turn about +y: an eighth, x going to (c, 0, -c).
    ASSERT_EQ(file.animations.size(), 2u);
    // Binding the second animation maps each track to its frame's local matrix; names with no
    // frame get nullptr.
    controller.Bind(file.animations[1], [&](const QString& name) -> Matrix* {
        SkinnedFrame* frame = CAllocateHierarchy::FindFrame(hierarchy.get(), name);
        return frame ? &frame->TransformationMatrix : nullptr;
    });
    // Half a second is halfway between that animation's keys.
    controller.AdvanceTime(0.5);
    const float c = 0.70710678f;
    // The translation stays at (1, 2, 3) while the rotation is an eighth turn with c = cos 45°.
    ExpectMatrixNear(turnFrame->TransformationMatrix, Rows({{c, 0, -c, 0}, {0, 1, 0, 0}, {c, 0, c, 0}, {1, 2, 3, 1}}),
                     1e-6f);
}

// Matrix keys: each key's matrix at its time; between two keys the parts of
// both (scale, rotation, translation) interpolated; a key that does not split
// into parts holds until the next. Other keys of the track give way to them.
TEST(AnimationController, MatrixKeysPoseTheirFrameWhole)
{
    const float c = 0.70710678f;
    // Turned splits into scale 3, a quarter turn about +y and the translation (2, 4, 6).
    const Matrix turned = Rows({{0, 0, -3, 0}, {0, 3, 0, 0}, {3, 0, 0, 0}, {2, 4, 6, 1}}); // scale 3, 90° about +y
    // Sheared does not split into scale, rotation and translation.
    const Matrix sheared = Rows({{1, 1, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}});
    AnimationData wave;
    wave.ticksPerSecond = 4800;
    wave.duration = 19200;
    AnimationTrack track;
    track.frameName = QStringLiteral("Arm");
    // Keys at 0, 1, 2, 3 and 4 s.
    track.matrices = {{0, Matrix::Identity()}, {4800, turned}, {9600, sheared}, {14400, turned}, {19200, turned}};
    track.rotations = {{0, QuaternionRotationAxis(Vector3(1, 0, 0), 1.0f)}};
    // These rotation and position keys must lose to the matrix keys of the same track.
    track.positions = {{0, Vector3(5, 5, 5)}};
    wave.tracks.push_back(track);

    // The arm starts somewhere else, so each check shows what the controller wrote.
    Matrix arm = MatrixTranslation(9, 9, 9);
    AnimationController controller;
    controller.Bind(wave, [&](const QString& name) { return name == QLatin1String("Arm") ? &arm : nullptr; });
    const struct {
        double seconds;
        Matrix pose;
    } cases[] = {
        {0.0, Matrix::Identity()},
        // Scale 2, 45° about +y, moved half way.
        {0.5, Rows({{2 * c, 0, -2 * c, 0}, {0, 2, 0, 0}, {2 * c, 0, 2 * c, 0}, {1, 2, 3, 1}})},
        {1.0, turned},
        {1.5, turned},
        {2.0, sheared},
        {2.5, sheared},
        {3.0, turned},
        {3.5, turned},
    };
    // AdvanceTime takes a step, not an absolute time, so the running time is tracked to compute
    // each step.
    double time = 0.0;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.seconds);
        // At 1.5 s the turned key holds because the next key, sheared, does not split; at 3.5 s
        // two turned keys interpolate to turned.
        controller.AdvanceTime(k.seconds - time);
        time = k.seconds;
        ExpectMatrixNear(arm, k.pose, 1e-6f);
    }
}

TEST(Test3dScore, SlotsScoreAgainstTheirReferenceAndTheDetailShowsTheMeasuredRate)
{
    struct Case {
        double sum;
        int slot;
        std::int32_t score;
        const char* detail;
    } cases[] = {{9430, 18, 5000, "943 fps"},
                 {4729, 18, 2502, "472 fps"},
                 {5000, 18, 2651, "500 fps"},
                 {7240, 19, 5000, "724 fps"},
                 {2180, 20, 5000, "218 fps"}};
    for (const Case& c : cases) {
        // The detail is the sum over 10 samples, truncated: 4729 gives 472 fps. The score scales
        // that truncated rate against the slot's reference rate, the one that scores 5000: 472 ×
        // 5000 / 943 ≈ 2502.7, kept as 2502.
        const Test3dWindow::Result r = Test3dWindow::ScoreResult(c.sum, 10, c.slot, false);
        EXPECT_EQ(r.score, c.score) << c.detail;
        EXPECT_EQ(r.detail, QString::fromLatin1(c.detail));
    }
    // Nothing measured (or a partial sum below 10): 0 fps and a small random score.
    for (double sum : {0.0, 9.0}) {
        // A sum of 9 over 10 samples truncates to 0 fps.
        const Test3dWindow::Result none = Test3dWindow::ScoreResult(sum, 10, 18, false);
        EXPECT_EQ(none.detail, QStringLiteral("0 fps"));
        EXPECT_GE(none.score, 1);
        EXPECT_LE(none.score, 4);
    }
    // With the optimiser flag 500 fps scores as 535 or 540; the detail keeps 500.
    std::set<std::int32_t> seen;
    for (int i = 0; i < 40; ++i) {
        // Against the 943 fps reference, 535 × 5000 / 943 ≈ 2836.7 and 540 × 5000 / 943 ≈ 2863.2.
        // This gives the two scores below, and the 40 runs collect whichever of them appear.
        const Test3dWindow::Result r = Test3dWindow::ScoreResult(5000, 10, 18, true);
        EXPECT_EQ(r.detail, QStringLiteral("500 fps"));
        seen.insert(r.score);
    }
    for (std::int32_t score : seen)
        EXPECT_TRUE(score == 2836 || score == 2863) << score;
}
