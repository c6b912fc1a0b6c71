#include "RoomModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

namespace
{

enum : std::uint32_t { kFloor, kWall, kCeiling, kTrim };

// Drawn scaled by (3.5, 3, 3.5): the floor lands at y = -9, where the objects stand, and the walls
// at 21 from the centre, behind the camera at z = -18 and the objects at 14.5.
const glm::vec3 kMin{-6.0f, -3.0f, -6.0f};
const glm::vec3 kMax{6.0f, 3.0f, 6.0f};

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 16.0f, glm::vec3(0.3f), glm::vec3(0.0f), "room_floor.png"});
    mesh.materials.push_back({glm::vec4(1.0f), 4.0f, glm::vec3(0.1f), glm::vec3(0.0f), "room_wall.png"});
    mesh.materials.push_back({glm::vec4(0.9f, 0.9f, 0.88f, 1.0f), 2.0f, glm::vec3(0.0f), glm::vec3(0.0f), ""});
    mesh.materials.push_back({glm::vec4(0.35f, 0.3f, 0.28f, 1.0f), 8.0f, glm::vec3(0.2f), glm::vec3(0.0f), ""});
    MeshBuilder m(mesh);
    const glm::vec3 size = kMax - kMin;

    m.SetMaterial(kFloor);
    m.SetUv({0, 0, 6, 6});
    m.Plane({kMin.x, kMin.y, kMax.z}, {size.x, 0, 0}, {0, 0, -size.z}, {0, 1, 0}, 24, 24);
    m.SetMaterial(kCeiling);
    m.SetUv({0, 0, 1, 1});
    m.Plane({kMin.x, kMax.y, kMin.z}, {size.x, 0, 0}, {0, 0, size.z}, {0, -1, 0}, 12, 12);
    m.SetMaterial(kWall);
    // One picture from floor to ceiling (wainscot at the bottom), six along each wall.
    m.SetUv({0, 0, 6, 1});
    m.Plane({kMin.x, kMax.y, kMax.z}, {size.x, 0, 0}, {0, -size.y, 0}, {0, 0, -1}, 16, 8);
    m.Plane({kMax.x, kMax.y, kMin.z}, {-size.x, 0, 0}, {0, -size.y, 0}, {0, 0, 1}, 16, 8);
    m.Plane({kMin.x, kMax.y, kMin.z}, {0, 0, size.z}, {0, -size.y, 0}, {1, 0, 0}, 16, 8);
    m.Plane({kMax.x, kMax.y, kMax.z}, {0, 0, -size.z}, {0, -size.y, 0}, {-1, 0, 0}, 16, 8);

    // Square columns in the corners and along the side walls; they catch the light's shadows.
    m.SetMaterial(kTrim);
    m.SetUv({0, 0, 1, 1});
    for (float x : {-1.0f, 1.0f}) {
        for (float z : {-5.6f, 0.0f, 5.6f}) {
            const float cx = x * 5.6f;
            m.Box({cx - 0.3f, kMin.y, z - 0.3f}, {cx + 0.3f, kMax.y, z + 0.3f}, 2);
        }
    }
    return mesh;
}

QImage FloorTexture()
{
    TexturePainter t(256, 256, 0xf10f);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const bool dark = (x + y) % 2 == 1;
            const QRect tile(x * 64, y * 64, 64, 64);
            if (dark)
                t.Noise(tile, QColor(60, 70, 92), QColor(92, 104, 128), 0.05f);
            else
                t.Noise(tile, QColor(200, 196, 186), QColor(236, 232, 222), 0.05f);
            t.Frame(QRectF(tile).adjusted(0.5, 0.5, -0.5, -0.5), QColor(40, 40, 44), 1.0);
        }
    }
    return t.Image();
}

QImage WallTexture()
{
    TexturePainter t(256, 512, 0x3a1f);
    t.Noise({0, 0, 256, 512}, QColor(150, 160, 150), QColor(190, 200, 186), 0.03f);
    // Wainscot below, panels above, a cornice at the top.
    t.Noise({0, 384, 256, 128}, QColor(96, 66, 44), QColor(132, 94, 62), 0.05f);
    t.Rect(QRectF(0, 378, 256, 8), QColor(70, 48, 32));
    t.Rect(QRectF(0, 0, 256, 14), QColor(214, 210, 196));
    for (int x = 0; x < 256; x += 128) {
        t.Frame(QRectF(x + 12, 400, 104, 96), QColor(70, 48, 32), 3.0);
        t.Frame(QRectF(x + 14, 40, 100, 320), QColor(120, 132, 120), 3.0);
    }
    return t.Image();
}

} // namespace

void RoomModel::Write(const MediaFolder& folder)
{
    folder.WriteText("room.x", XFileWriter::SingleMesh("Room", Build()));
    folder.WritePng("room_floor.png", FloorTexture());
    folder.WritePng("room_wall.png", WallTexture());
}
