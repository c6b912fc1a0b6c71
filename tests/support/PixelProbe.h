#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

#include <functional>

// Measurements over pictures and rendered frames, for tests that judge what
// is shown.
class PixelProbe
{
public:
    // Mean channel levels, 0..255, unrounded.
    struct Rgb {
        double red = 0.0;
        double green = 0.0;
        double blue = 0.0;
        double Sum() const { return red + green + blue; }
    };

    // Mean absolute difference per channel (0..255) of two equally sized pictures.
    static double MeanDifference(const QImage& a, const QImage& b);
    // Pixels of two equally sized pictures that differ by more than 24 in a channel.
    static int DifferingPixels(const QImage& a, const QImage& b);
    // The average colour of the opaque part of rect (alpha-weighted).
    static QColor MeanColour(const QImage& image, const QRect& rect);
    // The plain average of red, green and blue over rect, alpha ignored (a
    // rendered frame's alpha is whatever the drawing left in it).
    static Rgb MeanRgb(const QImage& image, const QRect& rect);
    // Pixels in rect that match.
    static int CountPixels(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& match);
    // Pixels in rect whose red, green and blue all reach at least level.
    static int BrightPixels(const QImage& image, const QRect& rect, int level);
    // Pixels in rect that differ from colour.
    static int PixelsNotEqual(const QImage& image, const QRect& rect, QRgb colour);
};
