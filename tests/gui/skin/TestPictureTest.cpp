#include "skin/TestPicture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

#include <QColor>

namespace
{

class TestPictureTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { picture = new QImage(TestPicture::Generate()); }
    static void TearDownTestSuite() { delete picture; }
    static QImage* picture;
};

QImage* TestPictureTest::picture = nullptr;

int Luma(QRgb c)
{
    return (qRed(c) * 299 + qGreen(c) * 587 + qBlue(c) * 114) / 1000;
}

TEST_F(TestPictureTest, IsAnOpaqueRgbaPictureOf1024By768)
{
    EXPECT_EQ(picture->size(), QSize(1024, 768));
    EXPECT_EQ(picture->format(), QImage::Format_ARGB32);
    for (int y = 0; y < picture->height(); y += 7)
        for (int x = 0; x < picture->width(); x += 5)
            ASSERT_EQ(qAlpha(picture->pixel(x, y)), 255) << x << "," << y;
}

TEST_F(TestPictureTest, IsTheSameOnEveryRunAndMachine)
{
    // Integer arithmetic only: these pixels are fixed. A change here means the
    // workloads' input changed and older scores are no longer comparable.
    EXPECT_EQ(TestPicture::Generate(), *picture);
    // Hashed as R, G, B, A bytes so the digest does not depend on byte order.
    const QImage bytesInOrder = picture->convertToFormat(QImage::Format_RGBA8888);
    const QByteArray bytes(reinterpret_cast<const char*>(bytesInOrder.constBits()), bytesInOrder.sizeInBytes());
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()).toStdString(),
              "ffe6eddf2bbad6ac44f0b5f2e44d3923");
}

TEST_F(TestPictureTest, PngIsRgbaAndBetweenOneAndTwoAndAHalfMegabytes)
{
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture->save(&buffer, "PNG"));
    EXPECT_GE(png.size(), 1000 * 1000);
    EXPECT_LE(png.size(), 2500 * 1000);
    // Colour type 6 (RGBA), 8 bits per channel, no interlace.
    ASSERT_GT(png.size(), 29);
    EXPECT_EQ(png.mid(12, 4), QByteArray("IHDR"));
    EXPECT_EQ(static_cast<int>(png[24]), 8);
    EXPECT_EQ(static_cast<int>(png[25]), 6);
    EXPECT_EQ(static_cast<int>(png[28]), 0);
    QBuffer in(&png);
    in.open(QIODevice::ReadOnly);
    QImageReader reader(&in, "PNG");
    const QImage back = reader.read();
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), *picture);
}

TEST_F(TestPictureTest, HasDarkSkyRichColourAndStructureNotNoise)
{
    long darkPixels = 0, pixels = 0, colourful = 0;
    std::array<long, 12> hues{};
    double neighbour = 0, distant = 0;
    long pairs = 0;
    for (int y = 0; y < picture->height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(picture->constScanLine(y));
        const auto* far = reinterpret_cast<const QRgb*>(picture->constScanLine((y + 384) % picture->height()));
        for (int x = 0; x + 1 < picture->width(); ++x) {
            darkPixels += Luma(line[x]) < 40 ? 1 : 0;
            ++pixels;
            const QColor colour(line[x]);
            if (colour.hsvSaturation() > 80 && colour.value() > 60) {
                ++colourful;
                ++hues[colour.hsvHue() / 30];
            }
            neighbour += std::abs(Luma(line[x]) - Luma(line[x + 1]));
            distant += std::abs(Luma(line[x]) - Luma(far[(x + 512) % picture->width()]));
            ++pairs;
        }
    }
    // Mostly dark background.
    EXPECT_GT(double(darkPixels) / pixels, 0.5);
    // A good share of clearly coloured pixels, spread over several hues.
    EXPECT_GT(double(colourful) / pixels, 0.05);
    int hueBands = 0;
    for (long count : hues)
        hueBands += count * 100 >= colourful ? 1 : 0;
    EXPECT_GE(hueBands, 4);
    // Neighbours are more alike than distant pixels: structure, not pure noise.
    EXPECT_LT(neighbour, distant * 0.8);

    // Some bright detail: clouds and stars.
    long bright = 0;
    for (int y = 0; y < picture->height(); ++y)
        for (int x = 0; x < picture->width(); ++x)
            bright += Luma(picture->pixel(x, y)) > 120 ? 1 : 0;
    EXPECT_GT(bright, 2000);
}

} // namespace
