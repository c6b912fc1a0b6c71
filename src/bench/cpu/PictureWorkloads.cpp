#include "bench/cpu/PictureWorkloads.h"

#include "bench/cpu/JpegEncoder.h"
#include "bench/cpu/OptimizationBarrier.h"

QImage PictureWorkloads::LoadPicture(const QString& path)
{
    QImage picture;
    if (!picture.load(path, "PNG"))
        return {};
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);
    return picture;
}

QImage PictureWorkloads::ToBitmap(const QImage& picture)
{
    return picture.convertToFormat(QImage::Format_RGB888);
}

bool PictureWorkloads::Conversion(const QString& picturePath, int repetitions)
{
    const QImage picture = LoadPicture(picturePath);
    if (picture.isNull())
        return false;
    for (int n = 0; n < repetitions; ++n) {
        const QImage bitmap = ToBitmap(picture);
        // Read one pixel of each new bitmap so the conversion is observably used.
        KeepResult(*bitmap.constBits());
    }
    return true;
}

qsizetype PictureWorkloads::JpegCompression(const QString& picturePath, int repetitions)
{
    const QImage picture = LoadPicture(picturePath);
    if (picture.isNull())
        return -1;
    const QImage bitmap = ToBitmap(picture);
    qsizetype size = 0;
    for (int n = 0; n < repetitions; ++n) {
        // Each compression works on its own 24-bit copy of the bitmap and
        // discards the previous compressed data.
        const QImage copy = bitmap.copy();
        const QByteArray jpeg = JpegEncoder::Encode(copy, 100);
        if (jpeg.isEmpty())
            return -1;
        size = jpeg.size();
        KeepResult(size);
    }
    return size;
}
