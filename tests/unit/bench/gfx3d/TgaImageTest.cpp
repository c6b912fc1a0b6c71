/*
 * Tests for the TGA reader and the texture file reader. Each test builds a TGA file byte by byte
 * with Tga and WithExtension and passes it to TgaImage::Read, then compares the pixels, the alpha
 * channel, the image format or the exact error text. GoodCases supplies the valid files to two
 * tests: one checks that each file decodes to the same six pixels, and the other cuts each file at
 * every shorter length and expects the file to be refused. Separate tests cover broken headers,
 * files written by another program checked against matching PNGs, and Texture::ReadFile, which
 * reads a file by path and puts the file name in front of any error.
 */
#include "bench/gfx3d/kit/TgaImage.h"
#include "bench/gfx3d/kit/Texture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kit;

namespace
{

// The defaults describe a valid uncompressed 3 × 2 true-colour picture with 24-bit pixels stored
// bottom row first, so each case sets only the fields it changes. Designated initializers must
// follow this field order.
struct Header {
    int type = 2;
    int depth = 24;
    int descriptor = 0;
    int width = 3;
    int height = 2;
    int mapType = 0;
    int mapFirst = 0;
    int mapLength = 0;
    int mapDepth = 0;
    // The image ID goes directly after the header, and its length goes in the first header byte,
    // so "skin" adds four bytes there.
    const char* id = "";
};

// A TGA file without the version 2 footer; map and pixels in hex, as stored.
QByteArray Tga(const Header& h, const char* mapHex, const char* pixelHex)
{
    // The header is always 18 bytes: three single bytes, two words, one byte, four words and two
    // bytes, in TGA order. byte keeps only the low 8 bits, and word writes little-endian, so a
    // width of 16385 (0x4001) becomes 01 40.
    QByteArray out;
    const auto byte = [&](int v) { out.append(static_cast<char>(v & 0xFF)); };
    const auto word = [&](int v) {
        byte(v);
        byte(v >> 8);
    };
    byte(static_cast<int>(qstrlen(h.id)));
    byte(h.mapType);
    byte(h.type);
    word(h.mapFirst);
    word(h.mapLength);
    byte(h.mapDepth);
    // These two zero words fill the origin fields so that the width and height land at header
    // offsets 12 and 14.
    word(0); // origin on screen, unused
    word(0);
    word(h.width);
    word(h.height);
    byte(h.depth);
    byte(h.descriptor);
    // QByteArray::fromHex skips characters that are not hex digits, so the spaces in the case
    // strings only group bytes into pixels and rows.
    return out + h.id + QByteArray::fromHex(mapHex) + QByteArray::fromHex(pixelHex);
}

// The footer is 26 bytes: a 4-byte extension-area offset and a 4-byte developer offset, both zero
// here, then the 17-character signature and the NUL from the literal, which together make the 18
// bytes taken.
const QByteArray kFooter = QByteArray(8, '\0') + QByteArray("TRUEVISION-XFILE.", 18);

// The picture followed by an extension area with that attributes type and a
// footer pointing at offset (by default, the area).
QByteArray WithExtension(const QByteArray& picture, int attributesType, qint64 offset = -1)
{
    // The extension area is 495 bytes. Its first two bytes hold its own size, little-endian (EF
    // 01), and the attributes type is its last byte, at index 494.
    QByteArray extension(495, '\0');
    extension[0] = char(495 & 0xFF);
    extension[1] = char(495 >> 8);
    extension[494] = char(attributesType);
    // With the default offset of -1, the footer points just past the picture, which is where the
    // area starts. The offset is written over the footer's first four zero bytes, lowest byte
    // first.
    const quint32 at = static_cast<quint32>(offset < 0 ? picture.size() : offset);
    QByteArray footer = kFooter;
    for (int i = 0; i < 4; ++i)
        footer[i] = char((at >> (8 * i)) & 0xFF);
    return picture + extension + footer;
}

// Pixel mismatches print as zero-padded 8-digit ARGB, so 0xFF prints as "000000ff" rather than a
// decimal number.
std::string Hex(QRgb argb)
{
    return QString::number(argb, 16).rightJustified(8, u'0').toStdString();
}

void ExpectPixels(const QImage& image, const std::vector<QRgb>& topRowFirst, int width)
{
    // The row count comes from the vector: six colours at width 3 give 2 rows. The size assertion
    // stops the loop before pixel() could be called outside the image.
    const int height = static_cast<int>(topRowFirst.size()) / width;
    ASSERT_EQ(image.size(), QSize(width, height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            EXPECT_EQ(Hex(image.pixel(x, y)), Hex(topRowFirst[static_cast<std::size_t>(y * width + x)]))
                << "pixel " << x << "," << y;
}

constexpr QRgb kR = 0xFFFF0000u;
constexpr QRgb kG = 0xFF00FF00u;
constexpr QRgb kB = 0xFF0000FFu;
constexpr QRgb kW = 0xFFFFFFFFu;
constexpr QRgb kK = 0xFF000000u;
constexpr QRgb kC = 0x80123456u;       // half-transparent, a different value in each channel
constexpr QRgb kCopaque = 0xFF123456u; // the same where alpha is not read
// 5-5-5 red 2, green 4, blue 8 ("8808"), widened as 5-bit values are.
constexpr QRgb kF = 0x00102142u;
constexpr QRgb kFopaque = 0xFF102142u;

struct GoodCase {
    const char* name;
    // In the descriptor, 0x20 means the rows start at the top and 0x10 means pixels run right to
    // left. The low four bits count the alpha or attribute bits, for example 0x28 is top-first
    // with 8 alpha bits.
    Header header;
    const char* map;
    const char* pixels;
    bool footer;
    // alpha is the expected result of hasAlphaChannel(). It is false for the 15-bit case even
    // though its descriptor declares one attribute bit.
    bool alpha;
    std::vector<QRgb> expected; // 3 × 2, top row first
};

// The picture kR kG kB over kW kK kC in every kind, depth and row order, as written by hand.
const std::vector<GoodCase>& GoodCases()
{
    // Colour pixels are stored as B, G, R and then A, so 563412 80 is kC. In run-length data a
    // packet byte with the high bit set repeats the next pixel (low 7 bits + 1) times; otherwise
    // that many raw pixels follow. In the first run-length case, 83 writes four whites that fill
    // the bottom row and the top row's first pixel, then 01 gives two raw pixels, green and blue.
    // With mapFirst 2, indices 2 to 4 pick map entries 0 to 2.
    static const std::vector<GoodCase> cases = {
        {"24-bit, rows from the bottom",
         {.type = 2, .depth = 24, .descriptor = 0x00},
         "",
         "ffffff 000000 563412  0000ff 00ff00 ff0000",
         false,
         false,
         {kR, kG, kB, kW, kK, kCopaque}},
        {"24-bit, rows from the top, an image ID and an unused colour map",
         {.type = 2, .depth = 24, .descriptor = 0x20, .mapType = 1, .mapLength = 2, .mapDepth = 24, .id = "skin"},
         "010203 040506",
         "0000ff 00ff00 ff0000  ffffff 000000 563412",
         false,
         false,
         {kR, kG, kB, kW, kK, kCopaque}},
        {"32-bit with 8 alpha bits",
         {.type = 2, .depth = 32, .descriptor = 0x28},
         "",
         "0000ffff 00ff00ff ff0000ff  ffffffff 000000ff 56341280",
         false,
         true,
         {kR, kG, kB, kW, kK, kC}},
        {"32-bit with 8 alpha bits and the footer",
         {.type = 2, .depth = 32, .descriptor = 0x28},
         "",
         "0000ffff 00ff00ff ff0000ff  ffffffff 000000ff 56341280",
         true,
         true,
         {kR, kG, kB, kW, kK, kC}},
        {"32-bit declaring no alpha bits is opaque",
         {.type = 2, .depth = 32, .descriptor = 0x20},
         "",
         "0000ff00 00ff00ff ff0000ff  ffffffff 000000ff 56341280",
         false,
         false,
         {kR, kG, kB, kW, kK, kCopaque}},
        {"32-bit, rows from the bottom, right to left",
         {.type = 2, .depth = 32, .descriptor = 0x18},
         "",
         "56341280 000000ff ffffffff  ff0000ff 00ff00ff 0000ffff",
         false,
         true,
         {kR, kG, kB, kW, kK, kC}},
        {"32-bit, rows from the top, right to left",
         {.type = 2, .depth = 32, .descriptor = 0x38},
         "",
         "ff0000ff 00ff00ff 0000ffff  56341280 000000ff ffffffff",
         false,
         true,
         {kR, kG, kB, kW, kK, kC}},
        {"16-bit with the attribute bit as alpha",
         {.type = 2, .depth = 16, .descriptor = 0x21},
         "",
         "00fc e083 1f80  ffff 0080 8808",
         false,
         true,
         {kR, kG, kB, kW, kK, kF}},
        {"16-bit declaring no attribute bits is opaque",
         {.type = 2, .depth = 16, .descriptor = 0x20},
         "",
         "00fc e083 1f80  ffff 0000 8808",
         false,
         false,
         {kR, kG, kB, kW, kK, kFopaque}},
        {"15-bit",
         {.type = 2, .depth = 15, .descriptor = 0x21},
         "",
         "007c e003 1f00  ff7f 0000 8808",
         false,
         false,
         {kR, kG, kB, kW, kK, kFopaque}},
        {"8-bit grey, rows from the bottom",
         {.type = 3, .depth = 8, .descriptor = 0x00},
         "",
         "ff 00 80  10 20 30",
         false,
         false,
         {0xFF101010u, 0xFF202020u, 0xFF303030u, kW, kK, 0xFF808080u}},
        {"16-bit grey with alpha",
         {.type = 3, .depth = 16, .descriptor = 0x28},
         "",
         "10ff 20ff 3040  ffff 00ff 8000",
         false,
         true,
         {0xFF101010u, 0xFF202020u, 0x40303030u, kW, kK, 0x00808080u}},
        {"8-bit indices into a 24-bit map, rows from the bottom",
         {.type = 1, .depth = 8, .descriptor = 0x00, .mapType = 1, .mapLength = 4, .mapDepth = 24},
         "0000ff 00ff00 ff0000 ffffff",
         "03 02 01  00 01 02",
         false,
         false,
         {kR, kG, kB, kW, kB, kG}},
        {"8-bit indices into a 32-bit map starting at entry 2",
         {.type = 1, .depth = 8, .descriptor = 0x28, .mapType = 1, .mapFirst = 2, .mapLength = 3, .mapDepth = 32},
         "0000ffff 56341280 ffffffff",
         "02 03 04  04 03 02",
         false,
         true,
         {kR, kC, kW, kW, kC, kR}},
        {"16-bit indices into a 16-bit map",
         {.type = 1, .depth = 16, .descriptor = 0x20, .mapType = 1, .mapLength = 2, .mapDepth = 16},
         "00fc 1f80",
         "0000 0100 0000  0100 0000 0100",
         false,
         false,
         {kR, kB, kR, kB, kR, kB}},
        {"run-length 24-bit, a run across the row end, then raw pixels",
         {.type = 10, .depth = 24, .descriptor = 0x00},
         "",
         "83 ffffff  01 00ff00 ff0000",
         false,
         false,
         {kW, kG, kB, kW, kW, kW}},
        {"run-length 32-bit, raw, a run across the row end, raw",
         {.type = 10, .depth = 32, .descriptor = 0x28},
         "",
         "00 0000ffff  82 56341280  01 ffffffff 000000ff",
         false,
         true,
         {kR, kC, kC, kC, kW, kK}},
        {"run-length, the whole picture in one run",
         {.type = 10, .depth = 24, .descriptor = 0x20},
         "",
         "85 563412",
         false,
         false,
         {kCopaque, kCopaque, kCopaque, kCopaque, kCopaque, kCopaque}},
        {"run-length 32-bit with the footer",
         {.type = 10, .depth = 32, .descriptor = 0x08},
         "",
         "01 ffffffff 000000ff  80 56341280  02 0000ffff 00ff00ff ff0000ff",
         true,
         true,
         {kR, kG, kB, kW, kK, kC}},
        {"run-length 16-bit with the attribute bit",
         {.type = 10, .depth = 16, .descriptor = 0x21},
         "",
         "81 00fc  83 8808",
         false,
         true,
         {kR, kR, kF, kF, kF, kF}},
        {"run-length grey",
         {.type = 11, .depth = 8, .descriptor = 0x00},
         "",
         "82 80  02 10 20 30",
         false,
         false,
         {0xFF101010u, 0xFF202020u, 0xFF303030u, 0xFF808080u, 0xFF808080u, 0xFF808080u}},
        {"run-length colour-mapped",
         {.type = 9, .depth = 8, .descriptor = 0x20, .mapType = 1, .mapLength = 2, .mapDepth = 24},
         "0000ff ff0000",
         "81 00  00 01  82 01",
         false,
         false,
         {kR, kR, kB, kB, kB, kB}},
    };
    return cases;
}

// The footer is appended only when the case asks for it, so most cases are files without a footer.
QByteArray Bytes(const GoodCase& c)
{
    return Tga(c.header, c.map, c.pixels) + (c.footer ? kFooter : QByteArray());
}

} // namespace

TEST(TgaImage, ReadsEveryKindDepthAndRowOrderToTheSamePixels)
{
    for (const GoodCase& c : GoodCases()) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage image = TgaImage::Read(Bytes(c), error);
        // A failed read reports the reader's own message and moves on, so one broken case does not
        // hide the results of the rest.
        if (image.isNull()) {
            ADD_FAILURE() << error.toStdString();
            continue;
        }
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
        ExpectPixels(image, c.expected, 3);
    }
}

// The extension area's attributes type says what the attribute bits hold.
TEST(TgaImage, TheExtensionAreaSaysWhetherTheAttributeBitsAreAlpha)
{
    // A 2 × 1 picture whose two pixels are kC and white, both with stored alpha 0x80. The
    // descriptor's 8 alpha bits would give ARGB32 when no extension area is present.
    const QByteArray picture =
        Tga({.type = 2, .depth = 32, .descriptor = 0x28, .width = 2, .height = 1}, "", "56341280 ffffff80");
    const quint32 at = static_cast<quint32>(picture.size());
    const struct {
        const char* name;
        QByteArray bytes;
        QImage::Format format;
        // For attributes types 0 to 2 the alpha byte is dropped and the pixels become opaque
        // RGB32. Type 3 keeps the alpha byte. Type 4 keeps the bytes as premultiplied, holding
        // white's channels at its alpha of 0x80. kC is unchanged because none of its channels
        // exceeds 0x80.
        QRgb stored[2]; // as the image holds them
    } cases[] = {
        {"no alpha", WithExtension(picture, 0, at), QImage::Format_RGB32, {0xFF123456u, kW}},
        {"undefined, ignore", WithExtension(picture, 1, at), QImage::Format_RGB32, {0xFF123456u, kW}},
        {"undefined, retain", WithExtension(picture, 2, at), QImage::Format_RGB32, {0xFF123456u, kW}},
        {"alpha", WithExtension(picture, 3, at), QImage::Format_ARGB32, {kC, 0x80FFFFFFu}},
        {"pre-multiplied, a colour above its alpha held to it",
         WithExtension(picture, 4, at),
         QImage::Format_ARGB32_Premultiplied,
         {kC, 0x80808080u}},
        {"offset past the end: no area", WithExtension(picture, 0, at + 1), QImage::Format_ARGB32, {kC, 0x80FFFFFFu}},
        {"offset inside the header: no area", WithExtension(picture, 0, 17), QImage::Format_ARGB32, {kC, 0x80FFFFFFu}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage image = TgaImage::Read(c.bytes, error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        EXPECT_EQ(image.format(), c.format);
        // The words are read straight from the scan line, so the test checks the values the image
        // actually holds in its format.
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(0));
        EXPECT_EQ(Hex(line[0]), Hex(c.stored[0]));
        EXPECT_EQ(Hex(line[1]), Hex(c.stored[1]));
    }
}

TEST(TgaImage, EveryCutShortFileIsRefusedWithAReason)
{
    for (const GoodCase& c : GoodCases()) {
        // Cutting a file inside its footer can leave the picture whole, so a successful read would
        // be correct there. Cases with a footer are therefore skipped.
        if (c.footer)
            continue; // cut inside the footer, the picture is whole
        SCOPED_TRACE(c.name);
        const QByteArray whole = Bytes(c);
        // Every prefix from empty up to one byte short is tried, which covers a cut inside the
        // header, the ID, the map, a packet byte and a pixel.
        for (qsizetype length = 0; length < whole.size(); ++length) {
            QString error;
            // Exactly that many bytes, without the terminator a QByteArray of
            // its own carries, so a read past them is a sanitizer report.
            const std::vector<char> exact(whole.constData(), whole.constData() + length);
            // fromRawData does not copy, so exact must outlive cut. Both live in this loop body.
            const QByteArray cut = QByteArray::fromRawData(exact.data(), length);
            EXPECT_TRUE(TgaImage::Read(cut, error).isNull()) << length << " bytes";
            EXPECT_FALSE(error.isEmpty()) << length << " bytes";
        }
    }
}

TEST(TgaImage, BrokenFilesAreRefusedSayingWhatIsWrong)
{
    // The messages are compared exactly, so any change in TgaImage's wording must be matched here.
    // Twelve bytes are fewer than the 18-byte header. The cases with a footer or extension area
    // show that trailing bytes must not count as pixel data. 86 asks for 7 pixels in a 3 × 2
    // picture, and 83 followed by 02 asks for 4 + 3. With mapFirst 5 and two entries, only indices
    // 5 and 6 are valid.
    const struct {
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {QByteArray::fromHex("000002000000000000000000"), "shorter than a TGA header"},
        {Tga({.type = 0}, "", ""), "no picture in the file (image type 0)"},
        {Tga({.type = 32}, "", "00"), "unsupported image type 32"},
        {Tga({.type = 8}, "", "00"), "unsupported image type 8"},
        {Tga({.type = 4}, "", "00"), "unsupported image type 4"},
        {Tga({.mapType = 2}, "", "00"), "unknown colour map type 2"},
        {Tga({.type = 1, .depth = 8}, "", "000000000000"), "colour-mapped image without a colour map"},
        {Tga({.type = 1, .depth = 8, .mapType = 1, .mapLength = 2, .mapDepth = 8}, "0001", "000000000000"),
         "unsupported colour map entry size 8"},
        {Tga({.type = 2, .depth = 8}, "", "000000000000"), "unsupported pixel depth 8 for image type 2"},
        {Tga({.type = 3, .depth = 24}, "", "000000"), "unsupported pixel depth 24 for image type 3"},
        {Tga({.type = 9, .depth = 24, .mapType = 1, .mapLength = 1, .mapDepth = 24}, "000000", "85000000"),
         "unsupported pixel depth 24 for image type 9"},
        {Tga({.descriptor = 0x40}, "", "ffffff ffffff ffffff ffffff ffffff ffffff"),
         "interleaved rows are not supported"},
        {Tga({.width = 0}, "", ""), "empty picture (0 x 2)"},
        {Tga({.height = 0}, "", ""), "empty picture (3 x 0)"},
        {Tga({.width = 16385, .height = 16384}, "", ""), "picture too large (16385 x 16384)"},
        {Tga({.width = 65535, .height = 65535}, "", "00"), "picture too large (65535 x 65535)"},
        // The largest size allowed, with too few bytes to fill it: refused before a gigabyte is allocated.
        {Tga({.type = 10, .width = 16384, .height = 16384}, "", "ffffffffff"), "the file ends inside the pixel data"},
        {Tga({.id = "ID"}, "", "").left(19), "the file ends inside the image ID"},
        {Tga({.mapType = 1, .mapLength = 100, .mapDepth = 24}, "000000", ""), "the file ends inside the colour map"},
        {Tga({}, "", "ffffff ffffff ffffff ffffff ffffff ffff"), "the file ends inside the pixel data"},
        {Tga({}, "", "ffffff ffffff ffffff ffffff ffffff") + kFooter, "the file ends inside the pixel data"},
        {Tga({.type = 10}, "", "85") + kFooter, "the file ends inside the pixel data"},
        {WithExtension(Tga({}, "", "ffffff ffffff ffffff ffffff ffffff"), 3), "the file ends inside the pixel data"},
        {Tga({.type = 10}, "", "81 ffffff 83"), "the file ends inside the pixel data"},
        {Tga({.type = 10}, "", "81 ffffff 00 ffffff"), "the file ends inside the pixel data"},
        {Tga({.type = 10}, "", "86 ffffff"), "a run-length packet runs past the end of the picture"},
        {Tga({.type = 10}, "", "83 ffffff 02 000000 000000 000000"),
         "a run-length packet runs past the end of the picture"},
        {Tga({.type = 1, .depth = 8, .mapType = 1, .mapLength = 2, .mapDepth = 24}, "000000 ffffff",
             "00 01 02 00 01 00"),
         "colour index 2 outside the colour map"},
        {Tga({.type = 1, .depth = 8, .mapType = 1, .mapFirst = 5, .mapLength = 2, .mapDepth = 24}, "000000 ffffff",
             "05 06 04 05 06 05"),
         "colour index 4 outside the colour map"},
        {Tga({.type = 9, .depth = 8, .mapType = 1, .mapLength = 2, .mapDepth = 24}, "000000 ffffff", "85 07"),
         "colour index 7 outside the colour map"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        QString error;
        EXPECT_TRUE(TgaImage::Read(c.bytes, error).isNull());
        EXPECT_EQ(error.toStdString(), c.message);
    }
}

// Files another program wrote, each against the picture it was made from.
TEST(TgaImage, FilesImageMagickWroteMatchTheirPictures)
{
    // The fixture folder name is a string literal from the build, joined at compile time with
    // "/tga".
    const QDir folder(QStringLiteral(KESTROVA_GFX3D_FIXTURES "/tga"));
    const struct {
        const char* tga;
        const char* picture;
        bool alpha;
    } cases[] = {
        {"rgba-top.tga", "picture.png", true},     {"rgba-rle.tga", "picture.png", true},
        {"rgb.tga", "picture.png", false},         {"rgb-rle-top.tga", "picture.png", false},
        {"palette.tga", "six-colours.png", false}, {"palette-rle-top.tga", "six-colours.png", false},
        {"grey-top.tga", "grey.png", false},       {"grey-rle.tga", "grey.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tga);
        QFile file(folder.filePath(QString::fromLatin1(c.tga)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString error;
        const QImage image = TgaImage::Read(file.readAll(), error);
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        const QImage picture =
            QImage(folder.filePath(QString::fromLatin1(c.picture))).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull());
        ASSERT_EQ(image.size(), picture.size());
        EXPECT_EQ(image.hasAlphaChannel(), c.alpha);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                // For pictures without alpha the expected value is forced opaque, so only the
                // colour channels have to agree with the read image.
                const QRgb expected = c.alpha ? picture.pixel(x, y) : picture.pixel(x, y) | 0xFF000000u;
                EXPECT_EQ(Hex(image.pixel(x, y)), Hex(expected)) << "pixel " << x << "," << y;
            }
    }
}

TEST(TgaImage, TextureFilesNamedTgaGoThroughOurReaderOthersThroughQImage)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QDir folder(dir.path());
    const auto write = [&](const char* name, const QByteArray& bytes) {
        QFile file(folder.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A failed ASSERT here returns only from the lambda, so the test goes on and reports the
        // missing file through the later cases.
        ASSERT_EQ(file.write(bytes), bytes.size());
    };
    QImage png(2, 1, QImage::Format_ARGB32);
    png.setPixel(0, 0, kR);
    png.setPixel(1, 0, kC);
    QByteArray pngBytes;
    {
        QBuffer buffer(&pngBytes);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(png.save(&buffer, "PNG"));
    }
    // Run-length encoded and without the footer: QImage reads none of these.
    write("SKIN.TGA",
          Tga({.type = 10, .depth = 32, .descriptor = 0x28, .width = 2, .height = 1}, "", "00 0000ffff 00 56341280"));
    // PNG bytes under a .tga name must still read as kR and kC.
    write("png-named.tga", pngBytes);
    write("picture.png", pngBytes);
    write("broken.tga", Tga({.type = 32}, "", "00"));
    // The literal converts to the lambda's QByteArray parameter. These bytes are not an image in
    // any format.
    write("text.png", "not a picture");

    const struct {
        const char* name;
        const char* error; // empty: read as kR kC
    } cases[] = {
        {"SKIN.TGA", ""},
        {"png-named.tga", ""},
        {"picture.png", ""},
        {"broken.tga", "broken.tga: unsupported image type 32"},
        {"text.png", "text.png: not a picture QImage reads"},
        {"missing.tga", "missing.tga: cannot open the texture file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QString error;
        const QImage image = Texture::ReadFile(folder.filePath(QString::fromLatin1(c.name)), error);
        // A non-empty expected error marks a case that must fail. Every expected error starts with
        // the file name and ": ", then gives the reader's reason.
        if (*c.error) {
            EXPECT_TRUE(image.isNull());
            EXPECT_EQ(error.toStdString(), c.error);
            continue;
        }
        ASSERT_FALSE(image.isNull()) << error.toStdString();
        // Conversion to ARGB32 makes the PNG and TGA results comparable whatever format each
        // reader returns. kC's alpha of 0x80 checks that alpha survives the conversion.
        ExpectPixels(image.convertToFormat(QImage::Format_ARGB32), {kR, kC}, 2);
    }
}
