#include "SeafloorModel.h"

#include "MediaFolder.h"
#include "MeshBuilder.h"
#include "TexturePainter.h"
#include "ValueNoise.h"
#include "XFileWriter.h"

#include <cmath>

namespace
{

MeshData build()
{
    MeshData mesh;
    mesh.materials.push_back({glm::vec4(1.0f), 2.0f, glm::vec3(0.05f), glm::vec3(0.0f), "seafloor.png"});
    MeshBuilder m(mesh);
    m.setUv({0, 0, 8, 8});
    // Drawn scaled by 0.3 and lifted by 1.5, the ground then lies near y = -1, under the character.
    const ValueNoise noise(0x5eaf);
    m.heightField(-20.0f, -20.0f, 20.0f, 20.0f, 48, 48, [&noise](float x, float z) {
        const float dunes = (noise.fractal(x * 0.08f + 50.0f, z * 0.08f + 50.0f, 4) - 0.5f) * 2.4f;
        const float ripples = 0.08f * std::sin(x * 1.3f + 2.0f * noise.at(x * 0.2f, z * 0.2f));
        return -8.3f + dunes + ripples;
    });
    return mesh;
}

QImage texture()
{
    TexturePainter t(256, 256, 0x5a4d);
    t.noise({0, 0, 256, 256}, QColor(150, 130, 92), QColor(214, 196, 150), 0.05f, 5);
    for (int i = 0; i < 40; ++i) {
        const double x = (i * 97) % 256, y = (i * 61) % 256;
        t.circle({x, y}, 1.5 + (i % 3), QColor(120, 110, 96));
    }
    t.grime({0, 0, 256, 256}, 0.15f, 0.02f);
    return t.image();
}

} // namespace

void SeafloorModel::write(const MediaFolder& folder)
{
    folder.writeText("misc/seafloor.x", XFileWriter::singleMesh("Seafloor", build()));
    folder.writePng("misc/seafloor.png", texture());
}
