#pragma once

#include <QImage>
#include <QRandomGenerator>

#include <algorithm>
#include <cmath>

// A 1024 x 768 RGBA test picture: colourful detail on a dark background,
// with enough noise to make a PNG of a couple of megabytes like the real one.
inline QImage TestPicture()
{
    QImage picture(1024, 768, QImage::Format_ARGB32);
    picture.fill(qRgba(12, 14, 20, 255));
    QRandomGenerator random(73);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const double v = std::sin(x * 0.013) * std::cos(y * 0.021) + std::sin((x + y) * 0.007);
            const int noise = static_cast<int>(random.bounded(24));
            const int r = std::clamp(static_cast<int>(40 + 90 * v) + noise, 0, 255);
            const int g = std::clamp(static_cast<int>(30 + 60 * std::sin(v * 3)) + noise, 0, 255);
            const int b = std::clamp(static_cast<int>(60 + 80 * std::cos(v * 2)) + noise, 0, 255);
            line[x] = qRgba(r, g, b, 200 + static_cast<int>(random.bounded(56)));
        }
    }
    return picture;
}
