/*
 * Appends geometry to a ModelMesh held by reference. Each shape method turns its parameters into
 * local points, normals and unit UVs and hands them to AddVertex, which applies the current
 * transform, normal matrix and UV rectangle. Rows of vertices are joined by Stitch, and Triangle
 * picks each face's winding from its vertex normals. Transform, UV rectangle and material persist
 * across calls until set again. Lathe underlies Sphere, Cylinder, Cone and Torus, and Extrude's
 * caps come from the ear-clipping Triangulate.
 */
#include "MeshBuilder.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>

namespace
{

constexpr float kTwoPi = glm::two_pi<float>();

float Cross2(glm::vec2 a, glm::vec2 b)
{
    return a.x * b.y - a.y * b.x;
}

bool InsideTriangle(glm::vec2 p, glm::vec2 a, glm::vec2 b, glm::vec2 c)
{
    // Points on an edge count as inside, so an ear with another vertex on its border is refused.
    return Cross2(b - a, p - a) >= 0.0f && Cross2(c - b, p - b) >= 0.0f && Cross2(a - c, p - c) >= 0.0f;
}

// Ear clipping of a counter-clockwise simple polygon; returns index triples.
std::vector<int> Triangulate(const std::vector<glm::vec2>& poly)
{
    std::vector<int> left(poly.size());
    for (size_t i = 0; i < poly.size(); ++i)
        left[i] = static_cast<int>(i);
    std::vector<int> result;
    // Each pass clips one ear: a convex corner whose triangle holds no other remaining vertex. For
    // a square 0..3 the first ear is (3, 0, 1), which leaves 1, 2, 3 as the last triangle.
    while (left.size() > 3) {
        bool clipped = false;
        for (size_t i = 0; i < left.size(); ++i) {
            const int ia = left[(i + left.size() - 1) % left.size()];
            const int ib = left[i];
            const int ic = left[(i + 1) % left.size()];
            const glm::vec2 a = poly[ia], b = poly[ib], c = poly[ic];
            // A zero turn is also skipped, since clipping a straight corner would give a zero-area
            // triangle.
            if (Cross2(b - a, c - b) <= 0.0f)
                continue; // reflex corner
            bool empty = true;
            for (int j : left) {
                if (j != ia && j != ib && j != ic && InsideTriangle(poly[j], a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty)
                continue;
            result.insert(result.end(), {ia, ib, ic});
            left.erase(left.begin() + static_cast<long>(i));
            clipped = true;
            break;
        }
        if (!clipped)
            break; // not a simple polygon: keep what was clipped
    }
    // With fewer than three input points the loop never runs and nothing is added, so such input
    // yields no triangles.
    if (left.size() == 3)
        result.insert(result.end(), {left[0], left[1], left[2]});
    return result;
}

} // namespace

MeshBuilder::MeshBuilder(ModelMesh& mesh) : mesh_(mesh) {}

void MeshBuilder::SetTransform(const glm::mat4& transform)
{
    transform_ = transform;
    // Normals go through the inverse-transpose of the upper 3×3, so a non-uniform scale keeps them
    // perpendicular to the surface.
    normalTransform_ = glm::transpose(glm::inverse(glm::mat3(transform)));
}

glm::vec2 MeshBuilder::MapUv(float u, float v) const
{
    // Maps a unit coordinate into the current rectangle. With {0, 0.5, 1, 1}, v = 0.5 becomes
    // 0.75.
    return {uv_.u0 + u * (uv_.u1 - uv_.u0), uv_.v0 + v * (uv_.v1 - uv_.v0)};
}

std::uint32_t MeshBuilder::AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv)
{
    Vertex v;
    v.position = glm::vec3(transform_ * glm::vec4(position, 1.0f));
    v.normal = glm::normalize(normalTransform_ * normal);
    if (inward_)
        v.normal = -v.normal;
    v.uv = MapUv(uv.x, uv.y);
    mesh_.vertices.push_back(v);
    return VertexCount() - 1;
}

void MeshBuilder::Triangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2)
{
    const Vertex& a = mesh_.vertices[i0];
    const Vertex& b = mesh_.vertices[i1];
    const Vertex& c = mesh_.vertices[i2];
    // This face normal is compared below with the summed vertex normals, so callers may pass
    // corners in either order.
    const glm::vec3 n = glm::cross(b.position - a.position, c.position - a.position);
    // Zero-area triangles are dropped here, such as those at a lathe pole where a whole row's
    // vertices coincide.
    if (glm::dot(n, n) <= 1e-20f)
        return;
    // Left-handed and clockwise: the plain cross product of the edges points out of the front.
    if (glm::dot(n, a.normal + b.normal + c.normal) < 0.0f)
        std::swap(i1, i2);
    mesh_.faces.push_back({i0, i1, i2, material_});
}

void MeshBuilder::Stitch(const std::vector<std::uint32_t>& lower, const std::vector<std::uint32_t>& upper)
{
    // Joins two rows into a strip, two triangles per column. Only lower's length is checked, so
    // upper must be at least as long.
    for (size_t j = 0; j + 1 < lower.size(); ++j) {
        Triangle(lower[j], upper[j], lower[j + 1]);
        Triangle(upper[j], upper[j + 1], lower[j + 1]);
    }
}

void MeshBuilder::Lathe(const std::vector<glm::vec2>& profile, int segments, bool closedProfile)
{
    // Profile points are (radius, height) turned about the y axis. A closed profile gets one extra
    // row repeating its first point, which seals the surface.
    const int n = static_cast<int>(profile.size());
    const int rows = closedProfile ? n + 1 : n;
    auto point = [&](int i) { return profile[static_cast<size_t>(((i % n) + n) % n)]; };
    std::vector<float> along(static_cast<size_t>(rows), 0.0f);
    // Cumulative chord length drives v, so v is spaced by distance along the profile, not by point
    // count.
    for (int i = 1; i < rows; ++i)
        along[i] = along[i - 1] + glm::length(point(i) - point(i - 1));
    const float total = along.back() > 0.0f ? along.back() : 1.0f;

    std::vector<std::uint32_t> previous;
    for (int i = 0; i < rows; ++i) {
        const glm::vec2 p = point(i);
        glm::vec2 tangent;
        if (closedProfile)
            tangent = point(i + 1) - point(i - 1);
        else
            tangent = profile[std::min(i + 1, n - 1)] - profile[std::max(i - 1, 0)];
        // The tangent is turned a quarter clockwise. Walking upward at positive radius gives an
        // outward normal, and a disc walked outward from the axis faces down.
        glm::vec2 n2 = glm::normalize(glm::vec2(tangent.y, -tangent.x));
        // On the axis a radial part would fan out around the pole, so the normal is snapped
        // straight up or down.
        if (std::abs(p.x) < 1e-9f)
            n2 = glm::vec2(0.0f, n2.y < 0.0f ? -1.0f : 1.0f);
        std::vector<std::uint32_t> row;
        for (int j = 0; j <= segments; ++j) {
            // The last column repeats angle 0 exactly, so the seam vertices match the first column
            // in position while carrying u = 1.
            const float phi = j == segments ? 0.0f : kTwoPi * static_cast<float>(j) / static_cast<float>(segments);
            const float c = std::cos(phi), s = std::sin(phi);
            // phi = 0 is +x and π/2 is +z, so u = 0.75 faces -z. v is 1 at the first profile point
            // and 0 at the last.
            row.push_back(AddVertex({p.x * c, p.y, p.x * s}, {n2.x * c, n2.y, n2.x * s},
                                    {static_cast<float>(j) / static_cast<float>(segments), 1.0f - along[i] / total}));
        }
        if (!previous.empty())
            Stitch(previous, row);
        previous = std::move(row);
    }
}

void MeshBuilder::Sphere(float radius, int segments, int rings)
{
    std::vector<glm::vec2> profile;
    for (int i = 0; i <= rings; ++i) {
        const float theta = glm::pi<float>() * (static_cast<float>(i) / static_cast<float>(rings) - 0.5f);
        // The poles are set exactly on the axis because a float cos(±π/2) leaves a tiny nonzero
        // radius, larger than Lathe's 1e-9 pole test.
        profile.push_back(i == 0 || i == rings ? glm::vec2(0.0f, theta < 0.0f ? -radius : radius)
                                               : glm::vec2(radius * std::cos(theta), radius * std::sin(theta)));
    }
    Lathe(profile, segments);
}

void MeshBuilder::Cylinder(float radius, float y0, float y1, int segments, bool capBottom, bool capTop)
{
    // Caps and wall are separate lathes with their own vertices, so the rims keep sharp normals.
    if (capBottom)
        Lathe({{0.0f, y0}, {radius, y0}}, segments);
    Lathe({{radius, y0}, {radius, y1}}, segments);
    if (capTop)
        Lathe({{radius, y1}, {0.0f, y1}}, segments);
}

void MeshBuilder::Cone(float radius, float y0, float y1, int segments)
{
    Lathe({{0.0f, y0}, {radius, y0}}, segments);
    Lathe({{radius, y0}, {0.0f, y1}}, segments);
}

void MeshBuilder::Torus(float major, float minor, int segments, int sides)
{
    std::vector<glm::vec2> profile;
    for (int i = 0; i < sides; ++i) {
        const float a = kTwoPi * static_cast<float>(i) / static_cast<float>(sides);
        // A circle of radius minor about (major, 0), walked counter-clockwise so Lathe's normals
        // point away from the tube's centre line.
        profile.emplace_back(major + minor * std::cos(a), minor * std::sin(a));
    }
    Lathe(profile, segments, true);
}

void MeshBuilder::Box(glm::vec3 min, glm::vec3 max, int divisions)
{
    // Grid coordinates return min and max exactly at the ends, so the six faces' edges meet
    // without rounding gaps.
    auto at = [&](int axis, int i) {
        if (i == 0)
            return min[axis];
        if (i == divisions)
            return max[axis];
        return min[axis] + (max[axis] - min[axis]) * static_cast<float>(i) / static_cast<float>(divisions);
    };
    // Each face: the axis it faces along, the side, and the axes its u and v follow.
    struct Side {
        int axis, uAxis, vAxis;
        bool high;
    };
    const Side sides[] = {{0, 2, 1, false}, {0, 2, 1, true},  {1, 0, 2, false},
                          {1, 0, 2, true},  {2, 0, 1, false}, {2, 0, 1, true}};
    for (const Side& side : sides) {
        glm::vec3 normal(0.0f);
        normal[side.axis] = side.high ? 1.0f : -1.0f;
        std::vector<std::uint32_t> previous;
        for (int iv = 0; iv <= divisions; ++iv) {
            std::vector<std::uint32_t> row;
            for (int iu = 0; iu <= divisions; ++iu) {
                glm::vec3 p;
                p[side.axis] = side.high ? max[side.axis] : min[side.axis];
                p[side.uAxis] = at(side.uAxis, iu);
                p[side.vAxis] = at(side.vAxis, divisions - iv);
                const float t = static_cast<float>(divisions);
                // Each face makes its own (divisions + 1)² vertices, for example 9 for divisions
                // 2, which gives the box hard edges. v = 0 is the face's high edge along vAxis.
                row.push_back(AddVertex(p, normal, {static_cast<float>(iu) / t, static_cast<float>(iv) / t}));
            }
            if (!previous.empty())
                Stitch(previous, row);
            previous = std::move(row);
        }
    }
}

void MeshBuilder::Plane(glm::vec3 origin, glm::vec3 uAxis, glm::vec3 vAxis, glm::vec3 normal, int divisionsU,
                        int divisionsV)
{
    std::vector<std::uint32_t> previous;
    for (int j = 0; j <= divisionsV; ++j) {
        const float fv = static_cast<float>(j) / static_cast<float>(divisionsV);
        std::vector<std::uint32_t> row;
        for (int i = 0; i <= divisionsU; ++i) {
            const float fu = static_cast<float>(i) / static_cast<float>(divisionsU);
            // The normal is the caller's, not derived from the axes, and Triangle uses it to pick
            // the front side.
            row.push_back(AddVertex(origin + uAxis * fu + vAxis * fv, normal, {fu, fv}));
        }
        if (!previous.empty())
            Stitch(previous, row);
        previous = std::move(row);
    }
}

void MeshBuilder::Extrude(const std::vector<glm::vec2>& polygon, float z0, float z1, std::optional<UvRect> sideUv)
{
    std::vector<glm::vec2> poly = polygon;
    float area = 0.0f;
    // The shoelace sum is twice the signed area. A negative sum means clockwise, so the outline is
    // reversed into the counter-clockwise order Triangulate needs.
    for (size_t i = 0; i < poly.size(); ++i)
        area += Cross2(poly[i], poly[(i + 1) % poly.size()]);
    if (area < 0.0f)
        std::reverse(poly.begin(), poly.end());
    glm::vec2 lo = poly[0], hi = poly[0];
    for (glm::vec2 p : poly) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    // Clamped so a flat outline does not divide by zero in the cap UVs.
    const glm::vec2 size = glm::max(hi - lo, glm::vec2(1e-6f));
    const std::vector<int> tris = Triangulate(poly);
    for (float z : {z0, z1}) {
        const glm::vec3 normal(0.0f, 0.0f, z == z0 ? -1.0f : 1.0f);
        std::vector<std::uint32_t> ids;
        for (glm::vec2 p : poly)
            ids.push_back(AddVertex({p, z}, normal, {(p.x - lo.x) / size.x, (hi.y - p.y) / size.y}));
        for (size_t t = 0; t + 2 < tris.size(); t += 3)
            Triangle(ids[tris[t]], ids[tris[t + 1]], ids[tris[t + 2]]);
    }
    // sideUv replaces the rectangle only for the side walls, and the caller's rectangle is
    // restored at the end.
    const UvRect capUv = uv_;
    if (sideUv)
        uv_ = *sideUv;
    float perimeter = 0.0f;
    for (size_t i = 0; i < poly.size(); ++i)
        perimeter += glm::length(poly[(i + 1) % poly.size()] - poly[i]);
    float run = 0.0f;
    for (size_t i = 0; i < poly.size(); ++i) {
        const glm::vec2 a = poly[i], b = poly[(i + 1) % poly.size()];
        const glm::vec2 d = glm::normalize(b - a);
        // The right-hand perpendicular of each edge points outward on a counter-clockwise outline.
        // Each edge gets its own four vertices, so the sides shade flat.
        const glm::vec3 normal(d.y, -d.x, 0.0f);
        // u runs along the perimeter. A unit square's edges take 0 to 0.25, 0.25 to 0.5, 0.5 to
        // 0.75 and 0.75 to 1.
        const float ua = run / perimeter;
        run += glm::length(b - a);
        const float ub = run / perimeter;
        const std::uint32_t a0 = AddVertex({a, z0}, normal, {ua, 0.0f});
        const std::uint32_t b0 = AddVertex({b, z0}, normal, {ub, 0.0f});
        const std::uint32_t a1 = AddVertex({a, z1}, normal, {ua, 1.0f});
        const std::uint32_t b1 = AddVertex({b, z1}, normal, {ub, 1.0f});
        Triangle(a0, b0, a1);
        Triangle(b0, b1, a1);
    }
    uv_ = capUv;
}

void MeshBuilder::Tube(const std::vector<glm::vec3>& points, const std::vector<float>& radii, int sides,
                       int ringsPerSegment, bool openStart, bool openEnd)
{
    const size_t count = points.size();
    const glm::vec3 overall = points.back() - points.front();
    // Ring frames cross this reference with each tangent. It switches to z when the tube runs
    // mostly vertically (|y| above 0.7), so the two stay far from parallel.
    const glm::vec3 reference = std::abs(glm::normalize(overall).y) > 0.7f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);

    struct Ring {
        glm::vec3 centre, tangent;
        float radius;
        float bulge; // sine of the cap angle: 0 on the side, towards 1 at a pole
        float sign;  // which way the cap faces
    };
    std::vector<Ring> rings;
    const int capRings = 4;
    auto segmentDir = [&](size_t k) { return glm::normalize(points[k + 1] - points[k]); };
    // A closed start adds four rings forming a half-sphere behind the first point. Ring m uses β =
    // mπ/8, sits r·sin β back with radius r·cos β, and m = 4 is the pole with radius 0.
    if (!openStart) {
        const glm::vec3 t = segmentDir(0);
        for (int m = capRings; m >= 1; --m) {
            const float beta = glm::half_pi<float>() * static_cast<float>(m) / static_cast<float>(capRings);
            rings.push_back({points[0] - t * radii[0] * std::sin(beta), t,
                             m == capRings ? 0.0f : radii[0] * std::cos(beta), std::sin(beta), -1.0f});
        }
    }
    // Each segment adds ringsPerSegment rings from its start up to just before its end. The last
    // point's ring is added once after the loop.
    for (size_t k = 0; k + 1 < count; ++k) {
        const glm::vec3 t = segmentDir(k);
        for (int r = 0; r < ringsPerSegment; ++r) {
            const float f = static_cast<float>(r) / static_cast<float>(ringsPerSegment);
            glm::vec3 tangent = t;
            // At a joint the tangent averages both segment directions, so the ring is mitred
            // between them.
            if (r == 0 && k > 0)
                tangent = glm::normalize(t + segmentDir(k - 1));
            rings.push_back(
                {glm::mix(points[k], points[k + 1], f), tangent, glm::mix(radii[k], radii[k + 1], f), 0.0f, 0.0f});
        }
    }
    {
        // Needs at least two points and one radius per point.
        const glm::vec3 t = segmentDir(count - 2);
        rings.push_back({points.back(), t, radii.back(), 0.0f, 0.0f});
        if (!openEnd) {
            for (int m = 1; m <= capRings; ++m) {
                const float beta = glm::half_pi<float>() * static_cast<float>(m) / static_cast<float>(capRings);
                rings.push_back({points.back() + t * radii.back() * std::sin(beta), t,
                                 m == capRings ? 0.0f : radii.back() * std::cos(beta), std::sin(beta), 1.0f});
            }
        }
    }

    std::vector<std::uint32_t> previous;
    for (size_t i = 0; i < rings.size(); ++i) {
        const Ring& ring = rings[i];
        const glm::vec3 side = glm::normalize(glm::cross(reference, ring.tangent));
        const glm::vec3 up = glm::cross(ring.tangent, side);
        const float cosBulge = std::sqrt(std::max(0.0f, 1.0f - ring.bulge * ring.bulge));
        std::vector<std::uint32_t> row;
        for (int j = 0; j <= sides; ++j) {
            const float a = j == sides ? 0.0f : kTwoPi * static_cast<float>(j) / static_cast<float>(sides);
            const glm::vec3 radial = std::cos(a) * side + std::sin(a) * up;
            // On a cap the normal tilts toward the tangent by bulge. A zero-radius pole ring takes
            // the pure tangent direction instead.
            glm::vec3 normal = radial * cosBulge + ring.tangent * (ring.bulge * ring.sign);
            if (ring.radius == 0.0f)
                normal = ring.tangent * ring.sign;
            row.push_back(AddVertex(ring.centre + radial * ring.radius, normal,
                                    {static_cast<float>(j) / static_cast<float>(sides),
                                     static_cast<float>(i) / static_cast<float>(rings.size() - 1)}));
        }
        if (!previous.empty())
            Stitch(previous, row);
        previous = std::move(row);
    }
}

void MeshBuilder::HeightField(float x0, float z0, float x1, float z1, int cellsX, int cellsZ,
                              const std::function<float(float, float)>& height)
{
    const float dx = (x1 - x0) / static_cast<float>(cellsX);
    const float dz = (z1 - z0) / static_cast<float>(cellsZ);
    std::vector<std::uint32_t> previous;
    for (int iz = 0; iz <= cellsZ; ++iz) {
        std::vector<std::uint32_t> row;
        // Rows run from z1 down to z0, so v = 0 lies on the z1 edge.
        const float z = z1 - dz * static_cast<float>(iz);
        for (int ix = 0; ix <= cellsX; ++ix) {
            const float x = x0 + dx * static_cast<float>(ix);
            // Central differences sample one cell beyond the rectangle at its borders, so height
            // must be defined there too. The normal of y = h(x, z) is (-dh/dx, 1, -dh/dz), each
            // difference spanning 2·dx or 2·dz.
            const float sx = height(x + dx, z) - height(x - dx, z);
            const float sz = height(x, z + dz) - height(x, z - dz);
            const glm::vec3 normal = glm::normalize(glm::vec3(-sx / (2.0f * dx), 1.0f, -sz / (2.0f * dz)));
            row.push_back(AddVertex({x, height(x, z), z}, normal,
                                    {static_cast<float>(ix) / static_cast<float>(cellsX),
                                     static_cast<float>(iz) / static_cast<float>(cellsZ)}));
        }
        if (!previous.empty())
            Stitch(previous, row);
        previous = std::move(row);
    }
}
