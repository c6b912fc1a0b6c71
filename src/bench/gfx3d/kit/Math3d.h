#pragma once

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <cstddef>

// Scene maths in the conventions the scenes are written in: left-handed
// coordinates, row vectors (v' = v × M), matrices stored row by row with the
// translation in the fourth row, clip-space depth 0…1.
//
// A Matrix is 16 floats, m[row][column]. Products read left to right in the
// order the transforms apply: world × view × projection. The kit hands
// matrices to GLSL transposed (Effect::SetMatrix), so shaders write the same
// products as row vectors: `pos * g_mWorldViewProjection`.
//
// Vectors are plain glm vectors: they carry no convention.
namespace kit
{

using Vector2 = glm::vec2;
using Vector3 = glm::vec3;
using Vector4 = glm::vec4;

// A rotation as x, y, z (axis × sin(θ/2)) and w (cos(θ/2)). The matrix it
// makes rotates like MatrixRotationAxis about the same axis and angle.
struct Quaternion {
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct Matrix {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix Identity() { return Matrix{}; }
    static Matrix FromRows(const Vector4& r0, const Vector4& r1, const Vector4& r2, const Vector4& r3);
    float* Data() { return &m[0][0]; }
    const float* Data() const { return &m[0][0]; }
    float& operator()(int row, int column) { return m[row][column]; }
    float operator()(int row, int column) const { return m[row][column]; }
    bool operator==(const Matrix& other) const;
};

// a then b: v × (a × b) = (v × a) × b.
Matrix operator*(const Matrix& a, const Matrix& b);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
// Rotations by an angle in radians; seen from the positive end of the axis
// towards the origin a positive angle turns clockwise (left-handed).
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
Matrix MatrixRotationAxis(const Vector3& axis, float angle);
Matrix MatrixRotationQuaternion(const Quaternion& q);
Matrix MatrixTranspose(const Matrix& m);
// Splits m into MatrixScaling(scale) × MatrixRotationQuaternion(rotation) ×
// MatrixTranslation(translation); a mirror goes into a negative x scale.
// False when m has no such form: a zero scale, a shear or a projective column.
bool MatrixDecompose(const Matrix& m, Vector3& scale, Quaternion& rotation, Vector3& translation);
// The inverse; identity when the matrix is singular (determinant 0).
Matrix MatrixInverse(const Matrix& m);
// View matrix looking from eye to at, left-handed: +z points into the screen.
Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up);
// Perspective projection, vertical field of view in radians; maps the near
// plane to depth 0 and the far plane to depth 1.
Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar);

Quaternion QuaternionRotationAxis(const Vector3& axis, float angle);
Quaternion QuaternionNormalize(const Quaternion& q);
// Spherical interpolation along the shorter arc.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// (x, y, z, 1) × m, divided by the resulting w.
Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m);
// (x, y, z, 0) × m: directions, no translation.
Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m);
Vector4 Vec4Transform(const Vector4& v, const Matrix& m);
Vector3 Vec3Normalize(const Vector3& v);

// The bounding sphere of points given with a byte stride: centre = mean of the
// points, radius = largest distance from it. False for no points.
bool ComputeBoundingSphere(const Vector3* first, std::size_t count, std::size_t stride, Vector3& centre, float& radius);

} // namespace kit
