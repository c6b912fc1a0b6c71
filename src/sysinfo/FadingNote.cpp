/*
 * A label that Flash shows at full opacity. A single-shot timer holds it for kHoldMs, and its
 * timeout starts an animation that takes the opacity effect from 1 to 0 over kFadeMs. The
 * animation's end hides the label. The effect, animation and timer are made once here as children
 * of the note.
 */
#include "sysinfo/FadingNote.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QTimer>

#include <algorithm>

FadingNote::FadingNote(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("PotwierdzenieLbl"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAlignment(Qt::AlignCenter);
    // The page's dark blue with a lime edge, as the skin draws its own notes.
    setStyleSheet(QStringLiteral("QLabel { background: #073362; color: white; border: 1px solid #a6f01e;"
                                 " border-radius: 6px; padding: 4px 14px;"
                                 " font-family: 'DejaVu Sans'; font-size: 12px; font-weight: bold; }"));
    opacity_ = new QGraphicsOpacityEffect(this);
    opacity_->setOpacity(1.0);
    setGraphicsEffect(opacity_);
    fade_ = new QPropertyAnimation(opacity_, "opacity", this);
    fade_->setDuration(kFadeMs);
    fade_->setStartValue(1.0);
    fade_->setEndValue(0.0);
    // Hiding at the end of the fade leaves no invisible label lying over the page.
    connect(fade_, &QPropertyAnimation::finished, this, &QWidget::hide);
    hold_ = new QTimer(this);
    hold_->setSingleShot(true);
    hold_->setInterval(kHoldMs);
    connect(hold_, &QTimer::timeout, fade_, [this] { fade_->start(); });
    hide();
}

void FadingNote::Flash(const QString& text, int bottom)
{
    // Stopping the fade and restoring full opacity lets a new Flash interrupt a fade halfway;
    // restarting hold_ begins the hold again.
    fade_->stop();
    opacity_->setOpacity(1.0);
    setText(text);
    adjustSize();
    // Keeps at least 4 px free on each side: in a 600 px parent, text 700 px wide becomes 592 px
    // wide at left 4.
    const int width = parentWidget() ? std::min(this->width(), parentWidget()->width() - 8) : this->width();
    resize(width, height());
    const int left = parentWidget() ? (parentWidget()->width() - width) / 2 : 0;
    move(left, bottom - height());
    show();
    raise();
    hold_->start();
}
