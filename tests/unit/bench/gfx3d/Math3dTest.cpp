/*
 * Tests the kit's 3D math, which uses row vectors: v × M, so in a product the leftmost matrix acts
 * first, and translation sits in the fourth row. The tests cover left-handed look-at and
 * perspective matrices that map depth to 0..1, and the direction of rotations. They also check
 * that axis-angle and quaternion rotations agree and that slerp interpolates, that the bounding
 * sphere is centred on the mean point, and that decomposition splits scale, rotation and
 * translation or refuses matrices that do not split.
 */
#include "bench/gfx3d/kit/Math3d.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace kit;

namespace
{

constexpr float kPi = 3.14159265358979f;

void ExpectNear(const Vector3& got, const Vector3& want)
{
    // The absolute tolerance of 1e-5 suits the unit-sized values used here.
    EXPECT_NEAR(got.x, want.x, 1e-5f);
    EXPECT_NEAR(got.y, want.y, 1e-5f);
    EXPECT_NEAR(got.z, want.z, 1e-5f);
}

} // namespace

TEST(Math3d, ProductsApplyLeftToRightOnRowVectors)
{
    // Scale, then turn a quarter about Y, then move: (1,0,0) -> (2,0,0) -> (0,0,-2) -> (5,0,-2).
    const Matrix m = MatrixScaling(2, 2, 2) * MatrixRotationY(kPi / 2) * MatrixTranslation(5, 0, 0);
    // Because of the row-vector order, scale, rotation and translation act in that order from left
    // to right.
    ExpectNear(Vec3TransformCoord(Vector3(1, 0, 0), m), Vector3(5, 0, -2));
    // The translation sits in the fourth row.
    EXPECT_FLOAT_EQ(MatrixTranslation(1, 2, 3)(3, 2), 3.0f);
    // TransformNormal leaves out the translation row, so a pure translation leaves a direction
    // unchanged.
    ExpectNear(Vec3TransformNormal(Vector3(1, 0, 0), MatrixTranslation(7, 8, 9)), Vector3(1, 0, 0));
    ExpectNear(Vec3TransformCoord(Vector3(1, 2, 3), m * MatrixInverse(m)), Vector3(1, 2, 3));
    // A matrix with a zero scale has no inverse, and MatrixInverse is expected to return the
    // identity for it.
    EXPECT_EQ(MatrixInverse(MatrixScaling(0, 1, 1)), Matrix::Identity());
}

TEST(Math3d, LeftHandedViewAndProjectionMapDepthToZeroOne)
{
    // The eye is at z = -10, looking at the origin with +y up.
    const Matrix view = MatrixLookAtLH(Vector3(0, 0, -10), Vector3(0, 0, 0), Vector3(0, 1, 0));
    // The camera looks along +z: the origin is 10 in front of it, +x stays right.
    ExpectNear(Vec3TransformCoord(Vector3(0, 0, 0), view), Vector3(0, 0, 10));
    ExpectNear(Vec3TransformCoord(Vector3(1, 0, 0), view), Vector3(1, 0, 10));
    // A 90° vertical field, aspect 2, near plane 1 and far plane 100.
    const Matrix proj = MatrixPerspectiveFovLH(kPi / 2, 2.0f, 1.0f, 100.0f);
    // The near plane maps to depth 0.
    EXPECT_NEAR(Vec3TransformCoord(Vector3(0, 0, 1), proj).z, 0.0f, 1e-6f);
    // The far plane maps to depth 1.
    EXPECT_NEAR(Vec3TransformCoord(Vector3(0, 0, 100), proj).z, 1.0f, 1e-6f);
    // 90° vertical field: y = z reaches the top edge; aspect 2 halves x.
    ExpectNear(Vec3TransformCoord(Vector3(4, 2, 2), proj), Vector3(1, 1, Vec3TransformCoord(Vector3(0, 0, 2), proj).z));
    // Element (2,3) copies view z into w, so the coordinates are divided by depth. At z = 2, tan
    // 45° makes y = 2 the top edge and aspect 2 makes x = 4 the right edge, so (4, 2, 2) maps to
    // (1, 1, ·).
    EXPECT_FLOAT_EQ(proj(2, 3), 1.0f);
}

TEST(Math3d, RotationsTurnClockwiseSeenFromTheAxisAndQuaternionsAgree)
{
    // Seen from +z towards the origin in a left-handed frame, +x turning to +y is clockwise.
    ExpectNear(Vec3TransformCoord(Vector3(1, 0, 0), MatrixRotationZ(kPi / 2)), Vector3(0, 1, 0));
    // An oblique, normalised axis and 0.7 rad, so that every matrix element takes part in the
    // comparison.
    const Vector3 axis = Vec3Normalize(Vector3(0.1f, 1.0f, -0.2f));
    const Matrix byAxis = MatrixRotationAxis(axis, 0.7f);
    const Matrix byQuaternion = MatrixRotationQuaternion(QuaternionRotationAxis(axis, 0.7f));
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(byAxis(r, c), byQuaternion(r, c), 1e-6f);
    // Slerp halfway from the default quaternion (no turn) to a quarter turn about +y should equal
    // an eighth turn about +y.
    const Quaternion half = QuaternionSlerp(Quaternion{}, QuaternionRotationAxis(Vector3(0, 1, 0), kPi / 2), 0.5f);
    ExpectNear(Vec3TransformCoord(Vector3(1, 0, 0), MatrixRotationQuaternion(half)),
               Vec3TransformCoord(Vector3(1, 0, 0), MatrixRotationY(kPi / 4)));
}

TEST(Math3d, BoundingSphereIsCentredOnTheMeanPoint)
{
    const Vector3 points[] = {Vector3(0, 0, 0), Vector3(2, 0, 0), Vector3(1, 3, 0)};
    Vector3 centre;
    float radius = 0;
    // The stride argument lets the points sit in a larger vertex structure; here they are packed.
    // The mean is (1, 1, 0). The farthest point, (1, 3, 0), is 2 away from it, while (0, 0, 0) and
    // (2, 0, 0) are only √2 away.
    ASSERT_TRUE(ComputeBoundingSphere(points, 3, sizeof(Vector3), centre, radius));
    ExpectNear(centre, Vector3(1, 1, 0));
    EXPECT_NEAR(radius, 2.0f, 1e-6f);
    // With no points there is no sphere, and false is returned.
    EXPECT_FALSE(ComputeBoundingSphere(points, 0, sizeof(Vector3), centre, radius));
}

TEST(Math3d, DecomposeSplitsScaleRotationAndTranslationOrRefuses)
{
    const Quaternion oblique = QuaternionRotationAxis(Vector3(2, 3, 6), 1.1f);
    const struct {
        Vector3 scale;
        Quaternion rotation;
        Vector3 translation;
    } splits[] = {
        {Vector3(1, 1, 1), Quaternion{}, Vector3(0, 0, 0)},
        {Vector3(2, 0.5f, 3), oblique, Vector3(4, -5, 6)},
        {Vector3(-1, 2, 2), QuaternionRotationAxis(Vector3(0, 1, 0), kPi / 2), Vector3(1, 2, 3)}, // a mirror
    };
    // Each split is composed as scale, then rotation, then translation, and then decomposed.
    // Rotations are compared as matrices because q and -q describe the same turn.
    for (const auto& split : splits) {
        const Matrix m = MatrixScaling(split.scale.x, split.scale.y, split.scale.z) *
                         MatrixRotationQuaternion(split.rotation) *
                         MatrixTranslation(split.translation.x, split.translation.y, split.translation.z);
        Vector3 scale, translation;
        Quaternion rotation;
        ASSERT_TRUE(MatrixDecompose(m, scale, rotation, translation));
        ExpectNear(scale, split.scale);
        ExpectNear(translation, split.translation);
        const Matrix want = MatrixRotationQuaternion(split.rotation);
        const Matrix got = MatrixRotationQuaternion(rotation);
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                EXPECT_NEAR(got(r, c), want(r, c), 1e-5f);
    }
    // As an exporter prints it (six decimals) at a small scale: the rounding
    // turns the rows apart by more than at scale 1, yet it is no shear.
    Matrix printed =
        MatrixScaling(0.005f, 0.005f, 0.005f) * MatrixRotationQuaternion(oblique) * MatrixTranslation(1, 2, 3);
    // Rounding to six decimals adds an error of up to 5e-7 on entries of about 0.005, a relative
    // error near 1e-4.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            printed(r, c) = std::round(printed(r, c) * 1e6f) / 1e6f;
    {
        Vector3 scale, translation;
        Quaternion rotation;
        ASSERT_TRUE(MatrixDecompose(printed, scale, rotation, translation));
        ExpectNear(scale, Vector3(0.005f, 0.005f, 0.005f));
        const Matrix want = MatrixRotationQuaternion(oblique);
        const Matrix got = MatrixRotationQuaternion(rotation);
        // Only the 3×3 rotation part is compared, with a loose 1e-3 tolerance that allows for that
        // relative rounding error.
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(got(r, c), want(r, c), 1e-3f);
    }
    // These cannot split: a zero scale, a sheared basis, a sheared basis shrunk to 1e-5, and a
    // perspective matrix whose last column is not (0, 0, 0, 1).
    const Matrix refused[] = {
        MatrixScaling(1, 0, 1), // flat
        Matrix::FromRows(Vector4(1, 0.5f, 0, 0), Vector4(0, 1, 0, 0), Vector4(0, 0, 1, 0),
                         Vector4(0, 0, 0, 1)), // shear
        MatrixScaling(1e-5f, 1e-5f, 1e-5f) * Matrix::FromRows(Vector4(1, 0.1f, 0, 0), Vector4(0, 1, 0, 0),
                                                              Vector4(0, 0, 1, 0),
                                                              Vector4(0, 0, 0, 1)), // tiny, sheared
        MatrixPerspectiveFovLH(kPi / 2, 1.0f, 1.0f, 10.0f),                         // projective
    };
    for (const Matrix& m : refused) {
        Vector3 scale, translation;
        Quaternion rotation;
        EXPECT_FALSE(MatrixDecompose(m, scale, rotation, translation));
    }
}
