#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QString>

class QPainter;

// Text on the skin: DejaVu Sans (standing in for Verdana, same metrics family),
// anti-aliased, optionally with a drop shadow.
class SkinText
{
public:
    enum class Effect { None, Shadow };

    static QFont Font(int pixelSize, bool bold);
    // The largest pixel size from wanted down to smallest at which text fits width.
    static int FitPixelSize(const QString& text, double width, int wanted, int smallest, bool bold);
    // Draws text aligned in rect (Qt::Alignment flags) with the effect in effectColor.
    static void Draw(QPainter& painter, const QRectF& rect, int alignment, const QString& text, const QFont& font,
                     const QColor& color, Effect effect = Effect::None, const QColor& effectColor = QColor());
};
