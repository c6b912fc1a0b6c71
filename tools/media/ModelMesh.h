#pragma once

#include <glm/glm.hpp>

#include <cstdint>
#include <string>
#include <vector>

// One mesh as it goes into a .x file: Direct3D conventions (left-handed, clockwise front faces,
// texture v = 0 at the top of the picture).
struct Vertex {
    glm::vec3 position{0.0f};
    glm::vec3 normal{0.0f, 1.0f, 0.0f};
    glm::vec2 uv{0.0f};
};

struct Face {
    std::uint32_t a = 0, b = 0, c = 0;
    std::uint32_t material = 0;
};

struct Material {
    glm::vec4 diffuse{1.0f};
    float power = 8.0f;
    glm::vec3 specular{0.2f};
    glm::vec3 emissive{0.0f};
    std::string texture; // empty: untextured
};

struct ModelMesh {
    std::vector<Vertex> vertices;
    std::vector<Face> faces;
    std::vector<Material> materials;
};
