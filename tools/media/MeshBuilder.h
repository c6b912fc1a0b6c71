#pragma once

#include "ModelMesh.h"

#include <glm/glm.hpp>

#include <functional>
#include <optional>
#include <vector>

// Rectangle of the texture a shape is mapped into (v grows downwards).
struct UvRect {
    float u0 = 0.0f, v0 = 0.0f, u1 = 1.0f, v1 = 1.0f;
};

// Appends shapes to a mesh. Positions and normals go through the current transform; every
// triangle is wound so that its front (clockwise, left-handed) faces the way its vertex normals
// point, so a shape is built by giving the right normals. Zero-area triangles are left out so that
// every edge joins real faces (the shadow-volume builder needs that).
class MeshBuilder
{
public:
    explicit MeshBuilder(ModelMesh& mesh);

    void SetMaterial(std::uint32_t material) { material_ = material; }
    void SetTransform(const glm::mat4& transform);
    void SetUv(UvRect rect) { uv_ = rect; }
    // Rooms are seen from inside: their normals point inwards.
    void SetInward(bool inward) { inward_ = inward; }

    std::uint32_t AddVertex(glm::vec3 position, glm::vec3 normal, glm::vec2 uv);
    void Triangle(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2);

    // Surface of revolution about the y axis; profile points are (radius, height) in order from
    // bottom to top (or counter-clockwise for a closed profile). Smooth along the profile.
    void Lathe(const std::vector<glm::vec2>& profile, int segments, bool closedProfile = false);
    void Sphere(float radius, int segments, int rings);
    // Cylinder along y with optional flat caps.
    void Cylinder(float radius, float y0, float y1, int segments, bool capBottom, bool capTop);
    void Cone(float radius, float y0, float y1, int segments);
    void Torus(float major, float minor, int segments, int sides);
    void Box(glm::vec3 min, glm::vec3 max, int divisions = 1);
    // A flat grid from origin spanning uAxis and vAxis, facing along normal; the texture's u
    // follows uAxis and v follows vAxis.
    void Plane(glm::vec3 origin, glm::vec3 uAxis, glm::vec3 vAxis, glm::vec3 normal, int divisionsU, int divisionsV);
    // A polygon in the xy plane (any winding, may be concave) extruded from z0 to z1. The two
    // faces are mapped from above onto the current texture rectangle, the rim onto sideUv
    // (the same rectangle when not given).
    void Extrude(const std::vector<glm::vec2>& polygon, float z0, float z1, std::optional<UvRect> sideUv = {});
    // A round tube through the points with the given radii and rounded, closed ends unless the end
    // is open (then it is left as a hole).
    void Tube(const std::vector<glm::vec3>& points, const std::vector<float>& radii, int sides, int ringsPerSegment,
              bool openStart = false, bool openEnd = false);
    // A height field over x in [x0, x1] and z in [z0, z1], facing up.
    void HeightField(float x0, float z0, float x1, float z1, int cellsX, int cellsZ,
                     const std::function<float(float, float)>& height);

    std::uint32_t VertexCount() const { return static_cast<std::uint32_t>(mesh_.vertices.size()); }

private:
    // Joins two rows of vertices of equal length with quads.
    void Stitch(const std::vector<std::uint32_t>& lower, const std::vector<std::uint32_t>& upper);
    glm::vec2 MapUv(float u, float v) const;

    ModelMesh& mesh_;
    glm::mat4 transform_{1.0f};
    glm::mat3 normalTransform_{1.0f};
    UvRect uv_;
    std::uint32_t material_ = 0;
    bool inward_ = false;
};
