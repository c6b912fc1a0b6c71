#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// Small line-art symbols used on buttons and in the result slots, drawn as
// vector paths so they stay crisp at any size.
class GlyphPainter
{
public:
    enum class Glyph { Play, Chart, Monitor, Person, Info, Copy, Save, Minimize, Close, Stop, Logout };

    // A one-colour symbol filling rect.
    static void Draw(QPainter& painter, const QRectF& rect, Glyph glyph, const QColor& color);
    // The pending-slot hourglass in full colour; fallen (0..1) is how much of
    // the sand has run down, so a row of them animates a running test.
    static void Hourglass(QPainter& painter, const QRectF& rect, double fallen = 0.4);
    // The finished-slot tick in full colour.
    static void Tick(QPainter& painter, const QRectF& rect);
};
