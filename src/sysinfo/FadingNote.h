#pragma once

#include <QLabel>

class QGraphicsOpacityEffect;
class QPropertyAnimation;
class QTimer;

// A short confirmation over a page ("Skopiowano do schowka"): shown at once,
// held for a moment, then faded out. Takes no input.
class FadingNote : public QLabel
{
    Q_OBJECT

public:
    static constexpr int kHoldMs = 1500;
    static constexpr int kFadeMs = 600;

    explicit FadingNote(QWidget* parent);

    // Shows text centred on the parent's horizontal middle, its bottom edge at
    // bottom; a note already showing is replaced and held again.
    void Flash(const QString& text, int bottom);

private:
    QGraphicsOpacityEffect* opacity_;
    QPropertyAnimation* fade_;
    QTimer* hold_;
};
