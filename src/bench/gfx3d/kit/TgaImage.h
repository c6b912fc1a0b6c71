#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace kit
{

// Reads TGA pictures as exporters and paint programs write them: with or
// without the version 2 footer, uncompressed or run-length encoded (runs may
// cross rows), true colour (15, 16, 24, 32 bits), grey (8 bits, 16 with alpha)
// and colour-mapped (8 or 16-bit indices into a 15, 16, 24 or 32-bit map),
// rows stored from either edge, either direction.
//
// Alpha comes from the attribute bits of a pixel (or map entry) when the
// header declares any; a file declaring none is opaque whatever its fourth
// byte or top bit holds, and so is one whose version 2 extension area says
// the bits hold no alpha. Alpha it calls pre-multiplied stays so.
class TgaImage
{
public:
    // Larger pictures are refused before anything is allocated.
    static constexpr qint64 kMaxPixels = qint64(16384) * 16384;

    // The picture top row first, Format_ARGB32 (or Format_ARGB32_Premultiplied)
    // when it has alpha, else Format_RGB32. Null with the reason in error for
    // anything malformed; nothing is read past the end of bytes.
    static QImage Read(const QByteArray& bytes, QString& error);
};

} // namespace kit
