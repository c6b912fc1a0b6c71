#include "support/GuiTestApp.h"

#include "bench/gfx3d/kit/Mesh.h"

#include <QFile>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QTemporaryDir>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

using namespace kit;

namespace
{

// One textured triangle; its texture named as an exporter on another system writes it.
QByteArray MeshNaming(const char* texture)
{
    return QByteArrayLiteral("xof 0303txt 0032\n"
                             "Mesh Tri {\n"
                             "  3; 0.0;0.0;0.0;, 0.0;1.0;0.0;, 1.0;0.0;0.0;;\n"
                             "  1; 3;0,1,2;;\n"
                             "  MeshTextureCoords { 3; 0.0;0.0;, 0.0;1.0;, 1.0;0.0;; }\n"
                             "  MeshMaterialList {\n"
                             "    1; 1; 0;;\n"
                             "    Material {\n"
                             "      1.0;1.0;1.0;1.0;; 0.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
                             "      TextureFilename { \"") +
           texture +
           QByteArrayLiteral("\"; }\n"
                             "    }\n"
                             "  }\n"
                             "}\n");
}

// An uncompressed 32-bit TGA (version 2, with the footer Qt's reader needs), rows stored bottom
// first as most painting programs write them. Pixels are given top row first, 0xAARRGGBB.
QByteArray Tga(int width, int height, const std::vector<std::uint32_t>& pixels)
{
    QByteArray tga(18, '\0');
    tga[2] = 2; // true colour, uncompressed
    qToLittleEndian<quint16>(static_cast<quint16>(width), tga.data() + 12);
    qToLittleEndian<quint16>(static_cast<quint16>(height), tga.data() + 14);
    tga[16] = 32;
    tga[17] = 8; // eight alpha bits, origin at the bottom left
    for (int y = height - 1; y >= 0; --y)
        for (int x = 0; x < width; ++x) {
            const std::uint32_t argb = pixels[static_cast<std::size_t>(y * width + x)];
            tga.append(static_cast<char>(argb & 0xFF));
            tga.append(static_cast<char>((argb >> 8) & 0xFF));
            tga.append(static_cast<char>((argb >> 16) & 0xFF));
            tga.append(static_cast<char>(argb >> 24));
        }
    tga.append(QByteArray(8, '\0')); // no extension area, no developer directory
    tga.append("TRUEVISION-XFILE.", 18);
    return tga;
}

void Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

} // namespace

// A current GL 3.3 context, and the check of a 3 × 2 texture against its
// picture (0xAARRGGBB texels, top row first, as the picture is drawn).
class MeshTexture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!EnsureGuiApp())
            GTEST_SKIP() << "no X display";
        QSurfaceFormat format;
        format.setVersion(3, 3);
        format.setProfile(QSurfaceFormat::CoreProfile);
        surface_ = std::make_unique<QOffscreenSurface>();
        surface_->setFormat(format);
        surface_->create();
        context_ = std::make_unique<QOpenGLContext>();
        context_->setFormat(format);
        ASSERT_TRUE(context_->create());
        ASSERT_TRUE(context_->makeCurrent(surface_.get()));
        gl_ = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(context_.get());
        ASSERT_NE(gl_, nullptr);
    }
    void TearDown() override
    {
        if (context_)
            context_->doneCurrent();
    }

    void ExpectTexels(unsigned texture, const std::vector<std::uint32_t>& picture)
    {
        gl_->glBindTexture(GL_TEXTURE_2D, texture);
        GLint width = 0;
        GLint height = 0;
        gl_->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        gl_->glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        EXPECT_EQ(width, 3);
        EXPECT_EQ(height, 2);
        std::array<std::uint8_t, 3 * 2 * 4> texels{};
        gl_->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        gl_->glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        for (std::size_t i = 0; i < picture.size(); ++i) {
            const std::uint32_t argb = picture[i];
            EXPECT_EQ(texels[i * 4 + 0], (argb >> 16) & 0xFF) << "texel " << i;
            EXPECT_EQ(texels[i * 4 + 1], (argb >> 8) & 0xFF) << "texel " << i;
            EXPECT_EQ(texels[i * 4 + 2], argb & 0xFF) << "texel " << i;
            EXPECT_EQ(texels[i * 4 + 3], argb >> 24) << "texel " << i;
        }
        gl_->glBindTexture(GL_TEXTURE_2D, 0);
    }

    // Made once the application object exists.
    std::unique_ptr<QOffscreenSurface> surface_;
    std::unique_ptr<QOpenGLContext> context_;
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
};

TEST_F(MeshTexture, TexturesNamedWithForeignFoldersLoadFromTheMeshFolder)
{

    // 3 × 2 texels: red, green, blue over white, black, half-transparent grey.
    const std::vector<std::uint32_t> picture = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                                                0xFFFFFFFFu, 0xFF000000u, 0x80808080u};
    const char* const names[] = {"C:\\\\art\\\\maps\\\\Skin.TGA", ".\\\\skin.tga", "D:\\\\skin.tga"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        Write(dir.filePath(QStringLiteral("tri.x")), MeshNaming(name));
        Write(dir.filePath(QStringLiteral("skin.tga")), Tga(3, 2, picture));
        Mesh mesh;
        ASSERT_TRUE(mesh.Create(*gl_, dir.filePath(QStringLiteral("tri.x")))) << mesh.LastError().toStdString();
        const unsigned texture = mesh.TextureOf(0);
        ASSERT_NE(texture, 0u) << "the texture was not found";
        ExpectTexels(texture, picture);
        mesh.Destroy();
    }
}

// Most .tga files exporters write have no version 2 footer and are run-length encoded.
TEST_F(MeshTexture, RunLengthTgaTextureWithoutFooterLoads)
{

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    Write(dir.filePath(QStringLiteral("tri.x")), MeshNaming("C:\\\\art\\\\skin.tga"));
    // 3 × 2, 32-bit, rows from the bottom: a raw white texel, a run of three
    // half-transparent texels across the row end, raw green and blue.
    Write(dir.filePath(QStringLiteral("skin.tga")), QByteArray::fromHex("00000a000000000000000000030002002008"
                                                                        "00ffffffff 8256341280 0100ff00ffff0000ff"));
    Mesh mesh;
    ASSERT_TRUE(mesh.Create(*gl_, dir.filePath(QStringLiteral("tri.x")))) << mesh.LastError().toStdString();
    const unsigned texture = mesh.TextureOf(0);
    ASSERT_NE(texture, 0u) << "the texture did not load";
    // Top row first: half-transparent, green, blue over white and two half-transparent.
    ExpectTexels(texture, {0x80123456u, 0xFF00FF00u, 0xFF0000FFu, 0xFFFFFFFFu, 0x80123456u, 0x80123456u});
    mesh.Destroy();
}
