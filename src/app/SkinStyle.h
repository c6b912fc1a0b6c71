#pragma once

#include <QFont>
#include <QLabel>
#include <QString>

// Fonts and colours of the main window's texts, in the skin's palette. DejaVu Sans stands in for Verdana.
namespace SkinStyle {

enum TextKind { Body, Score, Small, Caption, Big };

// A pixel-sized DejaVu Sans font.
QFont Font(int pixelSize, bool bold = false);
// A transparent label with white (or lime, for scores) text; passive: it is
// part of the background for pointer movement and dragging.
QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, TextKind kind);
// Marks a widget as background: pointer movement over it resets the hover
// pictures, and a press on it drags the window.
void MarkPassive(QWidget* widget);
bool IsPassive(const QWidget* widget);
// Marks a passive widget that is clicked like a button: pointer movement over
// it still counts as the background, but a press on it never drags.
void MarkClickable(QWidget* widget);
bool IsClickable(const QWidget* widget);

} // namespace SkinStyle
