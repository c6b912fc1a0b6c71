/*
 * Compares and samples pictures pixel by pixel after converting each to 32-bit ARGB, so scan lines
 * read directly as QRgb whatever the source format. Pairwise measures return -1 for pictures of
 * unequal size. Region measures clip the rectangle to the image first, and the counters and the
 * RGB mean share CountPixels as their one loop.
 */
#include "support/PixelProbe.h"

#include <algorithm>
#include <cstdlib>

namespace
{

// Format_ARGB32 is not premultiplied, so qRed and the others read the stored channel levels
// directly.
QImage Plain(const QImage& image)
{
    return image.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

double PixelProbe::MeanDifference(const QImage& a, const QImage& b)
{
    // Equal sizes and a non-null a mean b is non-null as well.
    if (a.size() != b.size() || a.isNull())
        return -1.0;
    const QImage pa = Plain(a), pb = Plain(b);
    double sum = 0.0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(pa.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x) {
            sum += std::abs(qRed(la[x]) - qRed(lb[x])) + std::abs(qGreen(la[x]) - qGreen(lb[x])) +
                   std::abs(qBlue(la[x]) - qBlue(lb[x])) + std::abs(qAlpha(la[x]) - qAlpha(lb[x]));
        }
    }
    // Four channels per pixel: two 2x2 pictures differing by 255 in one channel of one pixel give
    // 255/16, about 15.9.
    return sum / (4.0 * pa.width() * pa.height());
}

int PixelProbe::DifferingPixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size() || a.isNull())
        return -1;
    const QImage pa = Plain(a), pb = Plain(b);
    int count = 0;
    for (int y = 0; y < pa.height(); ++y) {
        const auto* la = reinterpret_cast<const QRgb*>(pa.constScanLine(y));
        const auto* lb = reinterpret_cast<const QRgb*>(pb.constScanLine(y));
        for (int x = 0; x < pa.width(); ++x) {
            const int d = std::max({std::abs(qRed(la[x]) - qRed(lb[x])), std::abs(qGreen(la[x]) - qGreen(lb[x])),
                                    std::abs(qBlue(la[x]) - qBlue(lb[x])), std::abs(qAlpha(la[x]) - qAlpha(lb[x]))});
            // Only the largest channel difference decides, so a pixel counts once however many
            // channels exceed 24.
            count += d > 24 ? 1 : 0;
        }
    }
    return count;
}

QColor PixelProbe::MeanColour(const QImage& image, const QRect& rect)
{
    const QImage p = Plain(image);
    double r = 0, g = 0, b = 0, weight = 0;
    const QRect area = rect.intersected(p.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            // A fully transparent pixel adds nothing, and a half-transparent one adds half its
            // colour.
            const double a = qAlpha(line[x]) / 255.0;
            r += qRed(line[x]) * a;
            g += qGreen(line[x]) * a;
            b += qBlue(line[x]) * a;
            weight += a;
        }
    }
    // An empty area or an all-transparent one ends here as transparent black.
    if (weight == 0)
        return QColor(0, 0, 0, 0);
    // The result is opaque, and the conversion to int truncates rather than rounds.
    return QColor(int(r / weight), int(g / weight), int(b / weight));
}

PixelProbe::Rgb PixelProbe::MeanRgb(const QImage& image, const QRect& rect)
{
    Rgb mean;
    const int pixels = CountPixels(image, rect, [&mean](QRgb c) {
        mean.red += qRed(c);
        mean.green += qGreen(c);
        mean.blue += qBlue(c);
        return true;
    });
    // An area outside the image leaves the mean at zero instead of dividing by zero.
    if (pixels > 0) {
        mean.red /= pixels;
        mean.green /= pixels;
        mean.blue /= pixels;
    }
    return mean;
}

int PixelProbe::CountPixels(const QImage& image, const QRect& rect, const std::function<bool(QRgb)>& match)
{
    const QImage p = Plain(image);
    int count = 0;
    const QRect area = rect.intersected(p.rect());
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(p.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x)
            count += match(line[x]) ? 1 : 0;
    }
    return count;
}

int PixelProbe::BrightPixels(const QImage& image, const QRect& rect, int level)
{
    return CountPixels(image, rect, [level](QRgb c) {
        // Alpha above 200 keeps nearly transparent pixels from counting as bright.
        return qAlpha(c) > 200 && qRed(c) >= level && qGreen(c) >= level && qBlue(c) >= level;
    });
}

int PixelProbe::PixelsNotEqual(const QImage& image, const QRect& rect, QRgb colour)
{
    // The whole QRgb is compared, alpha included: opaque white differs from transparent white.
    return CountPixels(image, rect, [colour](QRgb c) { return c != colour; });
}
