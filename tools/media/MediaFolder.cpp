/*
 * Writes named files under one root folder, creating missing parent folders first. Each write
 * throws std::runtime_error with the path when it fails.
 */
#include "MediaFolder.h"

#include <QImage>

#include <fstream>
#include <stdexcept>

MediaFolder::MediaFolder(std::filesystem::path root) : root_(std::move(root)) {}

std::filesystem::path MediaFolder::Prepare(const std::string& name) const
{
    const std::filesystem::path path = root_ / name;
    std::filesystem::create_directories(path.parent_path());
    return path;
}

void MediaFolder::WriteText(const std::string& name, const std::string& text) const
{
    const std::filesystem::path path = Prepare(name);
    // Binary mode writes the text byte for byte.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing first means a failed final flush also sets the state tested next.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + path.string());
}

void MediaFolder::WritePng(const std::string& name, const QImage& image) const
{
    const std::filesystem::path path = Prepare(name);
    if (!image.save(QString::fromStdString(path.string()), "PNG"))
        throw std::runtime_error("cannot write " + path.string());
}
