/*
 * Draws vector icons of five device kinds into a given rect with QPainter. Draw saves the painter,
 * turns on antialiasing, adds a halo when highlighted, dispatches on the device and restores the
 * painter, so the caller's pen, brush and transforms come back unchanged. Each icon fits an area
 * of its own aspect into the rect minus a small margin. It takes u, that area's width, as the unit
 * for pen widths and radii, and places every part by fractions of the area through At and Part, so
 * the drawing scales with the rect. highlighted swaps in lighter accent, metal and screen colours.
 */
#include "skin/DeviceIcons.h"

#include "skin/SkinPalette.h"
#include "skin/SkinText.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace
{

// x and y are fractions of r: for r at (10, 20) of size 100x50, At(r, 0.2, 0.4) gives (30, 40).
QPointF At(const QRectF& r, double x, double y)
{
    return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
}

// Position and size are both fractions of r, so Part(r, 0, 0, 1, 1) is r itself.
QRectF Part(const QRectF& r, double x, double y, double w, double h)
{
    return QRectF(At(r, x, y), QSizeF(w * r.width(), h * r.height()));
}

// The largest rect of aspect w:h centred in r.
QRectF Fit(const QRectF& r, double w, double h)
{
    // The smaller of the two ratios decides the size. For a 100x60 area and aspect 1.3:1, the
    // ratios are 76.9 and 60, so the result is 78x60, centred.
    const double scale = std::min(r.width() / w, r.height() / h);
    QRectF out(0, 0, w * scale, h * scale);
    out.moveCenter(r.center());
    return out;
}

QLinearGradient Vertical(const QRectF& r, const QColor& top, const QColor& bottom)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0.0, top);
    g.setColorAt(1.0, bottom);
    return g;
}

QColor Accent(bool hi)
{
    return hi ? QColor(0x8C, 0xF5, 0xFF) : QColor(0x4F, 0xA8, 0xE8);
}

// An elliptical glow that fades to nothing at the picture's edges.
void Halo(QPainter& painter, const QRectF& r)
{
    // The translate and scale turn the unit circle into an ellipse that fills r. The gradient,
    // with radius 1, reaches alpha 0 exactly at its rim, and restore undoes the transform.
    painter.save();
    painter.translate(r.center());
    painter.scale(r.width() / 2.0, r.height() / 2.0);
    QRadialGradient halo(QPointF(0, 0), 1.0);
    halo.setColorAt(0.0, QColor(200, 245, 255, 235));
    halo.setColorAt(0.65, QColor(120, 215, 255, 150));
    halo.setColorAt(1.0, QColor(90, 200, 255, 0));
    painter.setPen(Qt::NoPen);
    painter.setBrush(halo);
    painter.drawEllipse(QPointF(0, 0), 1.0, 1.0);
    painter.restore();
}

} // namespace

void DeviceIcons::Draw(QPainter& painter, const QRectF& rect, Device device, bool highlighted)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (highlighted)
        Halo(painter, rect);
    // No default case: a device value not listed here gets only the halo.
    switch (device) {
    case Device::Computer:
        Computer(painter, rect, highlighted);
        break;
    case Device::Processor:
        Processor(painter, rect, highlighted);
        break;
    case Device::Memory:
        Memory(painter, rect, highlighted);
        break;
    case Device::VideoAdapter:
        VideoAdapter(painter, rect, highlighted);
        break;
    case Device::Disk:
        Disk(painter, rect, highlighted);
        break;
    }
    painter.restore();
}

void DeviceIcons::Computer(QPainter& painter, const QRectF& rect, bool hi)
{
    // The computer fits a 1.3:1 area inside the rect inset by 4 px.
    const QRectF r = Fit(rect.adjusted(4, 4, -4, -4), 1.3, 1.0);
    const double u = r.width();
    // Tower behind the monitor, to the right.
    const QRectF tower = Part(r, 0.7, 0.12, 0.28, 0.8);
    painter.setPen(QPen(QColor(20, 34, 52), u * 0.012));
    painter.setBrush(Vertical(tower, QColor(0x5A, 0x6E, 0x86), QColor(0x23, 0x30, 0x42)));
    painter.drawRoundedRect(tower, u * 0.02, u * 0.02);
    painter.setBrush(Accent(hi));
    painter.setPen(Qt::NoPen);
    // The power light and the three vent slots take the accent colour; the pen is cleared so they
    // have no outline.
    painter.drawEllipse(Part(tower, 0.38, 0.08, 0.24, 0.07));
    for (int i = 0; i < 3; ++i)
        painter.drawRect(Part(tower, 0.18, 0.24 + i * 0.07, 0.64, 0.025));
    // Monitor.
    const QRectF bezel = Part(r, 0.02, 0.04, 0.76, 0.62);
    painter.setPen(QPen(QColor(14, 24, 38), u * 0.012));
    painter.setBrush(Vertical(bezel, QColor(0x48, 0x58, 0x6C), QColor(0x1C, 0x26, 0x34)));
    painter.drawRoundedRect(bezel, u * 0.025, u * 0.025);
    // The screen sits 3.5% of u inside the bezel, with 5% at the bottom.
    const QRectF screen = bezel.adjusted(u * 0.035, u * 0.035, -u * 0.035, -u * 0.05);
    QLinearGradient glass(screen.topLeft(), screen.bottomRight());
    glass.setColorAt(0.0, hi ? QColor(0x6C, 0xD0, 0xFF) : QColor(0x2C, 0x8A, 0xDA));
    glass.setColorAt(1.0, hi ? SkinPalette::Page() : QColor(0x08, 0x3C, 0x78));
    painter.setPen(Qt::NoPen);
    painter.setBrush(glass);
    painter.drawRect(screen);
    // A small result chart on the screen.
    painter.setBrush(QColor(255, 255, 255, hi ? 220 : 150));
    // Heights are scaled by 0.7, so the tallest bar is 0.525 of the screen. Bars stand on 0.85 and
    // step 0.16 across, so the fifth spans 0.76 to 0.86.
    const double heights[] = {0.35, 0.55, 0.45, 0.75, 0.62};
    for (int i = 0; i < 5; ++i) {
        const double h = heights[i] * 0.7;
        painter.drawRect(Part(screen, 0.12 + i * 0.16, 0.85 - h, 0.1, h));
    }
    // Reflection across the glass.
    QPainterPath shine;
    // The reflection is a slanted strip from the top-left corner to 55% across the top, then down
    // to 25% across the bottom.
    shine.moveTo(screen.topLeft());
    shine.lineTo(At(screen, 0.55, 0.0));
    shine.lineTo(At(screen, 0.25, 1.0));
    shine.lineTo(screen.bottomLeft());
    shine.closeSubpath();
    painter.setBrush(QColor(255, 255, 255, 28));
    painter.drawPath(shine);
    // Stand.
    painter.setBrush(Vertical(Part(r, 0.3, 0.66, 0.2, 0.2), QColor(0x6A, 0x7A, 0x8E), QColor(0x2A, 0x36, 0x46)));
    painter.drawRect(Part(r, 0.36, 0.66, 0.08, 0.16));
    painter.drawRoundedRect(Part(r, 0.22, 0.82, 0.36, 0.06), u * 0.015, u * 0.015);
}

void DeviceIcons::Processor(QPainter& painter, const QRectF& rect, bool hi)
{
    const QRectF r = Fit(rect.adjusted(4, 4, -4, -4), 1.0, 1.0);
    const double u = r.width();
    // Pins on all four sides.
    painter.setPen(Qt::NoPen);
    painter.setBrush(hi ? QColor(0xFF, 0xD8, 0x6A) : SkinPalette::Gold());
    // Seven pins per side are centred at 0.2 to 0.8 in steps of 0.1, each 0.04 wide and 0.12 long.
    // They are drawn before the body, whose edge at 0.14 covers their inner 0.02.
    for (int i = 0; i < 7; ++i) {
        const double t = 0.2 + i * 0.1;
        painter.drawRect(Part(r, t - 0.02, 0.04, 0.04, 0.12));
        painter.drawRect(Part(r, t - 0.02, 0.84, 0.04, 0.12));
        painter.drawRect(Part(r, 0.04, t - 0.02, 0.12, 0.04));
        painter.drawRect(Part(r, 0.84, t - 0.02, 0.12, 0.04));
    }
    const QRectF body = Part(r, 0.14, 0.14, 0.72, 0.72);
    painter.setPen(QPen(QColor(10, 28, 20), u * 0.012));
    painter.setBrush(Vertical(body, QColor(0x2E, 0x6B, 0x4E), QColor(0x12, 0x3A, 0x28)));
    painter.drawRoundedRect(body, u * 0.03, u * 0.03);
    const QRectF lid = Part(r, 0.26, 0.26, 0.48, 0.48);
    painter.setPen(QPen(QColor(40, 50, 60), u * 0.01));
    painter.setBrush(Vertical(lid, QColor(0xE4, 0xEC, 0xF4), QColor(0x8A, 0x9A, 0xAC)));
    painter.drawRoundedRect(lid, u * 0.02, u * 0.02);
    // The label font is 14% of u but never below 6 px: for u = 40, int(5.6) = 5, so 6 is used.
    SkinText::Draw(painter, lid, Qt::AlignCenter, QStringLiteral("CPU"),
                   SkinText::Font(std::max(6, int(u * 0.14)), true), hi ? SkinPalette::Page() : QColor(40, 54, 70));
    // A highlighted chip gets a ring 2% of u outside its body.
    if (hi) {
        painter.setPen(QPen(QColor(140, 245, 255, 200), u * 0.012));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(body.adjusted(-u * 0.02, -u * 0.02, u * 0.02, u * 0.02), u * 0.04, u * 0.04);
    }
}

void DeviceIcons::Memory(QPainter& painter, const QRectF& rect, bool hi)
{
    // The memory module fits a 1:0.42 area, inset 2 px at the sides and 4 px at the top and
    // bottom.
    const QRectF r = Fit(rect.adjusted(2, 4, -2, -4), 1.0, 0.42);
    const double u = r.width();
    QPainterPath board;
    board.addRoundedRect(Part(r, 0.0, 0.0, 1.0, 0.84), u * 0.012, u * 0.012);
    QPainterPath notch;
    // The notch rectangle, from 0.57 to 0.60 across, runs past the board's bottom edge at 0.84.
    // Subtracting it cuts a slot through the lower edge.
    notch.addRect(Part(r, 0.57, 0.72, 0.03, 0.14));
    painter.setPen(QPen(QColor(8, 30, 20), u * 0.005));
    painter.setBrush(Vertical(r, QColor(0x2E, 0x80, 0x56), QColor(0x14, 0x48, 0x2E)));
    painter.drawPath(board.subtracted(notch));
    // Gold contacts along the lower edge.
    painter.setPen(Qt::NoPen);
    painter.setBrush(hi ? QColor(0xFF, 0xD8, 0x6A) : SkinPalette::Gold());
    // Contacts start at 0.03 and step 0.032. The two that start inside 0.55 to 0.61 (0.574 and
    // 0.606) are skipped to leave the notch clear, so 28 of the 30 are drawn.
    for (int i = 0; i < 30; ++i) {
        const double x = 0.03 + i * 0.032;
        if (x > 0.55 && x < 0.61)
            continue;
        painter.drawRect(Part(r, x, 0.86, 0.02, 0.12));
    }
    // Memory chips.
    for (int i = 0; i < 4; ++i) {
        // Four chips, each 0.18 wide, are spaced 0.24 apart, so the last one spans 0.77 to 0.95.
        const QRectF chip = Part(r, 0.05 + i * 0.24, 0.14, 0.18, 0.48);
        painter.setBrush(Vertical(chip, QColor(0x2A, 0x30, 0x38), QColor(0x0C, 0x10, 0x16)));
        painter.drawRoundedRect(chip, u * 0.006, u * 0.006);
        painter.setBrush(Accent(hi));
        painter.drawRect(Part(chip, 0.15, 0.12, 0.3, 0.06));
    }
}

void DeviceIcons::VideoAdapter(QPainter& painter, const QRectF& rect, bool hi)
{
    // The video card fits a 1:0.58 area. The bracket runs the full height along the left, and the
    // gold connector sits below the shroud's bottom at 0.86.
    const QRectF r = Fit(rect.adjusted(2, 4, -2, -4), 1.0, 0.58);
    const double u = r.width();
    // Bracket on the left, connector on the bottom.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Vertical(r, QColor(0xD8, 0xE0, 0xE8), QColor(0x86, 0x94, 0xA4)));
    painter.drawRect(Part(r, 0.0, 0.0, 0.05, 1.0));
    painter.setBrush(hi ? QColor(0xFF, 0xD8, 0x6A) : SkinPalette::Gold());
    painter.drawRect(Part(r, 0.2, 0.86, 0.5, 0.1));
    // Card body with shroud.
    const QRectF shroud = Part(r, 0.05, 0.04, 0.93, 0.82);
    painter.setPen(QPen(QColor(10, 14, 22), u * 0.008));
    painter.setBrush(Vertical(shroud, QColor(0x3A, 0x44, 0x52), QColor(0x14, 0x1A, 0x24)));
    painter.drawRoundedRect(shroud, u * 0.02, u * 0.02);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Accent(hi));
    painter.drawRect(Part(r, 0.08, 0.08, 0.87, 0.03));
    // Two fans.
    for (int f = 0; f < 2; ++f) {
        // The fans are centred at 0.3 and 0.75 across and 0.46 down, with a radius 17% of u.
        const QPointF c = At(r, 0.3 + f * 0.45, 0.46);
        const double rad = u * 0.17;
        painter.setBrush(QColor(0x0A, 0x0E, 0x14));
        painter.drawEllipse(c, rad, rad);
        painter.setBrush(hi ? QColor(0x5C, 0xC8, 0xFF) : QColor(0x44, 0x58, 0x70));
        // Each fan has seven blades, each turned a further 360/7 degrees (about 51.4). Each blade
        // path is drawn pointing up in fan-local coordinates, and save/restore undoes its
        // translate and rotate.
        for (int b = 0; b < 7; ++b) {
            painter.save();
            painter.translate(c);
            painter.rotate(b * 360.0 / 7.0);
            QPainterPath blade;
            blade.moveTo(0, -rad * 0.2);
            blade.quadTo(rad * 0.55, -rad * 0.55, rad * 0.2, -rad * 0.92);
            blade.quadTo(-rad * 0.05, -rad * 0.5, 0, -rad * 0.2);
            painter.drawPath(blade);
            painter.restore();
        }
        painter.setBrush(QColor(0x1C, 0x24, 0x30));
        // The hub, 0.26 of the fan radius, covers the blades' inner ends at 0.2.
        painter.drawEllipse(c, rad * 0.26, rad * 0.26);
    }
}

void DeviceIcons::Disk(QPainter& painter, const QRectF& rect, bool hi)
{
    // The disk fits a 0.78:1 area in the rect inset by 4 px.
    const QRectF r = Fit(rect.adjusted(4, 4, -4, -4), 0.78, 1.0);
    const double u = r.width();
    painter.setPen(QPen(QColor(20, 26, 34), u * 0.015));
    painter.setBrush(Vertical(r, QColor(0xB8, 0xC4, 0xD2), QColor(0x5E, 0x6C, 0x7E)));
    painter.drawRoundedRect(r, u * 0.05, u * 0.05);
    // Platter.
    const QPointF c = At(r, 0.5, 0.42);
    const double rad = u * 0.38;
    // The gradient's centre is 0.3 of the radius up and to the left of the platter's centre, and
    // its radius is 1.3 times the platter's. This places the bright spot off-centre.
    QRadialGradient platter(c - QPointF(rad * 0.3, rad * 0.3), rad * 1.3);
    platter.setColorAt(0.0, QColor(0xF4, 0xF8, 0xFC));
    platter.setColorAt(0.5, hi ? QColor(0x9E, 0xDC, 0xFF) : QColor(0xA6, 0xB4, 0xC4));
    platter.setColorAt(1.0, QColor(0x4C, 0x5A, 0x6A));
    painter.setPen(QPen(QColor(50, 60, 72), u * 0.01));
    painter.setBrush(platter);
    painter.drawEllipse(c, rad, rad);
    painter.setBrush(QColor(0x5A, 0x66, 0x74));
    painter.drawEllipse(c, rad * 0.2, rad * 0.2);
    // Head arm.
    painter.setPen(QPen(QColor(0x30, 0x38, 0x44), u * 0.05, Qt::SolidLine, Qt::RoundCap));
    // The arm is a thick round-capped line from the pivot at the lower right to a point over the
    // platter. The pivot disk is drawn over the line's end.
    painter.drawLine(At(r, 0.84, 0.86), At(r, 0.6, 0.3));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x30, 0x38, 0x44));
    painter.drawEllipse(At(r, 0.84, 0.86), u * 0.07, u * 0.07);
    // Activity light.
    painter.setBrush(hi ? QColor(0x8C, 0xFF, 0x6A) : QColor(0x2C, 0x6A, 0x30));
    painter.drawEllipse(At(r, 0.14, 0.92), u * 0.03, u * 0.03);
}
