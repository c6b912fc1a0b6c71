/*
 * Loads pictures and solid colours into GL textures: ReadFile turns a file into a QImage,
 * LoadFromImage converts and uploads it with mipmaps, CreateSolid and Fill make and overwrite a
 * one-level texture, and FindMeshTexture resolves a name written in a mesh to a file. Each loader
 * releases what was held first and saves the function table Release later uses.
 */
#include "bench/gfx3d/kit/Texture.h"

#include "bench/gfx3d/kit/TgaImage.h"

#include <QFile>
#include <QFileInfo>
#include <QOpenGLFunctions_3_3_Core>

#include <vector>

namespace kit
{

Texture::~Texture()
{
    Release();
}

bool Texture::LoadFromFile(QOpenGLFunctions_3_3_Core& gl, const QString& path)
{
    // ReadFile's reason is dropped here; only success is reported.
    QString error;
    const QImage image = ReadFile(path, error);
    return !image.isNull() && LoadFromImage(gl, image);
}

QImage Texture::ReadFile(const QString& path, QString& error)
{
    const QString name = QFileInfo(path).fileName();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("%1: cannot open the texture file").arg(name);
        return {};
    }
    const QByteArray bytes = file.readAll();
    // Every TGA goes through our reader: QImage's plugin refuses files
    // without the version 2 footer and run-length encoded ones, which is most
    // of what exporters write, and it is absent where the plugins are not installed.
    QString reason;
    QImage image;
    const bool tga = name.endsWith(QStringLiteral(".tga"), Qt::CaseInsensitive);
    if (tga)
        image = TgaImage::Read(bytes, reason);
    // A .tga that TgaImage rejects still gets QImage's readers, and its reason survives when they
    // fail too; any other file QImage refuses gets the generic reason.
    if (image.isNull() && !image.loadFromData(bytes) && reason.isEmpty())
        reason = QStringLiteral("not a picture QImage reads");
    if (image.isNull())
        error = QStringLiteral("%1: %2").arg(name, reason);
    return image;
}

QString Texture::FindMeshTexture(const QDir& meshFolder, const QString& written)
{
    // Paths are joined here, not by QDir or QFileInfo: those take a name beginning with ':' for
    // one of the program's own resources, where a file of the mesh's folder is meant.
    const QString base = meshFolder.absolutePath() + u'/';
    const auto inFolder = [&base](const QString& name) { return QDir::cleanPath(base + name); };
    QString path = written;
    path.replace(u'\\', u'/');
    // For "C:\art\skin.tga", when neither it nor "C:/art/skin.tga" is a file under the mesh
    // folder, "skin.tga" is tried next, then matched in any letter case.
    for (const QString& candidate : {written, path}) {
        // A leading '/' means an absolute path; anything else is taken relative to the mesh
        // folder.
        const QString asWritten = candidate.startsWith(u'/') ? QDir::cleanPath(candidate) : inFolder(candidate);
        if (!candidate.isEmpty() && QFileInfo(asWritten).isFile())
            return asWritten;
    }
    QString name = path.section(u'/', -1);
    if (name.size() > 2 && name[1] == u':' && name[0].isLetter())
        name.remove(0, 2); // "C:skin.tga", relative to a drive's current folder
    if (name.isEmpty())
        return {};
    if (QFileInfo(inFolder(name)).isFile())
        return inFolder(name);
    const QStringList files = meshFolder.entryList(QDir::Files | QDir::Hidden, QDir::Name);
    // Hidden files are listed too, and the listing's own spelling is returned so the path exists
    // on case-sensitive file systems.
    for (const QString& file : files)
        if (file.compare(name, Qt::CaseInsensitive) == 0)
            return inFolder(file);
    return {};
}

bool Texture::LoadFromImage(QOpenGLFunctions_3_3_Core& gl, const QImage& image)
{
    Release();
    if (image.isNull())
        return false;
    // RGBA8888 stores bytes R, G, B, A in memory, matching GL_RGBA with GL_UNSIGNED_BYTE.
    const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
    gl_ = &gl;
    width_ = rgba.width();
    height_ = rgba.height();
    gl.glGenTextures(1, &id_);
    gl.glBindTexture(GL_TEXTURE_2D, id_);
    gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Row length in pixels is bytesPerLine / 4; it is reset right after because pixel-store state
    // belongs to the context and would change later uploads.
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rgba.bytesPerLine() / 4));
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width_, height_, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.constBits());
    gl.glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    gl.glGenerateMipmap(GL_TEXTURE_2D);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    return true;
}

bool Texture::CreateSolid(QOpenGLFunctions_3_3_Core& gl, int width, int height, std::uint32_t argb)
{
    Release();
    // Zero or negative sizes return false with nothing held, because Release already ran.
    if (width <= 0 || height <= 0)
        return false;
    gl_ = &gl;
    width_ = width;
    height_ = height;
    gl.glGenTextures(1, &id_);
    gl.glBindTexture(GL_TEXTURE_2D, id_);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // One level only, so the minifying filter must not use mipmaps.
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    Fill(argb);
    return true;
}

void Texture::Fill(std::uint32_t argb)
{
    if (!gl_ || !id_)
        return;
    // 0xAARRGGBB becomes bytes R, G, B, A: 0x80FF0000 gives FF, 00, 00, 80.
    const std::uint8_t texel[4] = {static_cast<std::uint8_t>(argb >> 16), static_cast<std::uint8_t>(argb >> 8),
                                   static_cast<std::uint8_t>(argb), static_cast<std::uint8_t>(argb >> 24)};
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width_) * height_ * 4);
    for (std::size_t i = 0; i < pixels.size(); i += 4)
        std::copy(texel, texel + 4, pixels.begin() + static_cast<std::ptrdiff_t>(i));
    gl_->glBindTexture(GL_TEXTURE_2D, id_);
    gl_->glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    gl_->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    gl_->glBindTexture(GL_TEXTURE_2D, 0);
}

void Texture::Release()
{
    // Without both a saved table and a name there is nothing to delete.
    if (gl_ && id_)
        gl_->glDeleteTextures(1, &id_);
    id_ = 0;
    width_ = height_ = 0;
    gl_ = nullptr;
}

} // namespace kit
