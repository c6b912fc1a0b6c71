/*
 * Builds the main window's text labels and tags widgets with dynamic properties that the window's
 * event filter reads back. MakeLabel picks size, weight and colour by TextKind, makes the
 * background translucent and marks the label passive, so pointer movement and presses over text
 * are treated as the background. The passive and clickable marks are separate properties, each
 * read back by its own test.
 */
#include "app/SkinStyle.h"

#include "skin/SkinPalette.h"

#include <QPalette>

namespace SkinStyle {

QFont Font(int pixelSize, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

QLabel* MakeLabel(const QString& name, const QString& text, QWidget* parent, TextKind kind)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    QPalette palette = label->palette();
    // Body and Caption keep this white; the other kinds replace it in their case.
    QColor colour = Qt::white;
    switch (kind) {
    case Body: label->setFont(Font(13)); break;
    case Score: label->setFont(Font(14, true)); colour = SkinPalette::Lime(); break;
    case Small: label->setFont(Font(11)); colour = QColor(0xD8, 0xEC, 0xFF); break;
    case Caption: label->setFont(Font(16, true)); break;
    case Big: label->setFont(Font(54, true)); colour = SkinPalette::Lime(); break;
    }
    palette.setColor(QPalette::WindowText, colour);
    label->setPalette(palette);
    label->setAttribute(Qt::WA_TranslucentBackground);
    MarkPassive(label);
    return label;
}

void MarkPassive(QWidget* widget)
{
    // A widget that never got the property reads back as an invalid QVariant, which toBool turns
    // into false.
    widget->setProperty("kestrovaPassive", true);
    // Mouse tracking delivers moves with no button held, so hovering over a label reaches the
    // event filter and can reset hover pictures.
    widget->setMouseTracking(true);
}

bool IsPassive(const QWidget* widget)
{
    return widget && widget->property("kestrovaPassive").toBool();
}

void MarkClickable(QWidget* widget)
{
    widget->setProperty("kestrovaClickable", true);
}

bool IsClickable(const QWidget* widget)
{
    return widget && widget->property("kestrovaClickable").toBool();
}

} // namespace SkinStyle
