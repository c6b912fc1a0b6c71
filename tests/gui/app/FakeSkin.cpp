/*
 * Builds small solid-colour pictures that tests can tell apart by colour: a hue from the entry
 * number or the hash of the name, a grey from the hourglass frame, and a gradient test image.
 */
#include "FakeSkin.h"

QPixmap FakeSkin::Picture(int entry) const
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor::fromHsv((entry * 37) % 360, 200, 200));
    return pixmap;
}

QPixmap FakeSkin::Art(const QString& name) const
{
    QPixmap pixmap(16, 16);
    pixmap.fill(QColor::fromHsv(qHash(name) % 360, 120, 120));
    return pixmap;
}

QPixmap FakeSkin::HourglassFrame(int frame) const
{
    QPixmap pixmap(8, 8);
    // Adding 8 before the second modulo keeps negative frames in 0..7; for example, frame -3 gives
    // (-3 + 8) % 8 = 5, which is level 50.
    const int level = 10 * (((frame % 8) + 8) % 8);
    pixmap.fill(QColor(level, level, level));
    return pixmap;
}

QImage FakeSkin::TestPicture() const
{
    QImage image(64, 48, QImage::Format_RGBA8888);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixelColor(x, y, QColor(x * 4, y * 5, (x ^ y) * 4, 255));
    return image;
}
