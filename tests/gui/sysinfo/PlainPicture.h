#pragma once

#include <QColor>
#include <QPixmap>

// A plain picture per entry, so a test can tell which entry a control shows.
inline QPixmap PlainPicture(int entry)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor::fromHsv((entry * 37) % 360, 200, 200));
    return pixmap;
}
