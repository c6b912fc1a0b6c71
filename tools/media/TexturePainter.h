#pragma once

#include "ValueNoise.h"

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QPolygonF>
#include <QRect>
#include <QRectF>

// Paints a texture from noise and simple shapes; deterministic for a given seed.
class TexturePainter
{
public:
    TexturePainter(int width, int height, std::uint32_t seed);

    // Mixes two colours by fractal noise; scale is the noise features per pixel.
    void Noise(const QRect& area, QColor dark, QColor light, float scale, int octaves = 4);
    // Darkens or lightens by noise, amount in [0, 1].
    void Grime(const QRect& area, float amount, float scale);
    void Rect(const QRectF& area, QColor colour);
    void Frame(const QRectF& area, QColor colour, double width);
    void Circle(QPointF centre, double radius, QColor colour) { Ellipse(centre, radius, radius, colour); }
    void Ellipse(QPointF centre, double radiusX, double radiusY, QColor colour);
    void Line(QPointF from, QPointF to, QColor colour, double width);
    void Polygon(const QPolygonF& points, QColor colour);
    // Staggered bricks or stones, each with its own tint, separated by mortar.
    void Bricks(const QRect& area, int rows, int columns, QColor brick, QColor mortar, int mortarWidth);
    // Diagonal stripes of two colours.
    void Stripes(const QRect& area, QColor a, QColor b, int period);

    const QImage& Image() const { return image_; }

private:
    QImage image_;
    ValueNoise noise_;
};
