#include "bench/gfx3d/kit/Math3d.h"

#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kit
{

namespace
{

// A glm matrix (column vectors, column-major) holds exactly the bytes of the
// same transform written for row vectors: M_rows = G_columns transposed.
glm::mat4 ToGlm(const Matrix& m)
{
    glm::mat4 g;
    std::memcpy(&g[0][0], m.Data(), sizeof(float) * 16);
    return g;
}

Matrix FromGlm(const glm::mat4& g)
{
    Matrix m;
    std::memcpy(m.Data(), &g[0][0], sizeof(float) * 16);
    return m;
}

glm::quat ToGlm(const Quaternion& q)
{
    return glm::quat(q.w, q.x, q.y, q.z);
}
Quaternion FromGlm(const glm::quat& q)
{
    return Quaternion{q.x, q.y, q.z, q.w};
}

} // namespace

Matrix Matrix::FromRows(const Vector4& r0, const Vector4& r1, const Vector4& r2, const Vector4& r3)
{
    Matrix m;
    const Vector4* rows[4] = {&r0, &r1, &r2, &r3};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.m[r][c] = (*rows[r])[c];
    return m;
}

bool Matrix::operator==(const Matrix& other) const
{
    return std::memcmp(m, other.m, sizeof(m)) == 0;
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    return r;
}

Matrix MatrixTranslation(float x, float y, float z)
{
    Matrix m;
    m.m[3][0] = x;
    m.m[3][1] = y;
    m.m[3][2] = z;
    return m;
}

Matrix MatrixScaling(float x, float y, float z)
{
    Matrix m;
    m.m[0][0] = x;
    m.m[1][1] = y;
    m.m[2][2] = z;
    return m;
}

Matrix MatrixRotationY(float angle)
{
    return MatrixRotationAxis(Vector3(0, 1, 0), angle);
}
Matrix MatrixRotationZ(float angle)
{
    return MatrixRotationAxis(Vector3(0, 0, 1), angle);
}

Matrix MatrixRotationAxis(const Vector3& axis, float angle)
{
    // The right-handed rotation for column vectors has the same numbers as
    // the left-handed one for row vectors.
    return FromGlm(glm::rotate(glm::mat4(1.0f), angle, glm::normalize(axis)));
}

Matrix MatrixRotationQuaternion(const Quaternion& q)
{
    return FromGlm(glm::mat4_cast(ToGlm(q)));
}

Matrix MatrixTranspose(const Matrix& m)
{
    return FromGlm(glm::transpose(ToGlm(m)));
}

bool MatrixDecompose(const Matrix& m, Vector3& scale, Quaternion& rotation, Vector3& translation)
{
    // Rows of a product of scaling and rotation are the rotation's rows, each
    // scaled. Exporters print six decimals: that much error is no shear.
    constexpr float kTolerance = 1e-4f;
    if (std::abs(m.m[0][3]) > kTolerance || std::abs(m.m[1][3]) > kTolerance || std::abs(m.m[2][3]) > kTolerance ||
        std::abs(m.m[3][3] - 1.0f) > kTolerance)
        return false;
    glm::mat3 rows; // column i of the glm matrix = row i of m
    for (int r = 0; r < 3; ++r) {
        const Vector3 row(m.m[r][0], m.m[r][1], m.m[r][2]);
        scale[r] = glm::length(row);
        if (!(scale[r] > 0.0f) || !std::isfinite(scale[r]))
            return false;
        rows[r] = row / scale[r];
    }
    if (glm::determinant(rows) < 0.0f) {
        scale.x = -scale.x;
        rows[0] = -rows[0];
    }
    // A printed element is off by up to 5e-7, which turns a row of length s by
    // up to 1e-6 / s: small scales (a file in millimetres) need more room. Rows
    // more than 1% off square are a shear at any scale: the rotation taken from
    // them would turn the other rows visibly.
    for (int a = 0; a < 3; ++a)
        for (int b = a + 1; b < 3; ++b)
            if (std::abs(glm::dot(rows[a], rows[b])) >
                std::min(kTolerance + 1e-6f * (1.0f / std::abs(scale[a]) + 1.0f / std::abs(scale[b])), 1e-2f))
                return false;
    rotation = FromGlm(glm::normalize(glm::quat_cast(rows)));
    translation = Vector3(m.m[3][0], m.m[3][1], m.m[3][2]);
    return true;
}

Matrix MatrixInverse(const Matrix& m)
{
    const glm::mat4 g = ToGlm(m);
    if (glm::determinant(g) == 0.0f)
        return Matrix::Identity();
    return FromGlm(glm::inverse(g));
}

Matrix MatrixLookAtLH(const Vector3& eye, const Vector3& at, const Vector3& up)
{
    const Vector3 z = glm::normalize(at - eye);
    const Vector3 x = glm::normalize(glm::cross(up, z));
    const Vector3 y = glm::cross(z, x);
    return Matrix::FromRows(Vector4(x.x, y.x, z.x, 0), Vector4(x.y, y.y, z.y, 0), Vector4(x.z, y.z, z.z, 0),
                            Vector4(-glm::dot(x, eye), -glm::dot(y, eye), -glm::dot(z, eye), 1));
}

Matrix MatrixPerspectiveFovLH(float fovY, float aspect, float zNear, float zFar)
{
    const float yScale = 1.0f / std::tan(fovY / 2.0f);
    const float xScale = yScale / aspect;
    const float q = zFar / (zFar - zNear);
    return Matrix::FromRows(Vector4(xScale, 0, 0, 0), Vector4(0, yScale, 0, 0), Vector4(0, 0, q, 1),
                            Vector4(0, 0, -zNear * q, 0));
}

Quaternion QuaternionRotationAxis(const Vector3& axis, float angle)
{
    return FromGlm(glm::angleAxis(angle, glm::normalize(axis)));
}

Quaternion QuaternionNormalize(const Quaternion& q)
{
    return FromGlm(glm::normalize(ToGlm(q)));
}

Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t)
{
    glm::quat qa = ToGlm(a);
    glm::quat qb = ToGlm(b);
    if (glm::dot(qa, qb) < 0.0f)
        qb = -qb;
    return FromGlm(glm::slerp(qa, qb, t));
}

Vector3 Vec3TransformCoord(const Vector3& v, const Matrix& m)
{
    const Vector4 r = Vec4Transform(Vector4(v, 1.0f), m);
    return r.w != 0.0f ? Vector3(r) / r.w : Vector3(r);
}

Vector3 Vec3TransformNormal(const Vector3& v, const Matrix& m)
{
    return Vector3(Vec4Transform(Vector4(v, 0.0f), m));
}

Vector4 Vec4Transform(const Vector4& v, const Matrix& m)
{
    Vector4 r;
    for (int c = 0; c < 4; ++c)
        r[c] = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
    return r;
}

Vector3 Vec3Normalize(const Vector3& v)
{
    const float length = glm::length(v);
    return length > 0.0f ? v / length : v;
}

bool ComputeBoundingSphere(const Vector3* first, std::size_t count, std::size_t stride, Vector3& centre, float& radius)
{
    if (!first || count == 0)
        return false;
    const auto* bytes = reinterpret_cast<const unsigned char*>(first);
    const auto at = [&](std::size_t i) {
        Vector3 p;
        std::memcpy(&p, bytes + i * stride, sizeof(p));
        return p;
    };
    glm::dvec3 sum(0.0);
    for (std::size_t i = 0; i < count; ++i)
        sum += glm::dvec3(at(i));
    centre = Vector3(sum / static_cast<double>(count));
    float largest = 0.0f;
    for (std::size_t i = 0; i < count; ++i)
        largest = std::max(largest, glm::length(at(i) - centre));
    radius = largest;
    return true;
}

} // namespace kit
