#pragma once

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

// Small inputs for the CPU workload tests.
namespace CpuFixtures
{

// A small RGBA picture with varying colour and alpha (alpha 0 included).
inline QImage Picture(int width = 64, int height = 48)
{
    QImage picture(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgba((x * 37) & 0xFF, (y * 53) & 0xFF, (x * y) & 0xFF, (x + y) * 11 & 0xFF));
    return picture;
}

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

inline QByteArray ReadFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace CpuFixtures
