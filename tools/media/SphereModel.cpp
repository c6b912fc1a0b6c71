/*
 * Writes two unit spheres built the same way: an untextured 24 × 16 one, and a 32 × 24 one mapped
 * with a painted six-gore picture saved as misc/sphere.png.
 */
#include "SphereModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "XFileWriter.h"

namespace
{

ModelMesh Sphere(const std::string& texture, int segments, int rings)
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 24.0f, glm::vec3(0.5f), glm::vec3(0.0f), texture});
    MeshBuilder m(mesh);
    m.Sphere(1.0f, segments, rings);
    return mesh;
}

// A beach ball: coloured gores with white caps.
QImage BallTexture()
{
    TexturePainter t(256, 128, 0xba11);
    const QColor gores[] = {QColor(220, 40, 40),   QColor(250, 210, 40), QColor(40, 110, 220),
                            QColor(250, 250, 250), QColor(40, 170, 80),  QColor(250, 140, 30)};
    for (int i = 0; i < 6; ++i) {
        // Integer division makes the gores tile the 256 pixels with no gap, with edges at 0, 42,
        // 85, 128, 170, 213 and 256.
        const int x0 = i * 256 / 6, x1 = (i + 1) * 256 / 6;
        t.Noise({x0, 0, x1 - x0, 128}, gores[i].darker(108), gores[i].lighter(104), 0.1f, 2);
    }
    // The white bands cover the first and last 12 of the 128 rows, painted over the gores.
    t.Rect(QRectF(0, 0, 256, 12), QColor(245, 245, 245));
    t.Rect(QRectF(0, 116, 256, 12), QColor(245, 245, 245));
    return t.Image();
}

} // namespace

void SphereModel::Write(const MediaFolder& folder)
{
    folder.WriteText("misc/sphere0.x", XFileWriter::SingleMesh("Sphere0", Sphere("", 24, 16)));
    folder.WriteText("misc/sphere.x", XFileWriter::SingleMesh("Sphere", Sphere("sphere.png", 32, 24)));
    folder.WritePng("misc/sphere.png", BallTexture());
}
