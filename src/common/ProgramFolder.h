#pragma once

#include <QString>

// The folder of the running executable, with a trailing '/'. Every data path
// is built anew from it at each use.
QString ProgramFolder();
