#include "RingModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

#include <glm/gtc/constants.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace
{

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 40.0f, glm::vec3(0.8f), glm::vec3(0.0f), "ring.png"});
    MeshBuilder m(mesh);
    m.SetUv({0, 0, 4, 1});
    // Standing in the xy plane, centred on the floor (the scene places it at floor height), wide
    // enough inside for the car.
    m.SetTransform(glm::rotate(glm::mat4(1.0f), glm::half_pi<float>(), {1, 0, 0}));
    m.Torus(3.5f, 0.4f, 72, 16);
    return mesh;
}

QImage Texture()
{
    TexturePainter t(128, 128, 0x6a11);
    t.Noise({0, 0, 128, 128}, QColor(150, 110, 40), QColor(226, 186, 96), 0.06f, 3);
    for (int x = 0; x < 128; x += 16)
        t.Rect(QRectF(x, 0, 3, 128), QColor(110, 76, 26));
    return t.Image();
}

} // namespace

void RingModel::Write(const MediaFolder& folder)
{
    folder.WriteText("ring.x", XFileWriter::SingleMesh("Ring", Build()));
    folder.WritePng("ring.png", Texture());
}
