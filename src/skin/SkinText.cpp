/*
 * Builds the skin's fonts and paints its text. Font fixes family and rendering settings,
 * FitPixelSize shrinks a size until text fits, and Draw places text from font metrics, turns it
 * into a path and fills an optional one-pixel shadow before the text itself.
 */
#include "skin/SkinText.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

QFont SkinText::Font(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

int SkinText::FitPixelSize(const QString& text, double width, int wanted, int smallest, bool bold)
{
    int size = wanted;
    // Stops at smallest even if text is still too wide. Wanted 14, smallest 10, text fitting from
    // 11 returns 11.
    while (size > smallest && QFontMetricsF(Font(size, bold)).horizontalAdvance(text) > width)
        --size;
    return size;
}

void SkinText::Draw(QPainter& painter, const QRectF& rect, int alignment, const QString& text, const QFont& font,
                    const QColor& color, Effect effect, const QColor& effectColor)
{
    // The glyphs go through a path so shadow, glow and fill line up exactly.
    const QFontMetricsF metrics(font);
    const double textWidth = metrics.horizontalAdvance(text);
    double x = rect.left();
    // HCenter wins over AlignRight; with neither, text starts at the left edge.
    if (alignment & Qt::AlignHCenter)
        x = rect.center().x() - textWidth / 2.0;
    else if (alignment & Qt::AlignRight)
        x = rect.right() - textWidth;
    double baseline = rect.top() + metrics.ascent();
    if (alignment & Qt::AlignVCenter)
        baseline = rect.center().y() + (metrics.ascent() - metrics.descent()) / 2.0;
    else if (alignment & Qt::AlignBottom)
        baseline = rect.bottom() - metrics.descent();

    QPainterPath path;
    path.addText(QPointF(x, baseline), font, text);

    // Saving and restoring leaves the caller's pen, brush and hints unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    if (effect == Effect::Shadow) {
        // An invalid effectColor falls back to translucent black.
        QColor shade = effectColor.isValid() ? effectColor : QColor(0, 0, 0, 150);
        painter.setPen(Qt::NoPen);
        painter.setBrush(shade);
        painter.drawPath(path.translated(1.0, 1.0));
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPath(path);
    painter.restore();
}
