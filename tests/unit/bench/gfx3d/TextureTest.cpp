#include "bench/gfx3d/kit/Texture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace kit;

TEST(Texture, MeshTexturesAreFoundAsWrittenElseByFileNameInTheMeshFolder)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir folder(dir.path());
    ASSERT_TRUE(folder.mkpath(QStringLiteral("maps/sub")));
    for (const char* name : {"skin.tga", "Face.PNG", "maps/sub/skin.tga", "maps/cloth.png", ":logo.png"}) {
        QFile file(folder.path() + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const struct {
        const char* written;
        const char* found; // relative to the mesh folder; empty: none
    } cases[] = {
        {"skin.tga", "skin.tga"},
        {".\\skin.tga", "skin.tga"},
        {"maps\\sub\\skin.tga", "maps/sub/skin.tga"}, // the folder as written wins over the mesh folder
        {"maps/sub/skin.tga", "maps/sub/skin.tga"},
        {"C:\\art\\skin.tga", "skin.tga"},
        {"C:skin.tga", "skin.tga"},
        {"\\\\server\\share\\SKIN.TGA", "skin.tga"},
        {"C:\\art\\face.png", "Face.PNG"},
        {"/home/artist/face.png", "Face.PNG"},
        {"textures\\cloth.png", ""}, // only in a subfolder the name does not give
        {"maps", ""},                // a folder is no texture
        {"C:\\art\\", ""},
        // A file of the folder, though Qt takes a name beginning with a colon for a program resource.
        {":logo.png", ":logo.png"},
        {"art\\:logo.png", ":logo.png"},
        {":LOGO.png", ":logo.png"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        const QString found = Texture::FindMeshTexture(folder, QString::fromLatin1(c.written));
        EXPECT_EQ(found.toStdString(),
                  *c.found ? (folder.path() + u'/' + QString::fromLatin1(c.found)).toStdString() : std::string());
    }
}
