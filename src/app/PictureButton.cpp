/*
 * A label acting as a picture button: it emits clicked only when a left press and a left release
 * both land on it while unlocked, and emits a hover signal on every mouse move. Its picture comes
 * from a source function by entry number; a locked button ignores presses so the parent window
 * receives them.
 */
#include "app/PictureButton.h"

#include <QMouseEvent>

PictureButton::PictureButton(const QString& name, const QRect& geometry, PictureSource source, QWidget* parent)
    : QLabel(parent), source_(std::move(source))
{
    setObjectName(name);
    setGeometry(geometry);
    setMouseTracking(true);
    setCursor(Qt::PointingHandCursor);
    setScaledContents(true);
}

void PictureButton::SetPicture(int entry)
{
    // An unchanged entry fetches no new pixmap; a null source gives an empty one.
    if (entry == picture_)
        return;
    picture_ = entry;
    setPixmap(source_ ? source_(entry) : QPixmap());
}

void PictureButton::SetLocked(bool locked)
{
    locked_ = locked;
    setCursor(locked ? Qt::ArrowCursor : Qt::PointingHandCursor);
}

void PictureButton::mousePressEvent(QMouseEvent* event)
{
    if (locked_ || event->button() != Qt::LeftButton) {
        // A locked button is part of the background: let the window see the press.
        event->ignore();
        return;
    }
    pressed_ = true;
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    // Cleared before any check, so a release can never complete a later click.
    pressed_ = false;
    if (locked_ || !wasPressed || event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    // A release outside the button cancels the click.
    if (rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (locked_) {
        // Locked hovering gets its own signal, and the event is ignored so the parent also sees
        // the move.
        emit hoveredWhileLocked();
        event->ignore();
        return;
    }
    emit hovered();
}
