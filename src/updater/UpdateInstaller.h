#pragma once

#include <QString>

#include <functional>

// Puts a new version of the program in place from an update archive, all or
// nothing: the archive is unpacked into a staging folder first, and the
// program folder changes only when every entry was accepted and read back
// intact. Files are then moved over one by one; should one move fail, every
// file moved so far is taken back and the replaced files are restored.
class UpdateInstaller
{
public:
    // Hears, after each piece unpacked, how many bytes of the total are written.
    using Progress = std::function<void(qint64 written, qint64 total)>;

    // True when the whole archive is now installed in programFolder. An
    // archive that declares more than maxUnpackedBytes is refused before
    // anything is written; one that unpacks to more than it declared is
    // stopped at the limit all the same.
    static bool Install(const QString& archive, const QString& programFolder, qint64 maxUnpackedBytes,
                        const Progress& progress = {});

    // Removes what an installation that was killed left beside or inside
    // programFolder: its staging folders, which may hold a whole unpacked
    // version. Only while no other installation can run.
    static void RemoveLeftovers(const QString& programFolder);
};
