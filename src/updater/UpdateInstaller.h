#pragma once

#include <QString>

// Puts a new version of the program in place from an update archive, all or
// nothing: the archive is unpacked into a staging folder first, and the
// program folder changes only when every entry was accepted and read back
// intact. Files are then moved over one by one; should one move fail, every
// file moved so far is taken back and the replaced files are restored.
class UpdateInstaller
{
public:
    // True when the whole archive is now installed in programFolder.
    static bool Install(const QString& archive, const QString& programFolder);
};
