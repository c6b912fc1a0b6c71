/*
 * Writes each input as a 7z archive into one scratch folder and extracts it twice, once flat and
 * once as a tree. It then checks that nothing appears beside the two destinations, that only
 * regular files and folders were made, and that the count Extract returns is at least the number
 * of files found flat. Each run removes all it made, so the next input starts from a root that
 * holds nothing.
 */
#include "FuzzInput.h"
#include "archive/SevenZipExtractor.h"

#include <QTemporaryDir>

#include <filesystem>

namespace fs = std::filesystem;

namespace
{

// Everything below the folder is a plain folder or a regular file: no links, no devices.
void RequirePlainTree(const fs::path& folder)
{
    std::error_code error;
    // An error ends the walk quietly, so a destination that was never created is not a finding.
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_type type = it->symlink_status().type();
        fuzz::Require(type == fs::file_type::regular || type == fs::file_type::directory,
                      "extraction writes only files and folders");
    }
}

} // namespace

// The input is the archive. The scratch root holds only the archive and the two
// destinations; anything else appearing there was written outside them.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Static, so the folder is made once per fuzzing process and removed at exit.
    static QTemporaryDir scratch;
    const fs::path root = scratch.path().toStdString();
    const fs::path archive = root / "input.7z";
    const fs::path flat = root / "flat";
    const fs::path tree = root / "tree";
    {
        std::FILE* file = std::fopen(archive.c_str(), "wb");
        if (!file || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
            std::abort();
    }

    const int written = SevenZipExtractor::Extract(QString::fromStdString(archive), QString::fromStdString(flat));
    fuzz::Require(written >= 0, "the file count is never negative");
    // Only tree is created beforehand; flat may still be missing after Extract, hence the exists
    // check below.
    fs::create_directory(tree);
    (void)SevenZipExtractor::ExtractTree(QString::fromStdString(archive), QString::fromStdString(tree));

    for (const fs::directory_entry& entry : fs::directory_iterator(root))
        fuzz::Require(entry.path() == archive || entry.path() == flat || entry.path() == tree,
                      "nothing is written beside the destination");
    RequirePlainTree(flat);
    RequirePlainTree(tree);
    std::size_t flatFiles = 0;
    if (fs::exists(flat))
        for (const fs::directory_entry& entry : fs::directory_iterator(flat)) {
            fuzz::Require(entry.is_regular_file(), "flat extraction makes no folders");
            ++flatFiles;
        }
    fuzz::Require(flatFiles <= static_cast<std::size_t>(written), "every file written is counted");
    // Clearing everything keeps the root check above valid for the next input.
    fs::remove_all(flat);
    fs::remove_all(tree);
    fs::remove(archive);
    return 0;
}
