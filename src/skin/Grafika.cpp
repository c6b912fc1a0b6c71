/*
 * Builds the main window's picture collection once, in the constructor, by drawing every face into
 * QImages held in a map by entry number. The constructor first starts the test picture on a worker
 * thread and then fills the map through AddButtons, AddInfoPanel and AddMarks. Image reads the
 * map, waiting on the shared future for entry 73. Picture converts an image to a QPixmap on first
 * request and caches it. Entries is a hand-kept list of the numbers the Add methods store, so
 * moving a face means updating it too.
 */
#include "skin/Grafika.h"

#include "skin/ButtonPainter.h"
#include "skin/DeviceIcons.h"
#include "skin/GlyphPainter.h"
#include "skin/SkinArt.h"
#include "skin/SkinLayout.h"
#include "skin/TestPicture.h"

#include <QPainter>
#include <QStringList>

#include <array>

namespace
{

using Glyph = GlyphPainter::Glyph;
using State = ButtonPainter::State;

// Face sizes in pixels; the report, computer and part sizes are taken from the layout rectangles
// they are drawn for.
const QSize kMainMenu(191, 48);
const QSize kAccount(170, 42);
const QSize kReport = SkinLayout::ReportCopy().size(); // copy and save alike
const QSize kInfoTab(90, 34);
const QSize kTab(89, 33);
const QSize kMark(20, 20);
const QSize kComputer = SkinLayout::InfoComputer().size();
const QSize kPart = SkinLayout::InfoProcessor().size();

struct MenuEntry {
    const char* text;
    Glyph glyph;
};

const std::array<MenuEntry, 5> kMainMenuButtons = {{{"ROZPOCZNIJ TESTY", Glyph::Play},
                                                    {"MOJE WYNIKI", Glyph::Chart},
                                                    {"MÓJ KOMPUTER", Glyph::Monitor},
                                                    {"MOJE KONTO", Glyph::Person},
                                                    {"INFORMACJE", Glyph::Info}}};

const std::array<const char*, 7> kTabs = {"INFO", "CPU", "RAM", "HDD", "GPU 2D", "GPU 3D", "WYNIKI"};

QString Text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QImage Mark(bool finished)
{
    QImage image(kMark, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    if (finished)
        GlyphPainter::Tick(painter, QRectF(0, 0, kMark.width(), kMark.height()));
    else
        GlyphPainter::Hourglass(painter, QRectF(0, 0, kMark.width(), kMark.height()));
    return image;
}

QImage HourglassAt(double fallen)
{
    QImage image(kMark, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    GlyphPainter::Hourglass(painter, QRectF(0, 0, kMark.width(), kMark.height()), fallen);
    return image;
}

QImage Device(DeviceIcons::Device device, bool highlighted)
{
    // Only the computer has its own size; the four parts share kPart.
    const QSize size = device == DeviceIcons::Device::Computer ? kComputer : kPart;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DeviceIcons::Draw(painter, QRectF(0, 0, size.width(), size.height()), device, highlighted);
    return image;
}

} // namespace

Grafika::Grafika()
{
    // This starts before any other drawing, so the test picture is computed while the buttons are
    // painted. share() lets the const Image() call get() more than once.
    testPicture_ = std::async(std::launch::async, &TestPicture::Generate).share();
    AddButtons();
    AddInfoPanel();
    AddMarks();
}

Grafika::~Grafika() = default;

void Grafika::AddButtons()
{
    using Tone = ButtonPainter::Tone;
    // The main column shares one caption size, the stop button included.
    const QString stop = Text("ZATRZYMAJ TESTY!");
    QStringList column{stop};
    for (const MenuEntry& entry : kMainMenuButtons)
        column << Text(entry.text);
    // The size is measured over all six captions, so the stop button's text matches the five menu
    // buttons.
    const int columnPx = ButtonPainter::MenuPixelSize(kMainMenu, column);
    // Normal faces go to 0-4, hovered to 5-9 and selected to 10-14. The red stop button follows at
    // 78-80 as normal, hovered and pressed.
    for (int i = 0; i < 5; ++i) {
        const QString text = Text(kMainMenuButtons[i].text);
        const Glyph glyph = kMainMenuButtons[i].glyph;
        images_[i] = ButtonPainter::Menu(kMainMenu, text, glyph, State::Normal, Tone::Blue, columnPx);
        images_[5 + i] = ButtonPainter::Menu(kMainMenu, text, glyph, State::Hovered, Tone::Blue, columnPx);
        images_[10 + i] = ButtonPainter::Menu(kMainMenu, text, glyph, State::Selected, Tone::Blue, columnPx);
    }
    images_[78] = ButtonPainter::Menu(kMainMenu, stop, Glyph::Stop, State::Normal, Tone::Red, columnPx);
    images_[79] = ButtonPainter::Menu(kMainMenu, stop, Glyph::Stop, State::Hovered, Tone::Red, columnPx);
    images_[80] = ButtonPainter::Menu(kMainMenu, stop, Glyph::Stop, State::Pressed, Tone::Red, columnPx);

    // Account button: log in / log out, normal then hovered.
    const QString login = Text("ZALOGUJ SIĘ"), logout = Text("WYLOGUJ SIĘ");
    const int accountPx = ButtonPainter::MenuPixelSize(kAccount, {login, logout});
    // 15 and 16 are the normal log-in and log-out faces, and 17 and 18 are their hovered faces.
    images_[15] = ButtonPainter::Menu(kAccount, login, Glyph::Person, State::Normal, Tone::Blue, accountPx);
    images_[16] = ButtonPainter::Menu(kAccount, logout, Glyph::Logout, State::Normal, Tone::Blue, accountPx);
    images_[17] = ButtonPainter::Menu(kAccount, login, Glyph::Person, State::Hovered, Tone::Blue, accountPx);
    images_[18] = ButtonPainter::Menu(kAccount, logout, Glyph::Logout, State::Hovered, Tone::Blue, accountPx);

    // For each state there are seven tabs: normal 19-25, selected 26-32, hovered 33-39, and locked
    // 40-45 for tabs 1-6. Tab 0's locked face cannot use 39 + 0, because 39 already holds the
    // hovered last tab.
    for (int j = 0; j < 7; ++j) {
        const QSize size = j == 0 ? kInfoTab : kTab;
        const QString text = Text(kTabs[j]);
        images_[19 + j] = ButtonPainter::Tab(size, text, State::Normal);
        images_[26 + j] = ButtonPainter::Tab(size, text, State::Selected);
        images_[33 + j] = ButtonPainter::Tab(size, text, State::Hovered);
        // InfoBtn's locked face sits apart from the others, at 72.
        images_[j == 0 ? 72 : 39 + j] = ButtonPainter::Tab(size, text, State::Locked);
    }

    // 61 and 62 are minimize and close; 63 and 64 repeat them with the third argument set, and the
    // fourth is set only for close.
    images_[61] = ButtonPainter::Window(QSize(29, 31), Glyph::Minimize, false, false);
    images_[62] = ButtonPainter::Window(QSize(30, 30), Glyph::Close, false, true);
    images_[63] = ButtonPainter::Window(QSize(29, 31), Glyph::Minimize, true, false);
    images_[64] = ButtonPainter::Window(QSize(30, 30), Glyph::Close, true, true);

    // No tone or caption size is passed, so these faces take ButtonPainter's defaults.
    images_[68] = ButtonPainter::Menu(kReport, Text("KOPIUJ"), Glyph::Copy, State::Normal);
    images_[69] = ButtonPainter::Menu(kReport, Text("ZAPISZ"), Glyph::Save, State::Normal);
    images_[70] = ButtonPainter::Menu(kReport, Text("KOPIUJ"), Glyph::Copy, State::Hovered);
    images_[71] = ButtonPainter::Menu(kReport, Text("ZAPISZ"), Glyph::Save, State::Hovered);
}

void Grafika::AddInfoPanel()
{
    using D = DeviceIcons::Device;
    const std::array<D, 5> devices = {D::Computer, D::Processor, D::Memory, D::VideoAdapter, D::Disk};
    // Each device stores its normal picture at 46 + 2i and its highlighted picture right after,
    // filling 46-55; the five page headers take 56-60.
    for (int i = 0; i < 5; ++i) {
        images_[46 + 2 * i] = Device(devices[i], false);
        images_[47 + 2 * i] = Device(devices[i], true);
        images_[56 + i] = SkinArt::InfoHeader(i);
    }
}

void Grafika::AddMarks()
{
    // 65 is the still pending mark and 66 the tick. With 8 frames the fill levels are frame / 7:
    // 0, 1/7, ... up to exactly 1.
    images_[65] = Mark(false);
    images_[66] = Mark(true);
    // From a full top to a full bottom, both ends included.
    for (int frame = 0; frame < kHourglassFrames; ++frame)
        hourglassFrames_.push_back(QPixmap::fromImage(HourglassAt(double(frame) / (kHourglassFrames - 1))));
}

QPixmap Grafika::HourglassFrame(int frame) const
{
    // The double modulo keeps negatives in range: frame -1 gives -1 % 8 = -1, then (-1 + 8) % 8 =
    // 7; frame 10 gives 2.
    return hourglassFrames_[((frame % kHourglassFrames) + kHourglassFrames) % kHourglassFrames];
}

QImage Grafika::Image(int entry) const
{
    // get() blocks only until the worker finishes; later calls return the stored result at once.
    if (entry == kTestPicture)
        return testPicture_.get();
    const auto it = images_.find(entry);
    return it == images_.end() ? QImage() : it->second;
}

QPixmap Grafika::Picture(int entry) const
{
    // Only entries that have an image are cached, so an unknown entry gets a null pixmap and is
    // looked up again on every call.
    const auto cached = pixmaps_.find(entry);
    if (cached != pixmaps_.end())
        return cached->second;
    const QImage image = Image(entry);
    if (image.isNull())
        return QPixmap();
    return pixmaps_[entry] = QPixmap::fromImage(image);
}

bool Grafika::Has(int entry) const
{
    // Has does not wait: 73 counts as present while its picture is still being computed.
    return entry == kTestPicture || images_.count(entry) != 0;
}

// The list is 0-66, then 68-73 and 78-80, which is every number the Add methods store plus the
// test picture; 67 and 74-77 are not used.
std::vector<int> Grafika::Entries()
{
    std::vector<int> entries;
    for (int i = 0; i <= 66; ++i)
        entries.push_back(i);
    for (int i : {68, 69, 70, 71, 72, 73, 78, 79, 80})
        entries.push_back(i);
    return entries;
}
