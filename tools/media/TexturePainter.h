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
    void noise(const QRect& area, QColor dark, QColor light, float scale, int octaves = 4);
    // Darkens or lightens by noise, amount in [0, 1].
    void grime(const QRect& area, float amount, float scale);
    void rect(const QRectF& area, QColor colour);
    void frame(const QRectF& area, QColor colour, double width);
    void circle(QPointF centre, double radius, QColor colour) { ellipse(centre, radius, radius, colour); }
    void ellipse(QPointF centre, double radiusX, double radiusY, QColor colour);
    void line(QPointF from, QPointF to, QColor colour, double width);
    void polygon(const QPolygonF& points, QColor colour);
    // Staggered bricks or stones, each with its own tint, separated by mortar.
    void bricks(const QRect& area, int rows, int columns, QColor brick, QColor mortar, int mortarWidth);
    // Diagonal stripes of two colours.
    void stripes(const QRect& area, QColor a, QColor b, int period);

    const QImage& image() const { return image_; }

private:
    QImage image_;
    ValueNoise noise_;
};
