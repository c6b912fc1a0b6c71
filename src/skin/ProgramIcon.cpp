/*
 * Draws the skin's logo mark as the program icon. Picture renders it onto a transparent square,
 * Make collects one pixmap per listed size into a QIcon, and Install sets that icon for the whole
 * application.
 */
#include "skin/ProgramIcon.h"

#include "skin/SkinArt.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

QImage ProgramIcon::Picture(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Draw(painter, size);
    // Painting is finished before the image is handed back.
    painter.end();
    return image;
}

void ProgramIcon::Draw(QPainter& painter, int size)
{
    SkinArt::LogoMark(painter, QRectF(0, 0, size, size));
}

QIcon ProgramIcon::Make()
{
    QIcon icon;
    // Drawn at each size rather than scaled, so the small ones stay sharp.
    for (int size : Sizes())
        icon.addPixmap(QPixmap::fromImage(Picture(size)));
    return icon;
}

void ProgramIcon::Install()
{
    QGuiApplication::setWindowIcon(Make());
}
