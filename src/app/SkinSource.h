#pragma once

#include <QImage>
#include <QPixmap>
#include <QString>

// Where the main window takes its pictures from: the numbered entries of the
// picture collection and the named artwork of the pages (background, results
// page pictures, splash logo).
class SkinSource
{
public:
    virtual ~SkinSource() = default;
    virtual QPixmap Picture(int entry) const = 0;
    // Artwork by the object name of the control that shows it ("TloImg",
    // "CpuWynikiImg", "WynikImg", "DralminBtn", "Image1", "SplashLogo", ...).
    virtual QPixmap Art(const QString& name) const = 0;
    // The running slot's hourglass, frame by frame; numbers wrap round.
    virtual QPixmap HourglassFrame(int frame) const = 0;
    // Entry 73: the 1024 x 768 RGBA test picture.
    virtual QImage TestPicture() const = 0;
};
