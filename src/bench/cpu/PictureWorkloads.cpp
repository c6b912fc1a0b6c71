/*
 * Loads a PNG as 32-bit ARGB and times two uses of it: repeated conversion to a 24-bit RGB bitmap,
 * and repeated in-memory JPEG encoding of copies of that bitmap. Failures return false or -1 and
 * put a message for the user into the optional error string through Say. KeepResult makes sure
 * each discarded result is still computed.
 */
#include "bench/cpu/PictureWorkloads.h"

#include "bench/cpu/JpegEncoder.h"
#include "bench/cpu/OptimizationBarrier.h"

#include <QFileInfo>

namespace
{

// Lets every caller pass a null error pointer without checking it first.
void Say(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QImage PictureWorkloads::LoadPicture(const QString& path, QString* error)
{
    QImage picture;
    if (!picture.load(path, "PNG")) {
        const QFileInfo file(path);
        const QString name = u'"' + file.fileName() + u'"';
        // The reasons are tried in order: the file is missing, the path is not a regular file, or
        // the file is there but does not decode as PNG.
        if (!file.exists())
            Say(error, QStringLiteral("Brak obrazu %1.").arg(name));
        else if (!file.isFile())
            Say(error, QStringLiteral("%1 nie jest plikiem obrazu.").arg(name));
        else
            Say(error, QStringLiteral("Plik %1 nie jest poprawnym obrazem PNG.").arg(name));
        return {};
    }
    // Normalising to ARGB32 gives both workloads the same source format, however the PNG stored
    // its pixels.
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    return picture;
}

QImage PictureWorkloads::ToBitmap(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_RGB888);
}

bool PictureWorkloads::Conversion(const QString& picturePath, int repetitions, QString* error)
{
    const QImage picture = LoadPicture(picturePath, error);
    if (picture.isNull())
        return false;
    for (int n = 0; n < repetitions; ++n) {
        // A new bitmap is made and freed on every repetition. A null result is taken as an
        // allocation failure.
        const QImage bitmap = ToBitmap(picture);
        if (bitmap.isNull()) {
            Say(error, QStringLiteral("Brak pamięci na bitmapę obrazu."));
            return false;
        }
        // Read one pixel of each new bitmap so the conversion is observably used.
        KeepResult(*bitmap.constBits());
    }
    return true;
}

qsizetype PictureWorkloads::JpegCompression(const QString& picturePath, int repetitions, QString* error)
{
    const QImage picture = LoadPicture(picturePath, error);
    if (picture.isNull())
        return -1;
    // The bitmap is made once, outside the loop, so only the copy and the encoding are repeated.
    const QImage bitmap = ToBitmap(picture);
    if (bitmap.isNull()) {
        Say(error, QStringLiteral("Brak pamięci na bitmapę obrazu."));
        return -1;
    }
    qsizetype size = 0;
    for (int n = 0; n < repetitions; ++n) {
        // Each compression works on its own 24-bit copy of the bitmap and
        // discards the previous compressed data.
        const QImage copy = bitmap.copy();
        // Encode returns an empty array for a wrong format or any libjpeg error, so an empty
        // result is treated as failure.
        const QByteArray jpeg = JpegEncoder::Encode(copy, 100);
        if (jpeg.isEmpty()) {
            Say(error,
                QStringLiteral("Nie można zakodować obrazu \"%1\" jako JPEG.").arg(QFileInfo(picturePath).fileName()));
            return -1;
        }
        // Only the last encoding's size is kept, and repetitions of 0 return 0.
        size = jpeg.size();
        KeepResult(size);
    }
    return size;
}
