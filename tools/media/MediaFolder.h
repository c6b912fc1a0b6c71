#pragma once

#include <filesystem>
#include <string>

class QImage;

// The folder the media are written into; relative names use '/' and may name subfolders.
// Failures throw std::runtime_error: a half-written media set must fail the build.
class MediaFolder
{
public:
    explicit MediaFolder(std::filesystem::path root);

    void WriteText(const std::string& name, const std::string& text) const;
    void WritePng(const std::string& name, const QImage& image) const;

private:
    std::filesystem::path Prepare(const std::string& name) const;

    std::filesystem::path root_;
};
