#include "support/PixelProbe.h"

#include "skin/SkinArt.h"
#include "skin/SkinLayout.h"

#include <gtest/gtest.h>

namespace
{

const QRgb kPage = qRgb(0x0E, 0x76, 0xCD);

TEST(SkinArtTest, PicturesHaveTheirSizes)
{
    struct Row {
        const char* name;
        QImage image;
        QSize size;
    };
    const Row rows[] = {
        {"TloImg", SkinArt::Background(), QSize(844, 577)},
        {"splash", SkinArt::Splash(), QSize(353, 166)},
        {"Image1", SkinArt::About(), QSize(585, 430)},
        {"CpuWynikiImg", SkinArt::ResultGroup(SkinArt::Group::Cpu), QSize(64, 64)},
        {"RamWynikiImg", SkinArt::ResultGroup(SkinArt::Group::Ram), QSize(64, 64)},
        {"GpuWynikiImg", SkinArt::ResultGroup(SkinArt::Group::Gpu), QSize(64, 64)},
        {"HddWynikiImg", SkinArt::ResultGroup(SkinArt::Group::Hdd), QSize(64, 64)},
        {"WynikImg", SkinArt::ResultOverall(), QSize(300, 150)},
        {"DralminBtn", SkinArt::Dralmin(), QSize(270, 60)},
        {"SzpilkiInfoImg", SkinArt::InfoConnections(), QSize(465, 236)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.image.size(), row.size);
        // Drawn, not left empty.
        EXPECT_GT(PixelProbe::PixelsNotEqual(row.image, row.image.rect(), qRgba(0, 0, 0, 0)),
                  row.size.width() * row.size.height() / 2);
    }
    const QImage groups[] = {SkinArt::ResultGroup(SkinArt::Group::Cpu), SkinArt::ResultGroup(SkinArt::Group::Ram),
                             SkinArt::ResultGroup(SkinArt::Group::Gpu), SkinArt::ResultGroup(SkinArt::Group::Hdd)};
    for (int a = 0; a < 4; ++a)
        for (int b = a + 1; b < 4; ++b)
            EXPECT_GT(PixelProbe::MeanDifference(groups[a], groups[b]), 3.0) << a << " vs " << b;
}

TEST(SkinArtTest, BackgroundLeavesThePageInPageBlue)
{
    const QImage background = SkinArt::Background();
    EXPECT_EQ(PixelProbe::PixelsNotEqual(background, SkinLayout::Page(), kPage), 0);
    // The strip the tabs stand on is page blue too, so a selected tab joins it.
    EXPECT_EQ(PixelProbe::PixelsNotEqual(background, QRect(236, 117, 577, 3), kPage), 0);
    // Header, menu column and the version label's strip are dark enough for white text.
    EXPECT_LT(PixelProbe::MeanColour(background, QRect(20, 92, 180, 24)).lightness(), 70);
    EXPECT_LT(PixelProbe::MeanColour(background, QRect(235, 557, 200, 14)).lightness(), 70);
    // The header carries the product name in white.
    EXPECT_GT(PixelProbe::BrightPixels(background, QRect(86, 10, 300, 40), 230), 200);
}

TEST(SkinArtTest, SplashIsHotLightBlueWithRoomForBarAndLabel)
{
    const QImage splash = SkinArt::Splash();
    const QColor edge = PixelProbe::MeanColour(splash, QRect(300, 100, 40, 10));
    EXPECT_NEAR(edge.red(), 0x00, 25);
    EXPECT_NEAR(edge.green(), 0x66, 25);
    EXPECT_NEAR(edge.blue(), 0xCC, 25);
    // Nothing bright is drawn where the white label goes.
    EXPECT_EQ(PixelProbe::BrightPixels(splash, SkinLayout::SplashLabel().adjusted(2, 0, -2, 0), 200), 0);
    // Logo word mark present.
    EXPECT_GT(PixelProbe::BrightPixels(splash, QRect(100, 30, 250, 40), 230), 150);
}

TEST(SkinArtTest, PagePicturesBlendWithThePage)
{
    const QImage about = SkinArt::About();
    const QRect corners[] = {QRect(0, 0, 8, 8), QRect(577, 0, 8, 8), QRect(0, 422, 8, 8), QRect(577, 422, 8, 8)};
    for (const QRect& corner : corners)
        EXPECT_EQ(PixelProbe::PixelsNotEqual(about, corner, kPage), 0);
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(PixelProbe::PixelsNotEqual(SkinArt::InfoHeader(page), QRect(0, 0, 585, 3), kPage), 0) << page;
    // The traces' picture fades out before its edges, whatever sits around it.
    const QImage connections = SkinArt::InfoConnections();
    const QRect edges[] = {QRect(0, 0, 465, 3), QRect(0, 233, 465, 3), QRect(0, 0, 3, 236), QRect(462, 0, 3, 236)};
    for (const QRect& edge : edges)
        EXPECT_EQ(PixelProbe::PixelsNotEqual(connections, edge, kPage), 0);
    // The about text renders.
    EXPECT_GT(PixelProbe::BrightPixels(about, QRect(0, 140, 585, 80), 230), 800);
}

} // namespace
