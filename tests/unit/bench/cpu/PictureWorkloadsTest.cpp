/*
 * Tests the picture workloads and the JPEG encoder. A local parser walks the encoder's marker
 * segments up to the start of scan. The tests check the frame header, the quantisation tables and
 * the Huffman tables, and that Qt can decode the result. They also check that loading a PNG and
 * turning it into an RGB888 bitmap keeps each pixel's colour channels, and that a picture that
 * fails to load ends both workloads with a reason naming the file.
 */
#include "bench/cpu/PictureWorkloads.h"
#include "bench/cpu/JpegEncoder.h"

#include "CpuFixtures.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <map>
#include <utility>

namespace
{

// One JPEG marker segment: the byte after 0xFF, and the payload without its two length bytes.
struct Segment {
    std::uint8_t marker;
    QByteArray data;
};

// The marker segments up to the start of scan, then the tail's last marker.
std::vector<Segment> Segments(const QByteArray& jpeg)
{
    std::vector<Segment> segments;
    // Offset 2 skips the start-of-image marker FF D8.
    qsizetype at = 2;
    // The loop stops when fewer than four bytes remain for a marker and a length, or when the next
    // byte is not a marker.
    while (at + 4 <= jpeg.size() && static_cast<std::uint8_t>(jpeg[at]) == 0xFF) {
        const std::uint8_t marker = static_cast<std::uint8_t>(jpeg[at + 1]);
        // The big-endian length counts its own two bytes, so the payload is length minus 2. A
        // baseline frame header of length 17 yields the 15 bytes compared below.
        const int length = (static_cast<std::uint8_t>(jpeg[at + 2]) << 8) | static_cast<std::uint8_t>(jpeg[at + 3]);
        segments.push_back({marker, jpeg.mid(at + 4, length - 2)});
        // Entropy-coded data follows start of scan and has no segment structure, so the scan
        // header is the last segment taken.
        if (marker == 0xDA)
            break;
        // The next marker starts after the two marker bytes and the length-counted block.
        at += 2 + length;
    }
    return segments;
}

} // namespace

TEST(PictureWorkloads, BitmapKeepsTheColoursAndDropsAlpha)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("logo0.png");
    const QImage source = CpuFixtures::Picture();
    ASSERT_TRUE(source.save(path, "PNG"));

    const QImage picture = PictureWorkloads::LoadPicture(path);
    ASSERT_EQ(picture.size(), source.size());
    const QImage bitmap = PictureWorkloads::ToBitmap(picture);
    EXPECT_EQ(bitmap.format(), QImage::Format_RGB888);
    ASSERT_EQ(bitmap.size(), source.size());
    for (int y = 0; y < source.height(); ++y)
        for (int x = 0; x < source.width(); ++x) {
            const QRgb expected = source.pixel(x, y);
            // RGB888 packs three bytes per pixel with no padding inside the row, so pixel x starts
            // at byte 3x of its scan line.
            const uchar* pixel = bitmap.constScanLine(y) + 3 * x;
            // Each channel is compared with the source's own red, green and blue whatever its
            // alpha, and the alpha is printed only to explain a mismatch.
            ASSERT_EQ(pixel[0], qRed(expected)) << x << "," << y << " alpha " << qAlpha(expected);
            ASSERT_EQ(pixel[1], qGreen(expected));
            ASSERT_EQ(pixel[2], qBlue(expected));
        }

    // Both workloads run on the same file: Conversion reports success as true, and JpegCompression
    // returns a positive value, or -1 on failure as the next test shows.
    EXPECT_TRUE(PictureWorkloads::Conversion(path, 3));
    EXPECT_GT(PictureWorkloads::JpegCompression(path, 2), 0);
}

TEST(PictureWorkloads, PictureThatCannotBeLoadedEndsTheWorkload)
{
    QTemporaryDir dir;
    // A valid PNG is made in a scratch folder and its bytes are read back; the scratch folder is
    // removed when the lambda returns.
    const QByteArray png = [] {
        QTemporaryDir scratch;
        CpuFixtures::Picture().save(scratch.filePath("p.png"), "PNG");
        return CpuFixtures::ReadFile(scratch.filePath("p.png"));
    }();
    // The first third of a valid PNG gives a file that starts correctly but is cut short.
    ASSERT_TRUE(CpuFixtures::WriteFile(dir.filePath("truncated.png"), png.left(png.size() / 3)));
    ASSERT_TRUE(CpuFixtures::WriteFile(dir.filePath("text.png"), "not a picture"));
    // A folder named like a picture must fail with its own reason.
    ASSERT_TRUE(QDir(dir.path()).mkdir("folder.png"));
    // The reason names the picture and says what is wrong with it.
    const std::pair<const char*, const char*> cases[] = {
        {"missing.png", "Brak obrazu \"missing.png\"."},
        {"truncated.png", "Plik \"truncated.png\" nie jest poprawnym obrazem PNG."},
        {"text.png", "Plik \"text.png\" nie jest poprawnym obrazem PNG."},
        {"folder.png", "\"folder.png\" nie jest plikiem obrazu."},
    };
    // Each case runs both workloads, and each must write the same reason text into its
    // out-parameter.
    for (const auto& [name, reason] : cases) {
        SCOPED_TRACE(name);
        QString conversion, jpeg;
        EXPECT_FALSE(PictureWorkloads::Conversion(dir.filePath(name), 2, &conversion));
        EXPECT_EQ(PictureWorkloads::JpegCompression(dir.filePath(name), 2, &jpeg), -1);
        EXPECT_EQ(conversion, QString::fromUtf8(reason));
        EXPECT_EQ(jpeg, QString::fromUtf8(reason));
    }
}

TEST(JpegEncoder, BaselineFourTwoZeroWithStandardTablesAtQualityHundred)
{
    // Neither 67 nor 45 is a multiple of 16, the 4:2:0 block size, so the encoder must pad partial
    // blocks at the right and bottom edges.
    const QImage bitmap = CpuFixtures::Picture(67, 45).convertToFormat(QImage::Format_RGB888);
    const QByteArray jpeg = JpegEncoder::Encode(bitmap, 100);
    ASSERT_GT(jpeg.size(), 100);
    EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
    EXPECT_TRUE(jpeg.endsWith("\xFF\xD9"));

    std::map<int, int> count;
    const std::vector<Segment> segments = Segments(jpeg);
    for (const Segment& segment : segments) {
        ++count[segment.marker];
        if (segment.marker == 0xC0) {
            // Precision 8, 45 x 67, three components: Y 2x2, Cb 1x1, Cr 1x1.
            const QByteArray expected("\x08\x00\x2D\x00\x43\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 15);
            EXPECT_EQ(segment.data, expected);
        }
        if (segment.marker == 0xDB) {
            // Quality 100: every quantisation step is 1 (8-bit tables).
            for (qsizetype at = 0; at < segment.data.size(); at += 65) {
                EXPECT_EQ(segment.data[at] & 0xF0, 0);
                for (int i = 1; i <= 64; ++i)
                    EXPECT_EQ(segment.data[at + i], 1);
            }
        }
        // A class and id byte of 0 marks the DC table with id 0.
        if (segment.marker == 0xC4 && segment.data.startsWith('\x00')) {
            // The standard luminance DC table's code counts.
            EXPECT_EQ(segment.data.mid(1, 16),
                      QByteArray("\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00", 16));
        }
    }
    EXPECT_EQ(count[0xC0], 1) << "baseline frame";
    EXPECT_EQ(count[0xC2], 0) << "no progressive frame";
    // Four tables means one DC and one AC table for luminance and for chrominance.
    EXPECT_EQ(count[0xC4], 4) << "four standard Huffman tables";
    EXPECT_EQ(count[0xDA], 1);

    QImage decoded;
    // Qt's decoder reading it back at the same size shows that the stream is well formed.
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPEG"));
    EXPECT_EQ(decoded.size(), bitmap.size());
}

TEST(JpegEncoder, RefusesWhatItCannotEncode)
{
    EXPECT_TRUE(JpegEncoder::Encode(QImage(), 100).isEmpty());
    // The default fixture picture is 32-bit, so it is refused, while its RGB888 conversion is
    // accepted above.
    EXPECT_TRUE(JpegEncoder::Encode(CpuFixtures::Picture(), 100).isEmpty()) << "32-bit input";
}
