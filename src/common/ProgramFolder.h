#pragma once

#include <QString>

// The folder of the running executable, with a trailing '/'. Every data path
// is built anew from it at each use.
QString ProgramFolder();

// Whether folder is this user's own program folder, one the program may write
// its data and updates into: the running (effective) user owns it, its
// owner's write bit is set and the system lets that user write (no read-only
// mount, no ACL against it), and it is no system-wide installation, that is,
// it lies neither below /usr nor below /opt, where the package manager (or an
// administrator's install) keeps it. So a folder of another user, a folder
// made read-only and an installed folder run with sudo are all left alone,
// while root's own build folder stays root's.
bool ProgramFolderIsOurs(const QString& folder);
