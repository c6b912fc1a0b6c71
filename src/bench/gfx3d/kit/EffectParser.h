#pragma once

#include "bench/gfx3d/kit/EffectDescription.h"

#include <QString>

namespace kit
{

// Reads the text of an effect file (format: see EffectParser.cpp). On an
// error returns false with a message "FILE:LINE: what".
class EffectParser
{
public:
    static bool Parse(const QString& fileName, const QString& text, EffectDescription& out, QString& error);
};

} // namespace kit
