#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// Measurements over pictures, for tests that judge how a picture looks.
class PixelProbe
{
public:
    // Mean absolute difference per channel (0..255) of two equally sized pictures.
    static double MeanDifference(const QImage& a, const QImage& b);
    // Pixels of two equally sized pictures that differ by more than 24 in a channel.
    static int DifferingPixels(const QImage& a, const QImage& b);
    // The average colour of the opaque part of rect (alpha-weighted).
    static QColor MeanColour(const QImage& image, const QRect& rect);
    // Pixels in rect whose red, green and blue all reach at least level.
    static int BrightPixels(const QImage& image, const QRect& rect, int level);
    // Pixels in rect that differ from colour.
    static int PixelsNotEqual(const QImage& image, const QRect& rect, QRgb colour);
};
