#include "app/skin/ProgramIcon.h"

#include "app/skin/SkinArt.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

QIcon ProgramIcon::Make()
{
    QIcon icon;
    // Drawn at each size rather than scaled, so the small ones stay sharp.
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SkinArt::LogoMark(painter, QRectF(0, 0, size, size));
        painter.end();
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

void ProgramIcon::Install()
{
    QGuiApplication::setWindowIcon(Make());
}
