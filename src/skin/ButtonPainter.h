#pragma once

#include "skin/GlyphPainter.h"

#include <QImage>
#include <QSize>
#include <QString>

// Faces of the skin's picture buttons. Every state of a button has the same
// size and outline so swapping pictures never shifts anything.
class ButtonPainter
{
public:
    enum class State { Normal, Hovered, Selected, Locked, Pressed };
    enum class Tone { Blue, Red };

    // A large rounded button with a symbol on the left and a caption
    // (main menu, account, report and stop buttons). Red tone is for stopping.
    // pixelSize 0 fits the caption; a family of buttons passes one size so
    // their captions match.
    static QImage Menu(QSize size, const QString& text, GlyphPainter::Glyph glyph, State state, Tone tone = Tone::Blue,
                       int pixelSize = 0);
    // The caption size at which every text fits a Menu button of that size.
    static int MenuPixelSize(QSize size, const QStringList& texts);
    // A top-menu tab; Selected is joined to the page below it.
    static QImage Tab(QSize size, const QString& text, State state);
    // A small window-frame button; danger makes the hovered look red.
    static QImage Window(QSize size, GlyphPainter::Glyph glyph, bool hovered, bool danger);
};
