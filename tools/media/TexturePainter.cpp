/*
 * Paints procedural textures into an RGB image. Noise, Grime and Stripes read and write pixels
 * directly, clipped to the image. The shape calls open a short-lived QPainter on the same image,
 * and Bricks combines both kinds. Every noise value comes from the one ValueNoise seeded at
 * construction, so the same calls in the same order give the same picture.
 */
#include "TexturePainter.h"

#include <QPainter>
#include <QPen>

#include <algorithm>

namespace
{

// Blends each channel linearly with rounding, after clamping t to [0, 1]; for example, red 100 to
// 200 at t = 0.25 gives 125. Alpha is not carried over.
QColor Mix(QColor a, QColor b, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    auto channel = [t](int x, int y) {
        return static_cast<int>(static_cast<float>(x) + (static_cast<float>(y - x)) * t + 0.5f);
    };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

} // namespace

TexturePainter::TexturePainter(int width, int height, std::uint32_t seed)
    : image_(width, height, QImage::Format_RGB32), noise_(seed)
{
    image_.fill(Qt::white);
}

void TexturePainter::Noise(const QRect& area, QColor dark, QColor light, float scale, int octaves)
{
    // QRect's right and bottom edges are inclusive, hence the <= bounds. The noise value is the
    // mix factor, so values outside [0, 1] saturate at dark or light.
    const QRect r = area.intersected(image_.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image_.setPixelColor(
                x, y,
                Mix(dark, light,
                    noise_.Fractal(static_cast<float>(x) * scale, static_cast<float>(y) * scale, octaves)));
}

void TexturePainter::Grime(const QRect& area, float amount, float scale)
{
    const QRect r = area.intersected(image_.rect());
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x) {
            // The +100 offset samples a different stretch of the noise than Noise does at the same
            // pixel. With amount 0.15, n = 0.8 gives f = 1.09, so 200 becomes 218; results clamp
            // to 255.
            const float n = noise_.Fractal(static_cast<float>(x) * scale + 100.0f, static_cast<float>(y) * scale, 3);
            const float f = 1.0f + (n - 0.5f) * 2.0f * amount;
            const QColor c = image_.pixelColor(x, y);
            auto ch = [f](int v) { return std::clamp(static_cast<int>(static_cast<float>(v) * f), 0, 255); };
            image_.setPixelColor(x, y, QColor(ch(c.red()), ch(c.green()), ch(c.blue())));
        }
    }
}

void TexturePainter::Rect(const QRectF& area, QColor colour)
{
    QPainter p(&image_);
    p.fillRect(area, colour);
}

void TexturePainter::Frame(const QRectF& area, QColor colour, double width)
{
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, width));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area);
}

void TexturePainter::Ellipse(QPointF centre, double radiusX, double radiusY, QColor colour)
{
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, radiusX, radiusY);
}

void TexturePainter::Line(QPointF from, QPointF to, QColor colour, double width)
{
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(from, to);
}

void TexturePainter::Polygon(const QPolygonF& points, QColor colour)
{
    QPainter p(&image_);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPolygon(points);
}

void TexturePainter::Bricks(const QRect& area, int rows, int columns, QColor brick, QColor mortar, int mortarWidth)
{
    Rect(area, mortar);
    const double h = static_cast<double>(area.height()) / rows;
    const double w = static_cast<double>(area.width()) / columns;
    for (int row = 0; row < rows; ++row) {
        // Odd rows shift by half a brick. Starting at column -1 lets that row's partial first
        // brick fill the left edge, while x0 and x1 clip every brick to the area.
        const double shift = (row % 2) * w / 2.0;
        for (int col = -1; col < columns; ++col) {
            const double x0 = std::max<double>(area.left(), area.left() + col * w + shift);
            const double x1 = std::min<double>(area.left() + area.width(), area.left() + (col + 1) * w + shift);
            if (x1 <= x0)
                continue;
            // Lattice values under 0.5 pull the brick towards black and values above 0.5 pull it
            // towards white, by the size of the tint.
            const float tint = noise_.Lattice(row, col) * 0.35f - 0.175f;
            const QColor c = Mix(brick, tint < 0 ? QColor(0, 0, 0) : QColor(255, 255, 255), std::abs(tint));
            // Each brick is inset by mortarWidth at its left and top but still ends at x1, so
            // mortar shows along those two edges.
            const QRect cell(static_cast<int>(x0) + mortarWidth, static_cast<int>(area.top() + row * h) + mortarWidth,
                             static_cast<int>(x1 - x0) - mortarWidth, static_cast<int>(h) - mortarWidth);
            Noise(cell, c.darker(125), c.lighter(110), 0.08f, 3);
        }
    }
}

void TexturePainter::Stripes(const QRect& area, QColor a, QColor b, int period)
{
    const QRect r = area.intersected(image_.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            image_.setPixelColor(x, y, ((x + y) / period) % 2 == 0 ? a : b);
}
