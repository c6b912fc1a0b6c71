/*
 * Checks that ProgramIcon::Install sets an application-wide window icon offered in seven square
 * sizes from 16 to 256, and that its pixmaps at 16, 48 and 256 match the logo mark painted
 * straight onto a transparent square of the same size, pixel for pixel within DifferingPixels'
 * tolerance.
 */
#include "support/PixelProbe.h"

#include "skin/ProgramIcon.h"
#include "skin/SkinArt.h"

#include <QGuiApplication>
#include <QPainter>

#include <gtest/gtest.h>

namespace
{

QImage Logo(int size)
{
    // Same premultiplied format as the converted pixmap below, so both pictures are compared in
    // one pixel layout.
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    SkinArt::LogoMark(painter, QRectF(0, 0, size, size));
    return image;
}

TEST(ProgramIconTest, EveryWindowCarriesTheLogo)
{
    // Install's effect is only observable if no icon was set before it.
    ASSERT_TRUE(QGuiApplication::windowIcon().isNull());
    ProgramIcon::Install();
    const QIcon icon = QGuiApplication::windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.availableSizes(),
              (QList<QSize>{{16, 16}, {24, 24}, {32, 32}, {48, 48}, {64, 64}, {128, 128}, {256, 256}}));
    for (int size : {16, 48, 256}) {
        SCOPED_TRACE(size);
        const QImage shown =
            icon.pixmap(QSize(size, size), 1.0).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        ASSERT_EQ(shown.size(), QSize(size, size));
        EXPECT_EQ(PixelProbe::DifferingPixels(shown, Logo(size)), 0);
        // The disc covers most of the square; the corners stay clear.
        EXPECT_GT(PixelProbe::PixelsNotEqual(shown, shown.rect(), qRgba(0, 0, 0, 0)), size * size * 3 / 4);
        // The top-left corner pixel must be fully transparent.
        EXPECT_EQ(qAlpha(shown.pixel(0, 0)), 0);
    }
}

} // namespace
