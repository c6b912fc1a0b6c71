/*
 * Paints the skin's larger pictures in code: the window background, the splash and about pages,
 * the result plates, and the information panel's connections and headers, plus the logo shared
 * with the icon. Each method returning a QImage creates its own premultiplied ARGB canvas, usually
 * sized from SkinLayout, and paints it antialiased in the canvas's pixel coordinates. Shared
 * pieces come from the local helpers Canvas, Vertical, FadingLine and Gauge, and from LogoMark,
 * WordMark, DeviceIcons and SkinText. Nothing is cached, so each call draws its picture afresh.
 */
#include "skin/SkinArt.h"

#include "skin/DeviceIcons.h"
#include "skin/SkinLayout.h"
#include "skin/SkinPalette.h"
#include "skin/SkinText.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace
{

// The canvas is filled before any painting and is transparent unless a fill colour is given.
QImage Canvas(int w, int h, const QColor& fill = Qt::transparent)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(fill);
    return image;
}

QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    // The gradient runs from the rectangle's top edge to its bottom edge, so a fill over exactly r
    // spans the whole top-to-bottom blend.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    return g;
}

// A thin line that fades out at both ends.
void FadingLine(QPainter& painter, const QPointF& a, const QPointF& b, const QColor& color)
{
    // The gradient lies along the segment itself, so alpha is zero at both ends and full at the
    // midpoint, whatever the line's direction.
    QLinearGradient g(a, b);
    QColor clear = color;
    clear.setAlpha(0);
    g.setColorAt(0.0, clear);
    g.setColorAt(0.5, color);
    g.setColorAt(1.0, clear);
    painter.setPen(QPen(QBrush(g), 1.0));
    painter.drawLine(a, b);
}

// Speedometer with the needle at the reference score.
void Gauge(QPainter& painter, const QPointF& centre, double radius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // box is the square around the circle; every arc and pie below is measured against it.
    const QRectF box(centre.x() - radius, centre.y() - radius, radius * 2, radius * 2);
    painter.setPen(Qt::NoPen);
    QRadialGradient face(centre, radius);
    face.setColorAt(0.0, QColor(0x0E, 0x50, 0x94, 200));
    face.setColorAt(1.0, QColor(0x04, 0x1C, 0x3A, 220));
    painter.setBrush(face);
    // Qt measures angles counter-clockwise from three o'clock in sixteenths of a degree. A pie
    // from -30 sweeping 240 covers everything except a 120-degree gap at the bottom.
    painter.drawPie(box, -30 * 16, 240 * 16);
    // Coloured scale from slow (red) to fast (green).
    const std::array<QColor, 4> bands = {QColor(0xE8, 0x4A, 0x3A), QColor(0xF2, 0xC2, 0x4B), QColor(0x7F, 0xD8, 0xFF),
                                         QColor(0x6C, 0xE0, 0x78)};
    for (int i = 0; i < 4; ++i) {
        painter.setPen(QPen(bands[i], radius * 0.09, Qt::SolidLine, Qt::FlatCap));
        const QRectF arc = box.adjusted(radius * 0.12, radius * 0.12, -radius * 0.12, -radius * 0.12);
        // The bands run clockwise from 210 degrees, 58 each in 60-degree steps: band 0 covers 210
        // to 152 and band 3 covers 30 to -28, with 2-degree gaps between them. They sit inset by
        // 12% of the radius.
        painter.drawArc(arc, (210 - i * 60) * 16, -58 * 16);
    }
    // Ticks.
    painter.setPen(QPen(QColor(255, 255, 255, 200), 1.2));
    for (int i = 0; i <= 12; ++i) {
        // There are thirteen ticks, 20 degrees apart, from 210 down to -30. Every third one (210,
        // 150, 90, 30, -30) starts further in, at 0.62 of the radius. The sine is negated because
        // screen y grows downward.
        const double a = (210.0 - i * 20.0) * M_PI / 180.0;
        const double inner = i % 3 == 0 ? 0.62 : 0.7;
        painter.drawLine(centre + QPointF(std::cos(a), -std::sin(a)) * radius * inner,
                         centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.78);
    }
    // Needle at the middle of the scale: 5000 points.
    const double a = 90.0 * M_PI / 180.0;
    // 90 degrees points straight up, which is 210 - 120, halfway along the 240-degree scale.
    painter.setPen(QPen(QColor(0xFF, 0x6A, 0x4A), 2.6, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(centre, centre + QPointF(std::cos(a), -std::sin(a)) * radius * 0.72);
    painter.setPen(Qt::NoPen);
    painter.setBrush(SkinPalette::Ice());
    painter.drawEllipse(centre, radius * 0.09, radius * 0.09);
    painter.restore();
}

} // namespace

void SkinArt::LogoMark(QPainter& painter, const QRectF& rect)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The disc takes the rect's smaller side and is centred in it, so a 100 x 60 rect gets a 60 px
    // disc 20 px in from each side. The gradient's centre sits 0.2 s left and 0.25 s above the
    // middle, where the highlight falls.
    const double s = std::min(rect.width(), rect.height());
    QRectF disc(0, 0, s, s);
    disc.moveCenter(rect.center());
    QRadialGradient fill(disc.center() - QPointF(s * 0.2, s * 0.25), s * 0.8);
    fill.setColorAt(0.0, QColor(0x7F, 0xD8, 0xFF));
    fill.setColorAt(0.45, SkinPalette::Page());
    fill.setColorAt(1.0, SkinPalette::Deep());
    painter.setPen(QPen(QColor(0xB8, 0xE2, 0xFF), std::max(1.0, s * 0.035)));
    painter.setBrush(fill);
    painter.drawEllipse(disc.adjusted(s * 0.02, s * 0.02, -s * 0.02, -s * 0.02));

    // Three swept feathers of a wing, rising to the right like a speed line.
    auto at = [&](double x, double y) { return QPointF(disc.left() + x * s, disc.top() + y * s); };
    painter.setPen(Qt::NoPen);
    const std::array<QColor, 3> tones = {QColor(255, 255, 255), QColor(0xD8, 0xF0, 0xFF), SkinPalette::Lime()};
    for (int i = 0; i < 3; ++i) {
        // Each feather sits 0.15 s lower than the one before. Its base points move half that
        // distance and its tip 0.8 of it, so feather 2 starts at y 0.81 with its tip at 0.46.
        const double dy = i * 0.15;
        QPainterPath feather;
        feather.moveTo(at(0.2, 0.66 + dy * 0.5));
        feather.cubicTo(at(0.36, 0.42 + dy), at(0.58, 0.3 + dy), at(0.86, 0.22 + dy * 0.8));
        feather.cubicTo(at(0.62, 0.4 + dy), at(0.44, 0.5 + dy), at(0.3, 0.7 + dy * 0.5));
        feather.closeSubpath();
        painter.setBrush(tones[i]);
        painter.drawPath(feather);
    }
    // Gloss.
    QPainterPath gloss;
    // The gloss spans the disc from 0.06 to 0.5 of s downward, inset 0.12 s at each side, at low
    // alpha.
    gloss.addEllipse(disc.adjusted(s * 0.12, s * 0.06, -s * 0.12, -s * 0.5));
    painter.setBrush(QColor(255, 255, 255, 40));
    painter.drawPath(gloss);
    painter.restore();
}

void SkinArt::WordMark(QPainter& painter, const QPointF& origin, int pixelSize)
{
    const QFont bold = SkinText::Font(pixelSize, true);
    const QString first = QStringLiteral("KESTROVA");
    const double width = QFontMetricsF(bold).horizontalAdvance(first + QLatin1Char(' '));
    // origin is the text baseline, so the line box starts one ascent above it. It is 1000 px wide,
    // which leaves room for both words. The second word is shifted by the first word's width plus
    // a space, measured with the same bold font.
    const QRectF line(origin.x(), origin.y() - QFontMetricsF(bold).ascent(), 1000, QFontMetricsF(bold).height());
    SkinText::Draw(painter, line, Qt::AlignLeft | Qt::AlignTop, first, bold, Qt::white, SkinText::Effect::Shadow,
                   QColor(0, 0, 0, 120));
    SkinText::Draw(painter, line.translated(width, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("TEST"), bold,
                   SkinPalette::Lime(), SkinText::Effect::Shadow, QColor(0, 0, 0, 120));
}

QImage SkinArt::Background()
{
    const QSize size = SkinLayout::Window();
    QImage image = Canvas(size.width(), size.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF all(0, 0, size.width(), size.height());

    // Base: deep night blue, lighter at the top, with a glow behind the logo.
    painter.fillRect(all, Vertical(all, QColor(0x0A, 0x3A, 0x70), SkinPalette::Night()));
    QRadialGradient glow(QPointF(120, 30), 420);
    glow.setColorAt(0.0, QColor(0x3F, 0xA0, 0xEC, 110));
    glow.setColorAt(1.0, QColor(0x3F, 0xA0, 0xEC, 0));
    painter.fillRect(all, glow);
    // Fine diagonal texture.
    painter.setPen(QPen(QColor(255, 255, 255, 7), 1.0));
    // x starts at -height so that 45-degree lines starting left of the image still cross its lower
    // left. Each line runs from (x, h) to (x + h, 0), and they are 6 px apart.
    for (int x = -size.height(); x < size.width(); x += 6)
        painter.drawLine(QPointF(x, size.height()), QPointF(x + size.height(), 0));
    // Two sweeping arcs through the header.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(0x7F, 0xD8, 0xFF, 40), 2.0));
    // Both arc rectangles begin far above the image (y -420 and -440), so only the lower curves of
    // the ellipses show, passing through the header.
    painter.drawArc(QRectF(300, -420, 900, 500), 190 * 16, 120 * 16);
    painter.setPen(QPen(QColor(0x7F, 0xD8, 0xFF, 24), 8.0));
    painter.drawArc(QRectF(260, -440, 980, 540), 195 * 16, 110 * 16);
    // Outer frame.
    painter.setPen(QPen(QColor(0x3F, 0xA0, 0xEC, 160), 1.0));
    // The half-pixel inset puts the 1 px frame on pixel centres so it stays sharp under
    // antialiasing.
    painter.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));

    // Header: mark, word mark and tag line.
    LogoMark(painter, QRectF(18, 10, 58, 58));
    WordMark(painter, QPointF(88, 44), 30);
    SkinText::Draw(painter, QRectF(90, 50, 400, 18), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Test wydajności komputera"), SkinText::Font(13, false), SkinPalette::Ice());
    // Seat for the window buttons.
    painter.setPen(QPen(QColor(0x3F, 0xA0, 0xEC, 90), 1.0));
    painter.setBrush(QColor(0x02, 0x10, 0x24, 150));
    // The seat starts at y -6.5, so its top edge falls outside the image and only its lower
    // rounded corners show.
    painter.drawRoundedRect(QRectF(774.5, -6.5, 75, 42), 8, 8);
    FadingLine(painter, QPointF(0, 78.5), QPointF(size.width(), 78.5), QColor(0x7F, 0xD8, 0xFF, 140));

    // Menu column: a dark glass panel holding the buttons, with the gauge below.
    const QRectF column = SkinLayout::MenuColumn();
    painter.setPen(QPen(QColor(0x3F, 0xA0, 0xEC, 80), 1.0));
    painter.setBrush(Vertical(column, QColor(0x02, 0x10, 0x24, 120), QColor(0x02, 0x10, 0x24, 190)));
    painter.drawRoundedRect(column.adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    FadingLine(painter, QPointF(column.left() + 10, 410.5), QPointF(column.right() - 10, 410.5),
               QColor(0x7F, 0xD8, 0xFF, 110));
    // The gauge is centred under the menu column at y 480 with radius 56; the score and its
    // caption follow at y 500 and 522.
    Gauge(painter, QPointF(column.center().x(), 480), 56);
    SkinText::Draw(painter, QRectF(column.left(), 500, column.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("5000"), SkinText::Font(15, true), Qt::white, SkinText::Effect::Shadow);
    SkinText::Draw(painter, QRectF(column.left(), 522, column.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("punktów = komputer wzorcowy"), SkinText::Font(10, false), SkinPalette::Ice());

    // Page frame: the page blue reaching 4 px around the page so the tabs
    // stand on it and a selected tab joins it.
    const QRectF frame = QRectF(SkinLayout::Page()).adjusted(-4, -4, 4, 4);
    // A darker copy is drawn 3 px lower as a shadow, then the outlined frame. Last, the page rect
    // itself is filled square, so the page has no rounded or outlined corners inside the frame.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 90));
    painter.drawRoundedRect(frame.translated(0, 3), 6, 6);
    painter.setBrush(SkinPalette::Page());
    painter.setPen(QPen(QColor(0x5E, 0xAE, 0xEE), 1.0));
    painter.drawRoundedRect(frame.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.setPen(Qt::NoPen);
    painter.fillRect(SkinLayout::Page(), SkinPalette::Page());
    return image;
}

QImage SkinArt::Splash()
{
    const QSize size = SkinLayout::Splash();
    QImage image = Canvas(size.width(), size.height(), SkinPalette::HotLight());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF all(0, 0, size.width(), size.height());
    QRadialGradient light(QPointF(90, 40), 300);
    light.setColorAt(0.0, QColor(255, 255, 255, 60));
    light.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.fillRect(all, light);
    painter.setPen(QPen(QColor(255, 255, 255, 14), 1.0));
    // This is the same 45-degree texture as the background, slightly brighter on the lighter
    // ground.
    for (int x = -size.height(); x < size.width(); x += 6)
        painter.drawLine(QPointF(x, size.height()), QPointF(x + size.height(), 0));

    LogoMark(painter, QRectF(20, 24, 66, 66));
    WordMark(painter, QPointF(98, 62), 24);
    SkinText::Draw(painter, QRectF(100, 70, 240, 18), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Test wydajności komputera"), SkinText::Font(13, false), QColor(0xDD, 0xF0, 0xFF));
    // A dark track under the progress bar.
    const QRectF bar = QRectF(SkinLayout::SplashBar()).adjusted(-2, -2, 2, 2);
    // The track is 2 px larger than SplashBar on every side; the bar itself is not drawn here.
    painter.setPen(QPen(QColor(255, 255, 255, 90), 1.0));
    painter.setBrush(QColor(0x00, 0x2A, 0x5A, 170));
    painter.drawRoundedRect(bar.adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    painter.setPen(QPen(QColor(255, 255, 255, 110), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    return image;
}

QImage SkinArt::About()
{
    const QRect page = SkinLayout::Page();
    QImage image = Canvas(page.width(), page.height(), SkinPalette::Page());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double w = page.width();

    // Title card.
    const QRectF card(24, 18, w - 48, 108);
    painter.setPen(QPen(QColor(255, 255, 255, 60), 1.0));
    painter.setBrush(Vertical(card, QColor(0x07, 0x3A, 0x72, 200), QColor(0x05, 0x2A, 0x56, 200)));
    painter.drawRoundedRect(card, 10, 10);
    LogoMark(painter, QRectF(card.left() + 18, card.top() + 16, 76, 76));
    WordMark(painter, QPointF(card.left() + 112, card.top() + 56), 32);
    SkinText::Draw(painter, QRectF(card.left() + 114, card.top() + 66, 400, 20), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Test wydajności komputera PC"), SkinText::Font(15, false), SkinPalette::Ice());

    const QFont text = SkinText::Font(13, false);
    const QStringList lines = {
        QStringLiteral("Kestrova Test mierzy szybkość najważniejszych podzespołów komputera:"),
        QStringLiteral("procesora, pamięci RAM, dysku oraz karty graficznej w grafice 2D i 3D."),
        QStringLiteral("Każdy test daje wynik w punktach: 5000 punktów to wydajność komputera"),
        QStringLiteral("wzorcowego, a im więcej punktów, tym szybszy komputer."),
    };
    // The four lines are centred 20 px apart, starting at y 142.
    double y = 142;
    for (const QString& line : lines) {
        SkinText::Draw(painter, QRectF(0, y, w, 18), Qt::AlignHCenter | Qt::AlignTop, line, text, Qt::white);
        y += 20;
    }

    // The parts that are tested.
    struct Part {
        DeviceIcons::Device device;
        const char* caption;
    };
    // Icons and captions are paired by this array, not by the enum's order; the last caption uses
    // the computer icon.
    const std::array<Part, 5> parts = {{{DeviceIcons::Device::Processor, "Procesor"},
                                        {DeviceIcons::Device::Memory, "Pamięć RAM"},
                                        {DeviceIcons::Device::Disk, "Dysk"},
                                        {DeviceIcons::Device::VideoAdapter, "Grafika 2D"},
                                        {DeviceIcons::Device::Computer, "Grafika 3D"}}};
    // The width less two 24 px margins is split into five cells, and each slot is inset 6 px per
    // side, leaving 12 px between slots. For a 600 px page, cell is 110.4 and slot 2 starts at 24
    // + 220.8 + 6 = 250.8, 98.4 px wide.
    const double cell = (w - 48) / parts.size();
    for (size_t i = 0; i < parts.size(); ++i) {
        const QRectF slot(24 + i * cell + 6, 236, cell - 12, 112);
        painter.setPen(QPen(QColor(255, 255, 255, 50), 1.0));
        painter.setBrush(QColor(0x05, 0x2A, 0x56, 120));
        painter.drawRoundedRect(slot, 8, 8);
        DeviceIcons::Draw(painter, QRectF(slot.left() + 10, slot.top() + 8, slot.width() - 20, 70), parts[i].device,
                          false);
        SkinText::Draw(painter, QRectF(slot.left(), slot.top() + 84, slot.width(), 18), Qt::AlignHCenter | Qt::AlignTop,
                       QString::fromUtf8(parts[i].caption), SkinText::Font(12, true), Qt::white,
                       SkinText::Effect::Shadow);
    }
    SkinText::Draw(painter, QRectF(0, 370, w, 18), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("Zaloguj się na konto, aby zapisywać wyniki i porównywać je z innymi."),
                   SkinText::Font(12, false), SkinPalette::LoginGreen());
    SkinText::Draw(painter, QRectF(0, 396, w, 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("© Kestrova. Wszelkie prawa zastrzeżone."), SkinText::Font(11, false),
                   SkinPalette::Ice());
    return image;
}

QImage SkinArt::ResultGroup(Group group)
{
    // The canvas is 64 x 64 with a 60 px badge 2 px in; the icon is inset a further 5 px.
    QImage image = Canvas(64, 64);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF badge(2, 2, 60, 60);
    QRadialGradient fill(QPointF(24, 18), 60);
    fill.setColorAt(0.0, QColor(0x5C, 0xB8, 0xF6));
    fill.setColorAt(1.0, SkinPalette::Deep());
    painter.setPen(QPen(QColor(0xB8, 0xE2, 0xFF), 1.5));
    painter.setBrush(fill);
    painter.drawRoundedRect(badge, 14, 14);
    // Processor is the starting value, so Cpu needs no assignment and falls through to it.
    DeviceIcons::Device device = DeviceIcons::Device::Processor;
    switch (group) {
    case Group::Cpu:
        break;
    case Group::Ram:
        device = DeviceIcons::Device::Memory;
        break;
    case Group::Gpu:
        device = DeviceIcons::Device::VideoAdapter;
        break;
    case Group::Hdd:
        device = DeviceIcons::Device::Disk;
        break;
    }
    DeviceIcons::Draw(painter, badge.adjusted(5, 5, -5, -5), device, false);
    return image;
}

QImage SkinArt::ResultOverall()
{
    const QRect place = SkinLayout::ResultOverall();
    QImage image = Canvas(place.width(), place.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF all(0, 0, place.width(), place.height());
    const QRectF plate = all.adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(0xB8, 0xE2, 0xFF, 180), 1.5));
    painter.setBrush(Vertical(plate, QColor(0x2A, 0x8E, 0xE2), SkinPalette::Deep()));
    painter.drawRoundedRect(plate, 14, 14);
    SkinText::Draw(painter, QRectF(0, 12, all.width(), 22), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("OGÓLNY WYNIK"), SkinText::Font(16, true), Qt::white, SkinText::Effect::Shadow);
    // Laurel sprigs either side of the digits.
    painter.setPen(Qt::NoPen);
    for (int side = 0; side < 2; ++side) {
        // mirror flips both the sideways offset and the rotation, so the right sprig is the left
        // one reflected about its own axis, 28 px in from each edge.
        const double mirror = side == 0 ? 1.0 : -1.0;
        const double cx = side == 0 ? 28.0 : all.width() - 28.0;
        for (int i = 0; i < 6; ++i) {
            // Six leaves per side: t steps 0 to 1 in fifths, moving each leaf from y 122 up to 50,
            // sideways by sin(2.4 t) * 8, and turning it from -35 to 15 degrees. For t = 1 the
            // offset is about 5.4 px.
            const double t = i / 5.0;
            painter.save();
            painter.translate(cx + mirror * (std::sin(t * 2.4) * 8.0), 122 - t * 72);
            painter.rotate(mirror * (-35 + t * 50));
            painter.setBrush(i % 2 ? SkinPalette::Gold() : QColor(0xFF, 0xD8, 0x6A));
            // Each leaf is a 9 x 20 ellipse centred on the translated origin, and odd and even
            // leaves alternate colours.
            painter.drawEllipse(QRectF(-4.5, -10, 9, 20));
            painter.restore();
        }
    }
    const QRectF digits = SkinLayout::ResultOverallDigits();
    painter.setPen(QPen(QColor(0x7F, 0xD8, 0xFF, 120), 1.0));
    painter.setBrush(QColor(0x02, 0x10, 0x24, 220));
    painter.drawRoundedRect(digits, 8, 8);
    QLinearGradient reflection(digits.topLeft(), QPointF(digits.left(), digits.center().y()));
    reflection.setColorAt(0.0, QColor(255, 255, 255, 30));
    reflection.setColorAt(1.0, QColor(255, 255, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(reflection);
    // The reflection covers the top half of the digits panel, inset 2 px, fading to clear at the
    // middle.
    painter.drawRoundedRect(digits.adjusted(2, 2, -2, -digits.height() / 2), 6, 6);
    SkinText::Draw(painter, QRectF(0, all.height() - 24, all.width(), 16), Qt::AlignHCenter | Qt::AlignTop,
                   QStringLiteral("punktów"), SkinText::Font(11, false), SkinPalette::Ice());
    return image;
}

QImage SkinArt::Dralmin()
{
    const QRect place = SkinLayout::ResultDralmin();
    QImage image = Canvas(place.width(), place.height());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF plate = QRectF(0, 0, place.width(), place.height()).adjusted(2, 2, -2, -2);
    painter.setPen(QPen(QColor(0x6A, 0x24, 0x06), 1.0));
    painter.setBrush(Vertical(plate, QColor(0xFF, 0xB0, 0x40), QColor(0xD8, 0x56, 0x18)));
    painter.drawRoundedRect(plate, 10, 10);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 70));
    // A translucent white highlight covers the plate's top half.
    painter.drawRoundedRect(plate.adjusted(2, 2, -2, -plate.height() / 2), 8, 8);
    // A rocket: the product speeds the computer up.
    painter.save();
    // The rocket is drawn in local coordinates around a point 32 px in from the plate's left at
    // its vertical middle, then turned 45 degrees clockwise. Its body spans y -20 to 12.
    painter.translate(plate.left() + 32, plate.center().y());
    painter.rotate(45);
    QPainterPath rocket;
    rocket.moveTo(0, -20);
    rocket.cubicTo(9, -12, 9, 4, 6, 12);
    rocket.lineTo(-6, 12);
    rocket.cubicTo(-9, 4, -9, -12, 0, -20);
    painter.setBrush(Qt::white);
    painter.drawPath(rocket);
    painter.setBrush(SkinPalette::Page());
    painter.drawEllipse(QPointF(0, -5), 3.5, 3.5);
    painter.setBrush(QColor(0xFF, 0xE0, 0x60));
    QPainterPath flame;
    flame.moveTo(-5, 13);
    // The quad's control at 26 puts the flame's tip at (13 + 52 + 13) / 4 = 19.5 below the pivot.
    flame.quadTo(0, 26, 5, 13);
    flame.closeSubpath();
    painter.drawPath(flame);
    painter.restore();
    // Both text lines start at x 66, clear of the rotated rocket.
    SkinText::Draw(painter, QRectF(66, 8, plate.width() - 70, 26), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("DRALMIN"), SkinText::Font(21, true), Qt::white, SkinText::Effect::Shadow,
                   QColor(0x6A, 0x24, 0x06, 160));
    SkinText::Draw(painter, QRectF(66, 34, plate.width() - 70, 18), Qt::AlignLeft | Qt::AlignTop,
                   QStringLiteral("Przyspiesz swój komputer »"), SkinText::Font(12, true), QColor(0x4A, 0x16, 0x02));
    return image;
}

QImage SkinArt::InfoConnections()
{
    const QRect area = SkinLayout::InfoConnections();
    QImage image = Canvas(area.width(), area.height(), SkinPalette::Page());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The canvas covers only the connections area, but this translation lets the code use the
    // layout's window coordinates directly: the area's top-left lands on pixel (0, 0).
    painter.translate(-area.topLeft());
    const QPointF hub = QRectF(SkinLayout::InfoComputer()).center();
    const std::array<QRect, 4> parts = {SkinLayout::InfoProcessor(), SkinLayout::InfoMemory(),
                                        SkinLayout::InfoVideoAdapter(), SkinLayout::InfoDisk()};
    // A shadow under the computer, fading out elliptically.
    painter.save();
    painter.translate(hub);
    // Scaling turns the unit-circle gradient into an ellipse with radii of 110 px across and 90 px
    // down, fading to clear at its rim.
    painter.scale(110, 90);
    QRadialGradient centre(QPointF(0, 0), 1.0);
    centre.setColorAt(0.0, QColor(0x02, 0x20, 0x44, 140));
    centre.setColorAt(1.0, QColor(0x02, 0x20, 0x44, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(centre);
    painter.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    painter.restore();
    // Each part is joined to the computer by a bundle of three traces with
    // a right-angled bend, like lines on a circuit board.
    for (const QRect& part : parts) {
        const QPointF end = QRectF(part).center();
        // dir is -1 for parts left of the hub. Each trace starts 60 px out from the hub and 20 px
        // above or below it, toward the part. It bends 70 + 8k px short of the part's centre and
        // ends 50 px short of it. For a hub at (300, 200) and a part at (500, 100), trace k = 0
        // goes (360, 180), (430, 180), (450, 100); trace k = 1 goes (360, 188), (422, 188), (450,
        // 108).
        const double dir = end.x() < hub.x() ? -1.0 : 1.0;
        for (int k = -1; k <= 1; ++k) {
            const QPointF a(hub.x() + dir * 60, hub.y() + k * 8 + (end.y() < hub.y() ? -20 : 20));
            const QPointF bend(end.x() - dir * (70 + k * 8), a.y());
            const QPointF b(end.x() - dir * 50, end.y() + k * 8);
            QPainterPath trace;
            trace.moveTo(a);
            trace.lineTo(bend);
            trace.lineTo(b);
            painter.setBrush(Qt::NoBrush);
            // The middle trace is thicker and brighter than its two neighbours, and each trace
            // gets a dot at both ends.
            painter.setPen(QPen(QColor(0x7F, 0xD8, 0xFF, k == 0 ? 150 : 90), k == 0 ? 2.0 : 1.2));
            painter.drawPath(trace);
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(0xB8, 0xE2, 0xFF, 200));
            painter.drawEllipse(a, 2.4, 2.4);
            painter.drawEllipse(b, 2.4, 2.4);
        }
    }
    return image;
}

QImage SkinArt::InfoHeader(int page)
{
    // Titles and the devices array below share one order, so one index picks both.
    static const std::array<const char*, 5> titles = {"KOMPUTER", "PROCESOR", "PAMIĘĆ RAM", "KARTA GRAFICZNA",
                                                      "DYSKI TWARDE"};
    const QRect area = SkinLayout::InfoHeader();
    QImage image = Canvas(area.width(), area.height(), SkinPalette::Page());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF strip(8, 6, area.width() - 16, area.height() - 10);
    // The horizontal gradient fades from nearly opaque on the left to faint on the right.
    QLinearGradient fill(strip.topLeft(), strip.topRight());
    fill.setColorAt(0.0, QColor(0x05, 0x2A, 0x56, 230));
    fill.setColorAt(1.0, QColor(0x05, 0x2A, 0x56, 60));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(strip, 8, 8);
    painter.setBrush(SkinPalette::Lime());
    // A Lime bar 5 px wide marks the strip's left edge, inset 6 px at top and bottom.
    painter.drawRoundedRect(QRectF(strip.left(), strip.top() + 6, 5, strip.height() - 12), 2, 2);
    // The page is clamped, so -1 draws page 0 and 7 draws page 4.
    const int index = std::clamp(page, 0, 4);
    using D = DeviceIcons::Device;
    const std::array<D, 5> devices = {D::Computer, D::Processor, D::Memory, D::VideoAdapter, D::Disk};
    DeviceIcons::Draw(painter, QRectF(strip.left() + 8, strip.top() + 1, 40, strip.height() - 2), devices[index],
                      false);
    SkinText::Draw(painter, QRectF(strip.left() + 54, strip.top(), 300, strip.height()),
                   Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(titles[index]), SkinText::Font(18, true),
                   Qt::white, SkinText::Effect::Shadow);
    // Which of the five pages this is.
    for (int i = 0; i < 5; ++i) {
        // Five dots sit 16 px apart, the first 90 px in from the strip's right edge. The current
        // page's dot is Lime with radius 5, and the rest are translucent white with radius 4.
        painter.setBrush(i == index ? SkinPalette::Lime() : QColor(255, 255, 255, 70));
        painter.drawEllipse(QPointF(strip.right() - 90 + i * 16, strip.center().y()), i == index ? 5.0 : 4.0,
                            i == index ? 5.0 : 4.0);
    }
    return image;
}
