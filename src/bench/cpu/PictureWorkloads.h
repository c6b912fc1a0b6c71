#pragma once

#include <QImage>
#include <QString>

// The picture workloads: PNG decoding, the 24-bit bitmap made from the
// decoded picture, and JPEG compression in memory.
class PictureWorkloads
{
public:
    // The decoded picture (32-bit with alpha), or a null image, and why in
    // error when given, when the file cannot be loaded.
    static QImage LoadPicture(const QString& path, QString* error = nullptr);
    // A new 24-bit bitmap of the picture's size from its colour data; the
    // alpha channel is dropped, not blended.
    static QImage ToBitmap(const QImage& picture);

    // Loads the picture once, then makes and frees the bitmap repetitions
    // times. False, and why in error, when the picture cannot be loaded.
    static bool Conversion(const QString& picturePath, int repetitions, QString* error = nullptr);
    // Loads the picture, makes the bitmap once, then repetitions times
    // encodes a fresh 24-bit copy of it as JPEG at quality 100 into memory.
    // Returns the size of the last encoding, -1 (and why in error) when the
    // picture cannot be loaded or encoded.
    static qsizetype JpegCompression(const QString& picturePath, int repetitions, QString* error = nullptr);
};
