/*
 * Builds a closed room seen from inside and writes its mesh and three textures under "misc/".
 * Floor, ceiling and the four walls are Plane calls whose normals point into the room. Triangle
 * winds each face to agree with those normals, so the faces are seen from inside. Corner pillars,
 * a door and a bench are boxes. The three material texture names match the files Write saves
 * beside the mesh.
 */
#include "CellModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

namespace
{

enum : std::uint32_t { kFloor, kWall, kPlanks };

// Room extent. The scene lifts the room by 2 and fits the character to the unit sphere around its
// vertices' mean, which puts the feet at y = -0.97: the floor. The camera at (0, 0, -5) and the
// lights at height 3 within 3 of the centre are inside.
const glm::vec3 kMin{-6.0f, -2.97f, -7.0f};
const glm::vec3 kMax{6.0f, 2.5f, 7.0f};

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 4.0f, glm::vec3(0.1f), glm::vec3(0.0f), "cell_floor.png"});
    mesh.materials.push_back({glm::vec4(1.0f), 4.0f, glm::vec3(0.1f), glm::vec3(0.0f), "cell_wall.png"});
    mesh.materials.push_back({glm::vec4(1.0f), 8.0f, glm::vec3(0.1f), glm::vec3(0.0f), "cell_planks.png"});
    MeshBuilder m(mesh);
    // size is (12, 5.47, 14). The UV rectangles below halve it, so coordinates run one unit per
    // two world units, for example 0 to 6 across the floor.
    const glm::vec3 size = kMax - kMin;
    const float height = size.y;

    m.SetMaterial(kFloor);
    m.SetUv({0, 0, size.x / 2, size.z / 2});
    // 12 × 14 cells gives one per world unit. The floor runs from the far z edge to the near one
    // with its normal up.
    m.Plane({kMin.x, kMin.y, kMax.z}, {size.x, 0, 0}, {0, 0, -size.z}, {0, 1, 0}, 12, 14);

    m.SetMaterial(kPlanks);
    m.SetUv({0, 0, size.x / 2, size.z / 2});
    m.Plane({kMin.x, kMax.y, kMin.z}, {size.x, 0, 0}, {0, 0, size.z}, {0, -1, 0}, 12, 14);

    m.SetMaterial(kWall);
    m.SetUv({0, 0, size.x / 2, height / 2});
    // Each wall starts at the ceiling edge and runs down by height. The far wall at z = 7 faces
    // -z, and the near wall at z = -7 faces +z.
    m.Plane({kMin.x, kMax.y, kMax.z}, {size.x, 0, 0}, {0, -height, 0}, {0, 0, -1}, 12, 6);
    m.Plane({kMax.x, kMax.y, kMin.z}, {-size.x, 0, 0}, {0, -height, 0}, {0, 0, 1}, 12, 6);
    m.SetUv({0, 0, size.z / 2, height / 2});
    m.Plane({kMin.x, kMax.y, kMin.z}, {0, 0, size.z}, {0, -height, 0}, {1, 0, 0}, 14, 6);
    m.Plane({kMax.x, kMax.y, kMax.z}, {0, 0, -size.z}, {0, -height, 0}, {-1, 0, 0}, 14, 6);

    // Pillars in the corners.
    m.SetUv({0, 0, 1, height / 2});
    for (float x : {-1.0f, 1.0f})
        for (float z : {-1.0f, 1.0f})
            m.Box({x * 5.7f - 0.3f, kMin.y, z * 6.7f - 0.3f}, {x * 5.7f + 0.3f, kMax.y, z * 6.7f + 0.3f}, 4);

    // A plank door in the far wall and a bench along the left wall.
    m.SetMaterial(kPlanks);
    m.SetUv({0, 0, 1, 2});
    // 0.12 deep against the far wall, from the floor up to y 0.9, about 3.87 tall.
    m.Box({-1.0f, kMin.y, kMax.z - 0.12f}, {1.0f, 0.9f, kMax.z}, 3);
    m.SetUv({0, 0, 2, 0.5f});
    m.Box({kMin.x, -2.5f, -2.0f}, {kMin.x + 0.8f, -2.35f, 2.0f}, 2);
    for (float z : {-1.7f, 1.7f}) {
        m.SetUv({0, 0, 0.3f, 0.3f});
        // The legs run from the floor up to the seat's underside at -2.5.
        m.Box({kMin.x + 0.1f, kMin.y, z - 0.1f}, {kMin.x + 0.7f, -2.5f, z + 0.1f}, 1);
    }
    return mesh;
}

QImage FloorTexture()
{
    TexturePainter t(256, 256, 0xf100);
    t.Bricks({0, 0, 256, 256}, 4, 4, QColor(112, 108, 100), QColor(48, 44, 40), 4);
    t.Grime({0, 0, 256, 256}, 0.25f, 0.05f);
    return t.Image();
}

QImage WallTexture()
{
    TexturePainter t(256, 256, 0x3a11);
    t.Bricks({0, 0, 256, 256}, 8, 4, QColor(128, 108, 84), QColor(60, 52, 44), 3);
    t.Grime({0, 0, 256, 256}, 0.3f, 0.03f);
    return t.Image();
}

QImage PlanksTexture()
{
    TexturePainter t(256, 256, 0x9a4c);
    for (int i = 0; i < 8; ++i) {
        const QRect plank(i * 32, 0, 32, 256);
        t.Noise(plank, QColor(88, 56, 30), QColor(140, 96, 56), 0.03f + 0.004f * static_cast<float>(i % 3), 3);
        t.Line({double(i * 32), 0}, {double(i * 32), 256}, QColor(40, 24, 12), 2.0);
        // Knot heights step by 71 modulo 200. For example, plank 3 gets 20 + 213 % 200 = 33.
        t.Circle({double(i * 32 + 16), double(20 + (i * 71) % 200)}, 3, QColor(60, 36, 18));
    }
    for (int y : {40, 216})
        t.Rect(QRectF(0, y, 256, 8), QColor(50, 50, 54));
    t.Grime({0, 0, 256, 256}, 0.15f, 0.05f);
    return t.Image();
}

} // namespace

void CellModel::Write(const MediaFolder& folder)
{
    folder.WriteText("misc/cell.x", XFileWriter::SingleMesh("Cell", Build()));
    folder.WritePng("misc/cell_floor.png", FloorTexture());
    folder.WritePng("misc/cell_wall.png", WallTexture());
    folder.WritePng("misc/cell_planks.png", PlanksTexture());
}
