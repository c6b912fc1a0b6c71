/*
 * Paints button faces into transparent premultiplied ARGB images with QPainter. Menu picks a
 * colour Scheme from the state and tone. It then draws a glow or a drop shadow, a gradient body, a
 * gloss, an inner rim, a round symbol well holding a glyph, and a fitted caption. Tab draws a tab
 * whose Selected form is open at the bottom and blends into the page colour. Window draws small
 * frame buttons. The Menu geometry helpers are shared by Menu and MenuPixelSize, so the size
 * computed for a family of buttons matches the caption area that is actually drawn.
 */
#include "skin/ButtonPainter.h"

#include "skin/SkinPalette.h"
#include "skin/SkinText.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace
{

// These are the five colours of a Menu face for one state and tone: the gradient ends, the
// outline, the symbol and caption colour, and the well fill.
struct Scheme {
    QColor top;
    QColor bottom;
    QColor edge;
    QColor text;
    QColor well; // behind the symbol
};

// The dark edge that keeps a caption readable; on a hovered button it takes
// the button's own deep tone instead of black.
QColor CaptionShade(ButtonPainter::State state, ButtonPainter::Tone tone)
{
    // Every state except Hovered uses translucent black as the caption edge.
    if (state != ButtonPainter::State::Hovered)
        return QColor(0, 0, 0, 150);
    return tone == ButtonPainter::Tone::Red ? SkinPalette::StopShade() : SkinPalette::Shade();
}

Scheme MenuScheme(ButtonPainter::State state, ButtonPainter::Tone tone)
{
    using State = ButtonPainter::State;
    if (tone == ButtonPainter::Tone::Red) {
        switch (state) {
        case State::Hovered:
            return {QColor(0xFF, 0x84, 0x6C), QColor(0xC4, 0x24, 0x1A), SkinPalette::StopEdge(), Qt::white,
                    QColor(0x7A, 0x0E, 0x0A, 150)};
        case State::Pressed:
        // In the red tone, Pressed and Selected share one look; in the blue tone, Selected is
        // green instead.
        case State::Selected:
            return {QColor(0x7E, 0x12, 0x0E), QColor(0xB4, 0x2A, 0x20), QColor(0x3A, 0x06, 0x04),
                    QColor(0xFF, 0xD6, 0xCC), QColor(0x40, 0x04, 0x02, 150)};
        case State::Locked:
            return {SkinPalette::LockedTop(), SkinPalette::LockedBottom(), QColor(8, 14, 22), SkinPalette::LockedText(),
                    QColor(0, 0, 0, 90)};
        default:
            return {SkinPalette::StopTop(), SkinPalette::StopBottom(), SkinPalette::StopEdge(), Qt::white,
                    QColor(0x60, 0x08, 0x06, 150)};
        }
    }
    switch (state) {
    case State::Hovered:
        return {QColor(0x6C, 0xC4, 0xFF), QColor(0x16, 0x7E, 0xDA), QColor(0x0A, 0x44, 0x80), Qt::white,
                QColor(0x06, 0x3A, 0x74, 140)};
    case State::Selected:
        return {SkinPalette::GreenTop(), SkinPalette::GreenBottom(), SkinPalette::GreenEdge(), Qt::white,
                QColor(0x0A, 0x46, 0x18, 140)};
    case State::Pressed:
        return {QColor(0x08, 0x4A, 0x8E), QColor(0x1A, 0x7A, 0xD0), QColor(0x04, 0x24, 0x48), SkinPalette::Ice(),
                QColor(0x03, 0x20, 0x40, 150)};
    case State::Locked:
        return {SkinPalette::LockedTop(), SkinPalette::LockedBottom(), QColor(8, 14, 22), SkinPalette::LockedText(),
                QColor(0, 0, 0, 90)};
    // Normal breaks out of the switch to the blue default returned after it.
    case State::Normal:
        break;
    }
    return {QColor(0x34, 0x98, 0xEA), QColor(0x0A, 0x58, 0xA6), QColor(0x06, 0x34, 0x66), Qt::white,
            QColor(0x04, 0x2C, 0x5A, 140)};
}

QImage Blank(QSize size)
{
    // The image is filled with transparent pixels, so everything outside the rounded shape stays
    // clear.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Soft light around a shape, kept inside the picture's margin.
void Glow(QPainter& painter, const QPainterPath& shape, const QColor& color)
{
    QColor c = color;
    // The three strokes go from widest and faintest to narrowest and brightest: 6 px at alpha 35,
    // 4 at 60, then 2 at 110. Half of the 6-px pen reaches 3 px outside the shape, which stays
    // inside the 3.5-px margin set by MenuBody.
    const double widths[] = {6.0, 4.0, 2.0};
    const int alphas[] = {35, 60, 110};
    painter.setBrush(Qt::NoBrush);
    for (int i = 0; i < 3; ++i) {
        c.setAlpha(alphas[i]);
        painter.setPen(QPen(c, widths[i]));
        painter.drawPath(shape);
    }
}

} // namespace

namespace
{

// Caption room of a Menu button: right of the symbol well.
QRectF MenuBody(QSize size)
{
    // The body is inset 3.5 px on every side. For a 200x48 button this gives a body from (3.5,
    // 3.5) of size 193x41, with its edges on half pixels where a 1-px antialiased pen lands on
    // whole pixels.
    return QRectF(QPointF(0, 0), QSizeF(size)).adjusted(3.5, 3.5, -3.5, -3.5);
}

QRectF MenuWell(const QRectF& body, double offset)
{
    // The well is 64% of the body height, rounded. With a body height of 41, round(26.24) = 26 and
    // the margin is 7.5, so the well's left edge is 3.5 + 7.5 + 1 = 12.
    const double wellSize = std::round(body.height() * 0.64);
    const double margin = (body.height() - wellSize) / 2.0;
    return QRectF(body.left() + margin + 1.0 + offset, body.top() + margin + offset, wellSize, wellSize);
}

QRectF MenuCaption(const QRectF& body, const QRectF& well, double offset)
{
    // The caption starts 4 px right of the well and stops 6 px before the body's right edge. For
    // the 193x41 body with the well ending at 38, it spans from x 42 with width 148.5.
    return QRectF(well.right() + 4.0, body.top() + offset, body.right() - well.right() - 10.0, body.height());
}

int MenuWantedPixels(const QRectF& body)
{
    // The wanted size is 36% of the body height, capped at 14. A height of 41 gives 14.76, which
    // is capped to 14; a height of 30 gives int(10.8) = 10.
    return std::min(14, int(body.height() * 0.36));
}

} // namespace

// The caption area is measured unpressed, at offset 0. Each text can only lower the running size,
// so the result fits every text, and an empty list returns the wanted size.
int ButtonPainter::MenuPixelSize(QSize size, const QStringList& texts)
{
    const QRectF body = MenuBody(size);
    const QRectF caption = MenuCaption(body, MenuWell(body, 0), 0);
    int px = MenuWantedPixels(body);
    for (const QString& text : texts)
        px = std::min(px, SkinText::FitPixelSize(text, caption.width(), px, 8, true));
    return px;
}

QImage ButtonPainter::Menu(QSize size, const QString& text, GlyphPainter::Glyph glyph, State state, Tone tone,
                           int pixelSize)
{
    QImage image = Blank(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const Scheme s = MenuScheme(state, tone);
    const QRectF body = MenuBody(size);
    // The corner radius is a third of the body height, capped at 8. A height of 41 gives 8; a
    // height of 18 gives 6.
    const double radius = std::min(8.0, body.height() / 3.0);
    QPainterPath shape;
    shape.addRoundedRect(body, radius, radius);

    // A hovered button gets the glow and a locked one gets nothing. Every other state gets a black
    // copy of the shape 1.5 px lower, drawn first so the body covers all of it except the bottom
    // edge.
    if (state == State::Hovered)
        Glow(painter, shape, tone == Tone::Red ? QColor(255, 160, 130) : SkinPalette::Glow());
    else if (state != State::Locked) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 60));
        painter.drawPath(shape.translated(0, 1.5));
    }

    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    fill.setColorAt(0.0, s.top);
    fill.setColorAt(1.0, s.bottom);
    painter.setPen(QPen(s.edge, 1.0));
    painter.setBrush(fill);
    painter.drawPath(shape);

    // A pressed face drops the gloss, dims the rim and shifts its content 1 px, which makes it
    // look sunken.
    const bool pushed = state == State::Pressed;
    if (!pushed) {
        // Gloss over the upper half.
        QPainterPath gloss;
        // The gloss covers the upper half, inset 1.5 px, with the radius reduced by the same
        // amount so its corners follow the body's.
        gloss.addRoundedRect(body.adjusted(1.5, 1.5, -1.5, -body.height() * 0.5), radius - 1.5, radius - 1.5);
        QLinearGradient shine(body.topLeft(), QPointF(body.left(), body.center().y()));
        shine.setColorAt(0.0, QColor(255, 255, 255, state == State::Locked ? 25 : 95));
        shine.setColorAt(1.0, QColor(255, 255, 255, state == State::Locked ? 5 : 18));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shine);
        painter.drawPath(gloss);
    }
    // Inner rim light.
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255, pushed ? 25 : 60), 1.0));
    painter.drawRoundedRect(body.adjusted(1, 1, -1, -1), radius - 1, radius - 1);

    // The offset moves the well right and down. The caption follows the well's right edge and adds
    // the offset to its top, so it moves the same way.
    const double offset = pushed ? 1.0 : 0.0;
    const QRectF well = MenuWell(body, offset);
    const double wellSize = well.width();
    painter.setPen(Qt::NoPen);
    painter.setBrush(s.well);
    painter.drawEllipse(well);
    // The glyph is inset by a quarter of the well on each side, so it fills the middle half: a
    // 26-px well holds a 13-px glyph box.
    GlyphPainter::Draw(painter, well.adjusted(wellSize * 0.25, wellSize * 0.25, -wellSize * 0.25, -wellSize * 0.25),
                       glyph, s.text);

    const QRectF textArea = MenuCaption(body, well, offset);
    // A positive pixelSize wins over fitting, so buttons given one size from MenuPixelSize keep
    // matching captions.
    const int px =
        pixelSize > 0 ? pixelSize : SkinText::FitPixelSize(text, textArea.width(), MenuWantedPixels(body), 8, true);
    // The button itself glows when hovered; its caption keeps a dark edge to stay readable.
    const SkinText::Effect effect = state == State::Locked ? SkinText::Effect::None : SkinText::Effect::Shadow;
    const QColor shade = CaptionShade(state, tone);
    SkinText::Draw(painter, textArea, Qt::AlignCenter, text, SkinText::Font(px, true), s.text, effect, shade);
    return image;
}

QImage ButtonPainter::Tab(QSize size, const QString& text, State state)
{
    QImage image = Blank(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // Only the Selected tab is joined to the page below it.
    const bool joined = state == State::Selected;
    // Tabs stand on the page's top edge; the selected one reaches down into it.
    const QRectF body =
        QRectF(0, 0, size.width(), size.height()).adjusted(1.5, joined ? 0.5 : 3.5, -1.5, joined ? 0 : -1);
    const double r = 7.0;
    QPainterPath shape;
    // The outline runs from the bottom-left, over the rounded top, to the bottom-right. Only an
    // unselected tab gets a closing bottom edge, so a selected tab has no line between itself and
    // the page. Its sides also reach 1 px further down.
    shape.moveTo(body.left(), body.bottom() + (joined ? 1 : 0));
    shape.lineTo(body.left(), body.top() + r);
    // A quadratic curve with its control point on the corner rounds each top corner with radius 7.
    shape.quadTo(body.left(), body.top(), body.left() + r, body.top());
    shape.lineTo(body.right() - r, body.top());
    shape.quadTo(body.right(), body.top(), body.right(), body.top() + r);
    shape.lineTo(body.right(), body.bottom() + (joined ? 1 : 0));
    if (!joined)
        shape.closeSubpath();

    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    QColor edge;
    QColor textColor = Qt::white;
    switch (state) {
    // The selected fill reaches the page colour 55% of the way down and holds it to the bottom.
    case State::Selected:
        fill.setColorAt(0.0, QColor(0x5C, 0xB8, 0xF6));
        fill.setColorAt(0.55, SkinPalette::Page());
        fill.setColorAt(1.0, SkinPalette::Page());
        edge = QColor(0x9C, 0xD6, 0xFF);
        break;
    case State::Hovered:
        fill.setColorAt(0.0, QColor(0x72, 0xC8, 0xFF));
        fill.setColorAt(1.0, QColor(0x1C, 0x84, 0xDC));
        edge = SkinPalette::Glow();
        break;
    case State::Locked:
        fill.setColorAt(0.0, SkinPalette::LockedTop());
        fill.setColorAt(1.0, SkinPalette::LockedBottom());
        edge = QColor(0x34, 0x46, 0x5C);
        textColor = SkinPalette::LockedText();
        break;
    default:
        fill.setColorAt(0.0, QColor(0x2C, 0x8E, 0xE2));
        fill.setColorAt(1.0, QColor(0x0A, 0x52, 0x9C));
        edge = QColor(0x5E, 0xAE, 0xEE);
        break;
    }
    // The fill uses a closed copy of the outline, while the open outline itself is what gets
    // stroked.
    QPainterPath area = shape;
    area.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawPath(area);
    if (state != State::Locked) {
        QLinearGradient shine(body.topLeft(), QPointF(body.left(), body.center().y()));
        shine.setColorAt(0.0, QColor(255, 255, 255, 80));
        shine.setColorAt(1.0, QColor(255, 255, 255, 0));
        painter.setBrush(shine);
        // The shine covers only the upper half, with a radius 2 smaller than the outline's.
        painter.drawRoundedRect(body.adjusted(1.5, 1.0, -1.5, -body.height() * 0.5), r - 2, r - 2);
    }
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(edge, 1.0));
    painter.drawPath(shape);
    if (joined) {
        // The last rows are exactly the page colour, so the tab and page are one surface.
        painter.setPen(Qt::NoPen);
        painter.setBrush(SkinPalette::Page());
        // The bottom three rows are repainted in the page colour, over both the fill and the lower
        // ends of the outline.
        painter.drawRect(QRectF(body.left() + 0.5, size.height() - 3, body.width() - 1, 3));
    }
    // The caption is inset 3 px on each side. On the joined tab it is also pushed 2 px down from
    // the taller top.
    const QRectF textArea = body.adjusted(3, joined ? 2 : 0, -3, 0);
    const int px = SkinText::FitPixelSize(text, textArea.width(), 12, 8, true);
    const SkinText::Effect effect = state == State::Locked ? SkinText::Effect::None : SkinText::Effect::Shadow;
    // Tabs have no red tone, so the blue shade is used.
    const QColor shade = CaptionShade(state, Tone::Blue);
    SkinText::Draw(painter, textArea, Qt::AlignCenter, text, SkinText::Font(px, true), textColor, effect, shade);
    return image;
}

QImage ButtonPainter::Window(QSize size, GlyphPainter::Glyph glyph, bool hovered, bool danger)
{
    QImage image = Blank(size);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF body = QRectF(0, 0, size.width(), size.height()).adjusted(2.5, 2.5, -2.5, -2.5);
    QLinearGradient fill(body.topLeft(), body.bottomLeft());
    QColor edge;
    // A button that is not hovered looks the same whether or not danger is set.
    if (!hovered) {
        fill.setColorAt(0.0, QColor(0x1E, 0x5C, 0x9C));
        fill.setColorAt(1.0, QColor(0x08, 0x2C, 0x56));
        edge = QColor(0x3C, 0x7C, 0xC0);
    } else if (danger) {
        fill.setColorAt(0.0, QColor(0xFF, 0x74, 0x5E));
        fill.setColorAt(1.0, QColor(0xC0, 0x1E, 0x16));
        edge = QColor(0xFF, 0xB4, 0xA4);
    } else {
        fill.setColorAt(0.0, QColor(0x6C, 0xC4, 0xFF));
        fill.setColorAt(1.0, QColor(0x16, 0x7E, 0xDA));
        edge = SkinPalette::Glow();
    }
    painter.setPen(QPen(edge, 1.0));
    painter.setBrush(fill);
    painter.drawRoundedRect(body, 5, 5);
    painter.setPen(Qt::NoPen);
    // A white highlight covers the upper half, stronger when hovered.
    painter.setBrush(QColor(255, 255, 255, hovered ? 70 : 40));
    painter.drawRoundedRect(body.adjusted(1.5, 1.5, -1.5, -body.height() * 0.5), 4, 4);
    // The glyph is a square 56% of the body's shorter side, centred. A 24x24 button has a 19x19
    // body, which gives a glyph about 10.6 px wide.
    const double g = std::min(body.width(), body.height()) * 0.56;
    QRectF glyphRect(0, 0, g, g);
    glyphRect.moveCenter(body.center());
    GlyphPainter::Draw(painter, glyphRect, glyph, Qt::white);
    return image;
}
