// Draws the whole skin onto one contact sheet: skin-sheet <output.png>
// The main window is shown assembled with its idle pictures, then every
// entry of the collection with its number, then the other artwork.
//
// skin-sheet --time measures what the skin costs at start-up instead.
#include "skin/Grafika.h"
#include "skin/SkinArt.h"
#include "skin/SkinLayout.h"
#include "skin/SkinText.h"
#include "skin/TestPicture.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <vector>

namespace
{

// Lays pictures out left to right in rows with a 20-pixel left margin: y is the top of the current
// row and rowHeight its tallest picture so far. width starts at 0 and must be set before the first
// Place, or every picture wraps to a row of its own.
struct Cursor {
    int x = 20;
    int y = 0;
    int rowHeight = 0;
    int width = 0;

    // Wraps when the picture's right edge would pass width minus 20; the new row starts 26 pixels
    // below the tallest picture, room for the caption drawn 4 pixels under it. Example with width
    // 1800: x 1500 and a 400-wide picture give 1900 > 1780, so it goes to x 20 on the next row.
    QPoint Place(QSize size)
    {
        if (x + size.width() > width - 20) {
            x = 20;
            y += rowHeight + 26;
            rowHeight = 0;
        }
        const QPoint at(x, y);
        x += size.width() + 14;
        rowHeight = std::max(rowHeight, size.height());
        return at;
    }
    // Closes the current row and leaves gap pixels below its tallest picture, so a title or group
    // that follows starts at the left margin.
    void NewSection(int gap)
    {
        x = 20;
        y += rowHeight + gap;
        rowHeight = 0;
    }
};

void Caption(QPainter& painter, const QPoint& at, const QString& text)
{
    // Captions get a fixed 400 by 14 box in small regular type.
    SkinText::Draw(painter, QRectF(at.x(), at.y(), 400, 14), Qt::AlignLeft | Qt::AlignTop, text,
                   SkinText::Font(11, false), QColor(40, 50, 60));
}

void Title(QPainter& painter, Cursor& cursor, const QString& text)
{
    SkinText::Draw(painter, QRectF(20, cursor.y, 1200, 24), Qt::AlignLeft | Qt::AlignTop, text,
                   SkinText::Font(18, true), QColor(14, 60, 110));
    // Only y moves: rowHeight is untouched, so a title belongs right after NewSection or at the
    // start.
    cursor.y += 32;
}

// Places a picture, paints a checkerboard behind it so transparent parts are visible, then the
// picture and its caption below.
void Item(QPainter& painter, Cursor& cursor, const QImage& image, const QString& label)
{
    const QPoint at = cursor.Place(image.size());
    // Checkerboard behind transparent pictures.
    for (int cy = 0; cy < image.height(); cy += 8)
        for (int cx = 0; cx < image.width(); cx += 8)
            painter.fillRect(
                QRect(at.x() + cx, at.y() + cy, std::min(8, image.width() - cx), std::min(8, image.height() - cy)),
                ((cx + cy) / 8) % 2 ? QColor(205, 210, 218) : QColor(232, 235, 240));
    // Drawn after the checkerboard so the picture's opaque pixels cover it.
    painter.drawImage(at, image);
    Caption(painter, at + QPoint(0, image.height() + 4), label);
}

// The main window with its idle pictures in place.
QImage Assembled(const Grafika& g)
{
    // Paints the idle pictures onto a copy of the background.
    QImage window = SkinArt::Background();
    QPainter painter(&window);
    const int menuY[] = {120, 176, 232, 288, 344};
    // The first menu slot gets entry 5 in place of entry 0; the others use entries 1 to 4, one
    // every 56 pixels down.
    painter.drawImage(14, menuY[0], g.Image(5)); // the start button starts hovered
    for (int i = 1; i < 5; ++i)
        painter.drawImage(14, menuY[i], g.Image(i));
    const int tabX[] = {228, 313, 397, 481, 565, 649, 732};
    painter.drawImage(tabX[0], 84, g.Image(26));
    // j from 1 to 6 picks entries 40 to 45; the first tab uses entry 26.
    for (int j = 1; j < 7; ++j)
        painter.drawImage(tabX[j], 84, g.Image(39 + j));
    painter.drawImage(780, 3, g.Image(61));
    painter.drawImage(810, 2, g.Image(62));
    // The information places are relative to the page, so each is shifted by the page's top-left
    // corner.
    const QPoint page = SkinLayout::Page().topLeft();
    // Header 56 and components 47, 48, 50, 52 and 54 are the pictures InfoPanelTest expects on
    // information page 0, with the same text lines drawn below.
    painter.drawImage(page + SkinLayout::InfoHeader().topLeft(), g.Image(56));
    painter.drawImage(page + SkinLayout::InfoConnections().topLeft(), SkinArt::InfoConnections());
    painter.drawImage(page + SkinLayout::InfoComputer().topLeft(), g.Image(47));
    painter.drawImage(page + SkinLayout::InfoProcessor().topLeft(), g.Image(48));
    painter.drawImage(page + SkinLayout::InfoMemory().topLeft(), g.Image(50));
    painter.drawImage(page + SkinLayout::InfoVideoAdapter().topLeft(), g.Image(52));
    painter.drawImage(page + SkinLayout::InfoDisk().topLeft(), g.Image(54));
    const QFont text = SkinText::Font(12, false);
    SkinText::Draw(painter, QRectF(page.x(), page.y() + 318, 585, 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Urządzenie elektroniczne służące do cyfrowego przetwarzania danych,"), text,
                   Qt::white);
    SkinText::Draw(painter, QRectF(page.x(), page.y() + 338, 585, 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("zawierające system operacyjny oraz poszczególne podzespoły."), text, Qt::white);
    SkinText::Draw(painter, QRectF(page.x(), page.y() + 372, 585, 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Debian GNU/Linux 12 (bookworm)"), SkinText::Font(12, true), QColor(255, 240, 90));
    // The version label sits in the strip SkinArtTest requires to be dark enough for white text.
    SkinText::Draw(painter, QRectF(235, 557, 200, 14), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("v.1.2.0.0"),
                   SkinText::Font(11, false), Qt::white);
    return window;
}

// The results page with sample scores.
QImage Results()
{
    // Built at page size and filled with page blue, so the layout's result places are used as they
    // are, relative to the page.
    const QRect page = SkinLayout::Page();
    QImage image(page.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0x0E, 0x76, 0xCD));
    QPainter painter(&image);
    painter.drawImage(SkinLayout::ResultOverall().topLeft(), SkinArt::ResultOverall());
    // The digits' place is relative to the overall picture, so it is moved by that picture's
    // top-left corner.
    const QRect digits = SkinLayout::ResultOverallDigits().translated(SkinLayout::ResultOverall().topLeft());
    SkinText::Draw(painter, digits, Qt::AlignCenter, QStringLiteral("05127"), SkinText::Font(46, true),
                   QColor(0xA6, 0xF0, 0x1E));
    const struct {
        QRect place;
        SkinArt::Group group;
        const char* label;
    } groups[] = {{SkinLayout::ResultCpu(), SkinArt::Group::Cpu, "CPU: 5310"},
                  {SkinLayout::ResultRam(), SkinArt::Group::Ram, "RAM: 4870"},
                  {SkinLayout::ResultHdd(), SkinArt::Group::Hdd, "HDD: 5147"},
                  {SkinLayout::ResultGpu(), SkinArt::Group::Gpu, "2D: 5200  3D: 5108"}};
    for (const auto& g : groups) {
        painter.drawImage(g.place.topLeft(), SkinArt::ResultGroup(g.group));
        // Each label is centred in a 140-wide box 8 pixels under its group picture: a place
        // centred at x 100 gives a box from 30 to 170.
        SkinText::Draw(painter, QRectF(g.place.center().x() - 70, g.place.bottom() + 8, 140, 18),
                       Qt::AlignHCenter | Qt::AlignTop, QString::fromUtf8(g.label), SkinText::Font(13, true),
                       Qt::white);
    }
    SkinText::Draw(painter, QRectF(0, 310, page.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Porównaj z innymi - kliknij!"), SkinText::Font(13, true), QColor(0xFF, 0xF0, 0x5A));
    painter.drawImage(SkinLayout::ResultDralmin().topLeft(), SkinArt::Dralmin());
    return image;
}

// CPU time of the calling thread: unlike wall time it does not depend on what
// else the machine is doing.
double ThreadMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    // Seconds and nanoseconds become milliseconds: 2 s and 500000000 ns give 2500; only
    // differences between two readings mean anything.
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

double Median(std::vector<double> values)
{
    // The vector is a copy, so sorting leaves the caller's order alone; it must not be empty. With
    // seven runs this returns index 3, the fourth smallest.
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Seven runs; medians in milliseconds. The first collection also pays for
// loading the font, as the program does.
int Time()
{
    // Each run builds a fresh collection, so every run pays for construction again.
    std::vector<double> collection, collectionCpu, testPicture, artwork, alone, aloneCpu;
    for (int run = 0; run < 7; ++run) {
        QElapsedTimer timer;
        timer.start();
        const double cpu = ThreadMs();
        Grafika grafika;
        // Thread CPU time covers only the work done on this thread during construction.
        collectionCpu.push_back(ThreadMs() - cpu);
        collection.push_back(timer.nsecsElapsed() / 1e6);
        // The timer is not restarted, so this reading counts from the start of construction until
        // the test picture is ready.
        grafika.Image(Grafika::kTestPicture);
        testPicture.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        // Results are discarded; only the time to draw them counts.
        SkinArt::Background();
        SkinArt::Splash();
        SkinArt::About();
        SkinArt::ResultOverall();
        SkinArt::Dralmin();
        SkinArt::InfoConnections();
        for (auto g : {SkinArt::Group::Cpu, SkinArt::Group::Ram, SkinArt::Group::Gpu, SkinArt::Group::Hdd})
            SkinArt::ResultGroup(g);
        artwork.push_back(timer.nsecsElapsed() / 1e6);
        timer.restart();
        // std::clock gives the process's CPU time, so work Generate spreads over other threads is
        // counted too.
        const std::clock_t started = std::clock();
        TestPicture::Generate();
        alone.push_back(timer.nsecsElapsed() / 1e6);
        aloneCpu.push_back((std::clock() - started) * 1e3 / CLOCKS_PER_SEC);
    }
    // The first run is printed beside the medians because it also pays for loading the font.
    std::printf("collection without entry 73: %.1f ms wall, %.1f ms GUI-thread CPU (first run %.1f / %.1f ms)\n",
                Median(collection), Median(collectionCpu), collection[0], collectionCpu[0]);
    std::printf("entry 73 ready after construction: %.1f ms\n", Median(testPicture));
    std::printf("entry 73 generated alone: %.1f ms wall, %.1f ms CPU over its threads\n", Median(alone),
                Median(aloneCpu));
    std::printf("other artwork: %.1f ms\n", Median(artwork));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Without a display and without a chosen platform, falls back to offscreen so the sheet can be
    // drawn headless; a platform set beforehand is kept.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // Checked before the usage test, so a single "--time" argument is never taken as an output
    // file name.
    if (argc == 2 && QByteArray(argv[1]) == "--time")
        return Time();
    if (argc != 2) {
        std::fprintf(stderr, "usage: skin-sheet <output.png> | --time\n");
        return 2;
    }
    const Grafika grafika;
    // Fixed tall sheet; it is cropped to what was drawn at the end, and anything placed below 3600
    // is left off.
    QImage sheet(1800, 3600, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(246, 248, 251));
    QPainter painter(&sheet);
    Cursor cursor;
    cursor.width = sheet.width();
    cursor.y = 20;

    Title(painter, cursor, QStringLiteral("Kestrova Test: skin"));
    Item(painter, cursor, Assembled(grafika), QStringLiteral("main window, idle (TloImg with pictures)"));
    Item(painter, cursor, Results(), QStringLiteral("results page (sample scores)"));
    Item(painter, cursor, SkinArt::Splash(), QStringLiteral("splash"));
    cursor.NewSection(34);

    Title(painter, cursor, QStringLiteral("Grafika entries"));
    // The test picture is left out here and shown scaled at the end of the sheet.
    for (int entry : Grafika::Entries()) {
        if (entry == Grafika::kTestPicture)
            continue;
        // Each of these entries starts a new row 26 pixels below the previous one.
        if (entry == 46 || entry == 56 || entry == 61 || entry == 19)
            cursor.NewSection(26);
        Item(painter, cursor, grafika.Image(entry), QString::number(entry));
    }
    cursor.NewSection(34);

    Title(painter, cursor, QStringLiteral("Other artwork"));
    Item(painter, cursor, SkinArt::About(), QStringLiteral("Image1"));
    Item(painter, cursor, SkinArt::Background(), QStringLiteral("TloImg"));
    Item(painter, cursor, SkinArt::ResultOverall(), QStringLiteral("WynikImg"));
    Item(painter, cursor, SkinArt::Dralmin(), QStringLiteral("DralminBtn"));
    for (auto g : {SkinArt::Group::Cpu, SkinArt::Group::Ram, SkinArt::Group::Gpu, SkinArt::Group::Hdd})
        Item(painter, cursor, SkinArt::ResultGroup(g), QStringLiteral("group"));
    Item(painter, cursor, SkinArt::InfoConnections(), QStringLiteral("SzpilkiInfoImg"));
    cursor.NewSection(34);
    Title(painter, cursor, QStringLiteral("Entry 73 (test picture, half size)"));
    // Scaled to exactly 512 by 384 regardless of aspect ratio, with smooth filtering.
    Item(painter, cursor,
         grafika.Image(Grafika::kTestPicture).scaled(512, 384, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
         QStringLiteral("73"));
    // Closes the last row so cursor.y lies below everything drawn.
    cursor.NewSection(10);
    // Painting is ended before the sheet is copied.
    painter.end();
    // Keeps 20 pixels below the last row, but no more than the sheet's height.
    const QImage out = sheet.copy(0, 0, sheet.width(), std::min(sheet.height(), cursor.y + 20));
    // QImage picks the file format from the name's suffix; a failed write exits with 1, a wrong
    // argument count with 2.
    if (!out.save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
