#pragma once

#include <QDir>
#include <QImage>
#include <QString>

#include <cstdint>

class QOpenGLFunctions_3_3_Core;

namespace kit
{

// A 2D RGBA8 texture. Pictures are stored top row first, so texture
// coordinate v = 0 is the top of the picture.
class Texture
{
public:
    Texture() = default;
    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    // Any picture ReadFile reads, with a full mipmap chain. False when the file
    // is missing or unreadable (nothing is held then).
    bool LoadFromFile(QOpenGLFunctions_3_3_Core& gl, const QString& path);
    // A ".tga" file through TgaImage, anything else (and a ".tga" that is
    // another format under that name) through QImage. Null with "NAME: reason"
    // in error when the file is missing or no reader takes it.
    static QImage ReadFile(const QString& path, QString& error);
    bool LoadFromImage(QOpenGLFunctions_3_3_Core& gl, const QImage& image);
    // The file a mesh names as its texture. Exporters on other systems write
    // folders with backslashes ("C:\\art\\skin.tga"): the name as written
    // (relative to the mesh's folder) is tried first, then its file name in
    // the mesh's folder, then that name in any letter case. Empty when none exists.
    static QString FindMeshTexture(const QDir& meshFolder, const QString& written);
    // width × height texels of one colour, 0xAARRGGBB, one level.
    bool CreateSolid(QOpenGLFunctions_3_3_Core& gl, int width, int height, std::uint32_t argb);
    // Overwrites every texel of a texture made by CreateSolid.
    void Fill(std::uint32_t argb);
    void Release();

    unsigned Id() const { return id_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

private:
    QOpenGLFunctions_3_3_Core* gl_ = nullptr;
    unsigned id_ = 0;
    int width_ = 0;
    int height_ = 0;
};

} // namespace kit
