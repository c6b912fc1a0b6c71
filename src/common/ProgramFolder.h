#pragma once

#include <QString>

// The folder of the running executable, with a trailing '/'. Every data path
// is built anew from it at each use.
QString ProgramFolder();

// Whether this user may write to folder by its permission bits, as for an
// ordinary user even when running as root: a folder made read-only (a
// system-wide installation) is not written to, by root neither.
bool FolderIsWritable(const QString& folder);
