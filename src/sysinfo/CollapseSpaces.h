#pragma once

#include <QString>

// Every run of spaces becomes one space; other characters are left alone, so a
// single leading space stays.
QString CollapseSpaces(const QString& text);
