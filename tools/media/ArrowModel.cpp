#include "ArrowModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

namespace
{

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 8.0f, glm::vec3(0.3f), glm::vec3(0.0f), "arrow.png"});
    MeshBuilder m(mesh);
    // The scene's arrow matrix sends x to world x (times 5.5), y to world z (times 5.5) and z to
    // world -y (times 9) below a translation of 0.2: an arrow in the xy plane at z = 1.0 ... 1.02
    // lies flat on the floor at y = -9, pointing away from the camera.
    m.Extrude({{-0.06f, -0.25f},
               {0.06f, -0.25f},
               {0.06f, 0.05f},
               {0.15f, 0.05f},
               {0.0f, 0.25f},
               {-0.15f, 0.05f},
               {-0.06f, 0.05f}},
              1.0f, 1.02f);
    return mesh;
}

QImage Texture()
{
    TexturePainter t(64, 64, 0xa770);
    t.Noise({0, 0, 64, 64}, QColor(230, 150, 20), QColor(255, 214, 60), 0.08f, 2);
    t.Frame(QRectF(1, 1, 62, 62), QColor(40, 30, 10), 2.0);
    return t.Image();
}

} // namespace

void ArrowModel::Write(const MediaFolder& folder)
{
    folder.WriteText("UI/arrow.x", XFileWriter::SingleMesh("Arrow", Build()));
    folder.WritePng("UI/arrow.png", Texture());
}
