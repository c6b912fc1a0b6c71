/*
 * Checks the skin's picture collection: every entry in a size table exists with that size, the set
 * of entries matches Grafika::Entries, and gaps or out-of-range entries come back null. One
 * Grafika is built once for the whole suite, and these tests only read from it, as pictures or
 * through At as images. PixelProbe measures the pictures: counts of pixels that differ or are
 * bright, and mean colours and differences over a rectangle. From those measures the tests require
 * that looks of the same button stand clearly apart, that captions and accented letters are
 * actually drawn, and that the hourglass frames show sand running down.
 */
#include "support/PixelProbe.h"

#include "skin/ButtonPainter.h"
#include "skin/Grafika.h"
#include "skin/SkinText.h"

#include <QFontInfo>

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace
{

class GrafikaTest : public ::testing::Test
{
protected:
    // Drawing every picture is done once rather than per test, and the collection is released
    // after the last test.
    static void SetUpTestSuite() { grafika = std::make_unique<Grafika>(); }
    static void TearDownTestSuite() { grafika.reset(); }

    static QImage At(int entry) { return grafika->Image(entry); }

    static std::unique_ptr<Grafika> grafika;
};

std::unique_ptr<Grafika> GrafikaTest::grafika;

// Both first and last are inclusive, so {19, 19} covers a single entry.
struct SizeRange {
    int first;
    int last;
    QSize size;
};

TEST_F(GrafikaTest, EveryUsedEntryExistsWithItsSize)
{
    // Rows need not follow entry order (72 comes after 40 to 45) because coverage is gathered in a
    // set; 67 and 74 to 77 are deliberately absent.
    const SizeRange table[] = {
        {0, 14, QSize(191, 48)},   // main menu, three looks
        {15, 18, QSize(170, 42)},  // account button
        {19, 19, QSize(90, 34)},   // InfoBtn
        {20, 25, QSize(89, 33)},   // other tabs
        {26, 26, QSize(90, 34)},   //
        {27, 32, QSize(89, 33)},   //
        {33, 33, QSize(90, 34)},   //
        {34, 39, QSize(89, 33)},   //
        {40, 45, QSize(89, 33)},   // locked CpuBtn..WynikiBtn
        {72, 72, QSize(90, 34)},   // locked InfoBtn
        {46, 47, QSize(120, 120)}, // computer
        {48, 55, QSize(110, 90)},  // parts
        {56, 60, QSize(585, 56)},  // info headers
        {61, 61, QSize(29, 31)},    {62, 62, QSize(30, 30)},  {63, 63, QSize(29, 31)},
        {64, 64, QSize(30, 30)},    {65, 66, QSize(20, 20)},  // hourglass, tick
        {68, 71, QSize(120, 34)},                             // report buttons
        {73, 73, QSize(1024, 768)}, {78, 80, QSize(191, 48)}, // stop button
    };
    std::set<int> covered;
    for (const SizeRange& row : table) {
        for (int entry = row.first; entry <= row.last; ++entry) {
            SCOPED_TRACE(entry);
            const QPixmap picture = grafika->Picture(entry);
            ASSERT_FALSE(picture.isNull());
            EXPECT_EQ(picture.size(), row.size);
            EXPECT_EQ(At(entry).size(), row.size);
            // Each entry is checked three ways: as a pixmap, as an image, and through Has.
            EXPECT_TRUE(grafika->Has(entry));
            covered.insert(entry);
        }
    }
    const std::vector<int> entries = Grafika::Entries();
    // Comparing whole sets fails both on a table row Grafika lacks and on an entry Grafika has
    // that the table does not list.
    EXPECT_EQ(std::set<int>(entries.begin(), entries.end()), covered);
}

TEST_F(GrafikaTest, UnusedEntriesAreEmpty)
{
    // Covers both ends of the range and the gaps between used entries.
    for (int entry : {-1, 67, 74, 77, 81, 1000}) {
        SCOPED_TRACE(entry);
        EXPECT_FALSE(grafika->Has(entry));
        EXPECT_TRUE(grafika->Picture(entry).isNull());
        EXPECT_TRUE(At(entry).isNull());
    }
}

TEST_F(GrafikaTest, EveryPictureIsDrawn)
{
    // No entry may be left blank or transparent.
    for (int entry : Grafika::Entries()) {
        SCOPED_TRACE(entry);
        const QImage image = At(entry);
        // More than a third of the pixels must differ from fully transparent black: for a 191×48
        // picture that means over 3056 of 9168.
        EXPECT_GT(PixelProbe::PixelsNotEqual(image, image.rect(), qRgba(0, 0, 0, 0)),
                  image.width() * image.height() / 3);
    }
}

TEST_F(GrafikaTest, FourLooksOfEveryTopMenuButtonAreClearlyDistinct)
{
    // Seven top-menu buttons: normal 19+j, selected 26+j, hovered 33+j, locked 39+j, except the
    // first, whose locked look is entry 72; for j = 3 that is 22, 29, 36 and 42.
    for (int j = 0; j < 7; ++j) {
        SCOPED_TRACE(j);
        const QImage normal = At(19 + j), selected = At(26 + j), hovered = At(33 + j);
        const QImage locked = At(j == 0 ? 72 : 39 + j);
        const QImage looks[] = {normal, selected, hovered, locked};
        // All six pairs of the four looks must differ by a mean above 8.
        for (int a = 0; a < 4; ++a)
            for (int b = a + 1; b < 4; ++b)
                EXPECT_GT(PixelProbe::MeanDifference(looks[a], looks[b]), 8.0) << a << " vs " << b;
        // Locked reads dark, hovered lighter than normal.
        const QRect body = normal.rect().adjusted(4, 6, -4, -4);
        EXPECT_LT(PixelProbe::MeanColour(locked, body).lightness(),
                  PixelProbe::MeanColour(normal, body).lightness() - 20);
        EXPECT_GT(PixelProbe::MeanColour(hovered, body).lightness(), PixelProbe::MeanColour(normal, body).lightness());
    }
}

TEST_F(GrafikaTest, SelectedTabJoinsThePage)
{
    // The same blue that the account page shows as its background.
    const QRgb page = qRgb(0x0E, 0x76, 0xCD);
    for (int j = 0; j < 7; ++j) {
        const QImage tab = At(26 + j).convertToFormat(QImage::Format_ARGB32);
        // The two bottom rows, two pixels in from each side, must be pure page blue: on an 89×33
        // tab that is x 2 to 86, rows 31 and 32.
        const QRect bottomRows(2, tab.height() - 2, tab.width() - 4, 2);
        EXPECT_EQ(PixelProbe::PixelsNotEqual(tab, bottomRows, page), 0) << j;
    }
}

TEST_F(GrafikaTest, MainMenuLooksAreBlueGlowingAndGreen)
{
    // Five main-menu buttons: normal i, hovered 5+i, selected 10+i, each measured over a 150×32
    // body starting at (30, 8).
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const QRect body(30, 8, 150, 32);
        const QColor normal = PixelProbe::MeanColour(At(i), body);
        const QColor hovered = PixelProbe::MeanColour(At(5 + i), body);
        const QColor selected = PixelProbe::MeanColour(At(10 + i), body);
        EXPECT_GT(normal.blue(), normal.red() + 60);
        EXPECT_GT(hovered.lightness(), normal.lightness() + 15);
        EXPECT_GT(selected.green(), selected.red() + 40);
        EXPECT_GT(selected.green(), selected.blue() + 40);
        EXPECT_GT(PixelProbe::MeanDifference(At(i), At(5 + i)), 8.0);
        EXPECT_GT(PixelProbe::MeanDifference(At(i), At(10 + i)), 8.0);
    }
}

TEST_F(GrafikaTest, PairedLooksDiffer)
{
    // account normal/hovered, window buttons, report buttons, stop states, marks, info pictures
    const std::pair<int, int> pairs[] = {{15, 17}, {16, 18}, {15, 16}, {61, 63}, {62, 64}, {68, 70}, {69, 71},
                                         {68, 69}, {78, 79}, {78, 80}, {79, 80}, {46, 47}, {48, 49}, {50, 51},
                                         {52, 53}, {54, 55}, {65, 66}, {56, 57}, {57, 58}, {58, 59}, {59, 60}};
    // A lower bar than 8.0 applies here, as these pairs only need to be told apart at all.
    for (const auto& [a, b] : pairs)
        EXPECT_GT(PixelProbe::MeanDifference(At(a), At(b)), 2.0) << a << " vs " << b;
}

// Sand-coloured pixels (golden: much more red than blue) in rows [top, bottom).
int SandPixels(const QImage& image, int top, int bottom)
{
    // Each pixel adds 1 when the test is true and 0 when false: more opaque than half, red over
    // 150, red more than 90 above blue, and green above blue.
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            count += c.alpha() > 128 && c.red() > 150 && c.red() - c.blue() > 90 && c.green() > c.blue();
        }
    return count;
}

TEST_F(GrafikaTest, HourglassFramesRunTheSandDown)
{
    std::vector<QImage> frames;
    for (int frame = 0; frame < Grafika::kHourglassFrames; ++frame)
        frames.push_back(grafika->HourglassFrame(frame).toImage());
    // Asking for one past the last frame gives frame 0 again, so frame numbers wrap.
    EXPECT_EQ(grafika->HourglassFrame(Grafika::kHourglassFrames).toImage(), frames[0]);
    for (int frame = 0; frame < Grafika::kHourglassFrames; ++frame) {
        const QImage& image = frames[frame];
        ASSERT_EQ(image.size(), At(65).size()) << frame;
        // Every step, the loop back to the start included, shows.
        EXPECT_GE(PixelProbe::DifferingPixels(image, frames[(frame + 1) % frames.size()]), 3) << frame;
    }
    // Caps excluded: the top bulb empties while the heap below grows.
    const int half = At(65).height() / 2;
    // For a 20-high hourglass half is 10: rows 3 to 9 form the top bulb and rows 10 to 16 the
    // bottom, leaving out the caps; from the first frame to the last the top loses more than 10
    // sand pixels and the bottom gains more than 10.
    EXPECT_GT(SandPixels(frames.front(), 3, half), SandPixels(frames.back(), 3, half) + 10);
    EXPECT_LT(SandPixels(frames.front(), half, 17) + 10, SandPixels(frames.back(), half, 17));
    // The top bulb never gains sand from one frame to the next.
    for (int frame = 1; frame < Grafika::kHourglassFrames; ++frame)
        EXPECT_LE(SandPixels(frames[frame], 3, half), SandPixels(frames[frame - 1], 3, half)) << frame;
}

TEST_F(GrafikaTest, ButtonWordsRender)
{
    // Captions are white (locked ones grey): a button face without bright
    // pixels in its caption area has lost its words.
    const int labelled[] = {0,  1,  2,  3,  4,  5,  9,  10, 14, 15, 16, 17, 18,
                            19, 25, 26, 32, 33, 39, 68, 69, 70, 71, 78, 79};
    for (int entry : labelled) {
        const QImage image = At(entry);
        // On a 191×48 face the caption area starts at (46, 6) and is 139×36, to the right of the
        // glyph square; faces narrower than 100 use an inset of the whole face instead, 81×24 for
        // an 89×33 tab.
        const QRect caption(image.height() - 2, 6, image.width() - image.height() - 4, image.height() - 12);
        const QRect area = image.width() < 100 ? image.rect().adjusted(4, 6, -4, -3) : caption;
        EXPECT_GT(PixelProbe::BrightPixels(image, area, 225), 25) << entry;
    }
    // Different words on the same face give different pictures.
    for (int a = 0; a < 5; ++a)
        for (int b = a + 1; b < 5; ++b)
            EXPECT_GT(PixelProbe::MeanDifference(At(a), At(b)), 1.0) << a << " vs " << b;
}

TEST(SkinTextTest, PolishLettersUseDejaVuSans)
{
    const QFont font = SkinText::Font(13, true);
    // QFontInfo reports the family actually resolved, so this fails when DejaVu Sans is not
    // installed and another font stands in.
    EXPECT_EQ(QFontInfo(font).family(), QStringLiteral("DejaVu Sans"));
    // An accented capital must draw differently from its plain letter.
    const QImage accented = ButtonPainter::Menu(QSize(191, 48), QStringLiteral("MÓJ KOMPUTER"),
                                                GlyphPainter::Glyph::Monitor, ButtonPainter::State::Normal);
    const QImage plain = ButtonPainter::Menu(QSize(191, 48), QStringLiteral("MOJ KOMPUTER"),
                                             GlyphPainter::Glyph::Monitor, ButtonPainter::State::Normal);
    EXPECT_GE(PixelProbe::DifferingPixels(accented, plain), 4);
    const QImage ogonek = ButtonPainter::Menu(QSize(170, 42), QStringLiteral("ZALOGUJ SIĘ"),
                                              GlyphPainter::Glyph::Person, ButtonPainter::State::Normal);
    const QImage bare = ButtonPainter::Menu(QSize(170, 42), QStringLiteral("ZALOGUJ SIE"), GlyphPainter::Glyph::Person,
                                            ButtonPainter::State::Normal);
    EXPECT_GE(PixelProbe::DifferingPixels(ogonek, bare), 4);
}

TEST_F(GrafikaTest, TestPictureEntryIsTheGeneratedPicture)
{
    const QImage picture = At(Grafika::kTestPicture);
    EXPECT_EQ(picture.size(), QSize(1024, 768));
    EXPECT_TRUE(picture.hasAlphaChannel());
    EXPECT_EQ(grafika->Picture(Grafika::kTestPicture).size(), QSize(1024, 768));
    // Two collections give the same pixels.
    Grafika second;
    // A second, separately built collection yields the same pixels, so the test picture does not
    // vary from one build to the next.
    EXPECT_EQ(second.Image(Grafika::kTestPicture), picture);
}

} // namespace
