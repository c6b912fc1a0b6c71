/*
 * Draws the skin's small symbols as vector paths on any painter. Shapes are given as fractions of
 * the target rectangle, so one set of numbers serves every size. The helpers At and Part turn
 * those fractions into points and rectangles. Draw picks a one-colour shape per glyph, Hourglass
 * draws the pending mark at one fill level, and Tick draws the finished mark. Each public method
 * saves the painter on entry and restores it before returning, so callers keep their own pen,
 * brush and hints.
 */
#include "skin/GlyphPainter.h"

#include "skin/SkinPalette.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

namespace
{

// Maps unit coordinates (0..1) into rect.
QPointF At(const QRectF& r, double x, double y)
{
    return QPointF(r.left() + x * r.width(), r.top() + y * r.height());
}

// The rectangle form of At: x and y place the top-left corner and w and h scale with r, so Part(r,
// 0, 0, 1, 1) is r itself.
QRectF Part(const QRectF& r, double x, double y, double w, double h)
{
    return QRectF(At(r, x, y), QSizeF(w * r.width(), h * r.height()));
}

} // namespace

// Glyphs are filled in color by default, and the outline glyphs switch to the round-capped pen and
// drop the brush. The stroke follows the smaller side: a 20 x 20 rect gives a 2.2 px pen, while a
// 10 px rect gives 1.1, which is raised to the 1.2 floor.
void GlyphPainter::Draw(QPainter& painter, const QRectF& r, Glyph glyph, const QColor& color)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double unit = std::min(r.width(), r.height());
    QPen pen(color, std::max(1.2, unit * 0.11), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    switch (glyph) {
    case Glyph::Play: {
        QPainterPath p;
        p.moveTo(At(r, 0.22, 0.12));
        p.lineTo(At(r, 0.88, 0.5));
        p.lineTo(At(r, 0.22, 0.88));
        p.closeSubpath();
        painter.drawPath(p);
        break;
    }
    case Glyph::Chart:
        painter.drawRect(Part(r, 0.08, 0.55, 0.2, 0.37));
        painter.drawRect(Part(r, 0.4, 0.3, 0.2, 0.62));
        painter.drawRect(Part(r, 0.72, 0.08, 0.2, 0.84));
        break;
    case Glyph::Monitor: {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(Part(r, 0.06, 0.1, 0.88, 0.58), unit * 0.06, unit * 0.06);
        painter.drawLine(At(r, 0.5, 0.7), At(r, 0.5, 0.84));
        painter.drawLine(At(r, 0.28, 0.88), At(r, 0.72, 0.88));
        break;
    }
    case Glyph::Person:
        painter.drawEllipse(Part(r, 0.31, 0.06, 0.38, 0.38));
        // Angles are in sixteenths of a degree. Sweeping 0 to 180 keeps the ellipse's upper half,
        // which spans 0.5 to 0.9 of the height; the lower half would fall outside r.
        painter.drawPie(Part(r, 0.1, 0.5, 0.8, 0.8), 0, 180 * 16);
        break;
    case Glyph::Info: {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(Part(r, 0.06, 0.06, 0.88, 0.88));
        painter.setPen(Qt::NoPen);
        painter.setBrush(color);
        painter.drawEllipse(Part(r, 0.43, 0.22, 0.14, 0.14));
        painter.drawRoundedRect(Part(r, 0.43, 0.42, 0.14, 0.36), unit * 0.04, unit * 0.04);
        break;
    }
    case Glyph::Copy:
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The back sheet is only outlined; the front sheet is then filled and outlined,
        // overlapping it to the lower right.
        painter.drawRoundedRect(Part(r, 0.1, 0.08, 0.55, 0.62), unit * 0.06, unit * 0.06);
        painter.setBrush(color);
        painter.drawRoundedRect(Part(r, 0.35, 0.3, 0.55, 0.62), unit * 0.06, unit * 0.06);
        break;
    case Glyph::Save: {
        QPainterPath body;
        body.moveTo(At(r, 0.1, 0.1));
        body.lineTo(At(r, 0.74, 0.1));
        body.lineTo(At(r, 0.9, 0.26));
        body.lineTo(At(r, 0.9, 0.9));
        body.lineTo(At(r, 0.1, 0.9));
        body.closeSubpath();
        QPainterPath holes;
        holes.addRect(Part(r, 0.26, 0.1, 0.4, 0.24));
        holes.addRoundedRect(Part(r, 0.24, 0.52, 0.52, 0.3), unit * 0.04, unit * 0.04);
        // Subtracting cuts both hole shapes out of the body, so the background shows through them.
        painter.drawPath(body.subtracted(holes));
        break;
    }
    case Glyph::Minimize:
        painter.drawRoundedRect(Part(r, 0.15, 0.62, 0.7, 0.14), unit * 0.05, unit * 0.05);
        break;
    case Glyph::Close:
        pen.setWidthF(std::max(1.6, unit * 0.15));
        painter.setPen(pen);
        painter.drawLine(At(r, 0.2, 0.2), At(r, 0.8, 0.8));
        painter.drawLine(At(r, 0.8, 0.2), At(r, 0.2, 0.8));
        break;
    case Glyph::Stop:
        painter.drawRoundedRect(Part(r, 0.16, 0.16, 0.68, 0.68), unit * 0.1, unit * 0.1);
        break;
    case Glyph::Logout: {
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // The arc starts at 60 degrees and runs 240 counter-clockwise, leaving a 120-degree gap on
        // the right where the arrow's shaft leaves.
        painter.drawArc(Part(r, 0.1, 0.12, 0.76, 0.76), 60 * 16, 240 * 16);
        painter.drawLine(At(r, 0.48, 0.5), At(r, 0.95, 0.5));
        painter.drawLine(At(r, 0.78, 0.33), At(r, 0.95, 0.5));
        painter.drawLine(At(r, 0.78, 0.67), At(r, 0.95, 0.5));
        break;
    }
    }
    painter.restore();
}

// Values outside 0..1 are clamped to the empty or full end state. Order matters here: the faint
// glass fill comes first, then the sand, then the glass outline over the sand, and last the caps,
// which cover the glass's ends.
void GlyphPainter::Hourglass(QPainter& painter, const QRectF& r, double fallen)
{
    fallen = std::clamp(fallen, 0.0, 1.0);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double unit = std::min(r.width(), r.height());
    // Glass: two bulbs meeting at a narrow waist.
    QPainterPath glass;
    glass.moveTo(At(r, 0.24, 0.14));
    glass.lineTo(At(r, 0.76, 0.14));
    glass.cubicTo(At(r, 0.76, 0.4), At(r, 0.54, 0.44), At(r, 0.54, 0.5));
    glass.cubicTo(At(r, 0.54, 0.56), At(r, 0.76, 0.6), At(r, 0.76, 0.86));
    glass.lineTo(At(r, 0.24, 0.86));
    glass.cubicTo(At(r, 0.24, 0.6), At(r, 0.46, 0.56), At(r, 0.46, 0.5));
    glass.cubicTo(At(r, 0.46, 0.44), At(r, 0.24, 0.4), At(r, 0.24, 0.14));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(220, 240, 255, 90));
    painter.drawPath(glass);
    // Sand: the top's surface sinks towards the waist while the heap below
    // grows, joined by a thin falling stream until the top is empty.
    const double surface = 0.2 + 0.27 * fallen;
    // As fallen goes from 0 to 1, the top surface sinks from 0.2 to the waist at 0.47, its half
    // width narrows from 0.18 to 0.02, and the heap's peak rises from the floor at 0.84 to 0.54.
    // For fallen 0.4: surface 0.308, half width about 0.116, peak 0.72.
    const double halfWidth = 0.02 + 0.16 * (0.47 - surface) / 0.27;
    const double peak = 0.84 - 0.3 * fallen;
    QPainterPath sand;
    // At fallen 1 only the heap is left. At fallen 0 the heap is skipped and the stream reaches
    // the floor, 0.37 tall.
    if (fallen < 1.0) {
        sand.moveTo(At(r, 0.5 - halfWidth, surface));
        sand.lineTo(At(r, 0.5 + halfWidth, surface));
        sand.quadTo(At(r, 0.5 + halfWidth * 0.5, (surface + 0.47) / 2 + 0.03), At(r, 0.5, 0.47));
        sand.quadTo(At(r, 0.5 - halfWidth * 0.5, (surface + 0.47) / 2 + 0.03), At(r, 0.5 - halfWidth, surface));
        sand.addRect(Part(r, 0.485, 0.47, 0.03, peak - 0.47));
    }
    if (fallen > 0.0) {
        sand.moveTo(At(r, 0.28, 0.84));
        // A control at 2 * peak - 0.84 puts the curve's top exactly at peak, because the
        // quadratic's midpoint is (0.84 + 2 * (2 * peak - 0.84) + 0.84) / 4.
        sand.quadTo(At(r, 0.5, 2 * peak - 0.84), At(r, 0.72, 0.84));
        sand.closeSubpath();
    }
    painter.setBrush(SkinPalette::Gold());
    painter.drawPath(sand);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(235, 246, 255), std::max(1.0, unit * 0.06)));
    painter.drawPath(glass);
    // Wooden caps.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xB0, 0x6A, 0x2C));
    painter.drawRoundedRect(Part(r, 0.14, 0.04, 0.72, 0.12), unit * 0.04, unit * 0.04);
    painter.drawRoundedRect(Part(r, 0.14, 0.84, 0.72, 0.12), unit * 0.04, unit * 0.04);
    painter.restore();
}

void GlyphPainter::Tick(QPainter& painter, const QRectF& r)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const double unit = std::min(r.width(), r.height());
    const QRectF disc = Part(r, 0.04, 0.04, 0.92, 0.92);
    QLinearGradient fill(disc.topLeft(), disc.bottomLeft());
    fill.setColorAt(0.0, SkinPalette::GreenTop());
    fill.setColorAt(1.0, SkinPalette::GreenBottom());
    painter.setPen(QPen(SkinPalette::GreenEdge(), std::max(1.0, unit * 0.05)));
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    QPainterPath tick;
    tick.moveTo(At(r, 0.26, 0.52));
    tick.lineTo(At(r, 0.43, 0.69));
    tick.lineTo(At(r, 0.75, 0.32));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, std::max(1.8, unit * 0.13), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(tick);
    painter.restore();
}
