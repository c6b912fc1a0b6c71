#pragma once

#include <QByteArray>

class QImage;

// Baseline JPEG encoding with libjpeg-turbo into memory: the library's
// defaults (4:2:0 subsampling, standard Huffman tables, no progressive or
// optimised coding) at the given quality.
class JpegEncoder
{
public:
    // Encodes a 24-bit RGB picture (QImage::Format_RGB888). Returns an empty
    // array for any other format, an empty picture or a library error.
    static QByteArray Encode(const QImage& rgb, int quality);
};
