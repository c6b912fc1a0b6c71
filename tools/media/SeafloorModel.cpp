/*
 * Generates a sandy ground patch as one textured height-field mesh, plus the picture its single
 * material names, and writes both under misc/.
 */
#include "SeafloorModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "ValueNoise.h"
#include "XFileWriter.h"

#include <cmath>

namespace
{

ModelMesh Build()
{
    ModelMesh mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 2.0f, glm::vec3(0.05f), glm::vec3(0.0f), "seafloor.png"});
    MeshBuilder m(mesh);
    m.SetUv({0, 0, 8, 8});
    // Drawn scaled by 0.3 and lifted by 1.5, the ground then lies near y = -1, under the character.
    const ValueNoise noise(0x5eaf);
    m.HeightField(-20.0f, -20.0f, 20.0f, 20.0f, 48, 48, [&noise](float x, float z) {
        const float dunes = (noise.Fractal(x * 0.08f + 50.0f, z * 0.08f + 50.0f, 4) - 0.5f) * 2.4f;
        const float ripples = 0.08f * std::sin(x * 1.3f + 2.0f * noise.At(x * 0.2f, z * 0.2f));
        // With the scale and lift noted above, the base level -8.3 lands at -8.3 × 0.3 + 1.5 ≈ -1.
        // The ripples add at most ±0.08 and run across x, with their phase bent by coarse noise.
        return -8.3f + dunes + ripples;
    });
    return mesh;
}

QImage Texture()
{
    TexturePainter t(256, 256, 0x5a4d);
    t.Noise({0, 0, 256, 256}, QColor(150, 130, 92), QColor(214, 196, 150), 0.05f, 5);
    for (int i = 0; i < 40; ++i) {
        // Pebble centres step through the texture by 97 and 61 pixels modulo 256; for example, i =
        // 3 gives (35, 183). Their radii cycle through 1.5, 2.5 and 3.5.
        const double x = (i * 97) % 256, y = (i * 61) % 256;
        t.Circle({x, y}, 1.5 + (i % 3), QColor(120, 110, 96));
    }
    t.Grime({0, 0, 256, 256}, 0.15f, 0.02f);
    return t.Image();
}

} // namespace

void SeafloorModel::Write(const MediaFolder& folder)
{
    folder.WriteText("misc/seafloor.x", XFileWriter::SingleMesh("Seafloor", Build()));
    folder.WritePng("misc/seafloor.png", Texture());
}
