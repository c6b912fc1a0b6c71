#pragma once

#include <QImage>
#include <QRectF>

class QPainter;

// The fixed artwork of the windows: backgrounds, logo and the pictures of the
// information and results pages. Places for live controls are in SkinLayout.
class SkinArt
{
public:
    enum class Group { Cpu, Ram, Gpu, Hdd };

    // TloImg: the main window's 844 x 577 background with header, menu
    // column, tab row and the page area in the page blue.
    static QImage Background();
    // The 353 x 166 splash picture on the hot-light blue, with room for the
    // progress bar and the start-up label.
    static QImage Splash();
    // Image1: the 585 x 430 page about the program.
    static QImage About();
    // CpuWynikiImg, RamWynikiImg, GpuWynikiImg, HddWynikiImg: 64 x 64.
    static QImage ResultGroup(Group group);
    // WynikImg: 300 x 150, a frame for the overall score.
    static QImage ResultOverall();
    // DralminBtn: 270 x 60, advertising the separate optimisation product.
    static QImage Dralmin();
    // SzpilkiInfoImg: 465 x 236, the traces joining the information panel's parts.
    static QImage InfoConnections();
    // The information panel's 585 x 56 header strip for page 0..4.
    static QImage InfoHeader(int page);

    // The product mark (a stylised kestrel wing in a disc) filling rect.
    static void LogoMark(QPainter& painter, const QRectF& rect);
    // "KESTROVA TEST" word mark with its left edge and baseline at origin.
    static void WordMark(QPainter& painter, const QPointF& origin, int pixelSize);
};
