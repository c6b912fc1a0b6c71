#include "skin/PictureButton.h"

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
    if (locked_) {
        // A locked button is part of the background: let the window see the press.
        event->ignore();
        return;
    }
    // Any press on a usable button is the button's own, never the page's (a
    // right press there must not start dragging the window); only the left
    // one starts a click.
    event->accept();
    if (event->button() != Qt::LeftButton)
        return;
    pressed_ = true;
    emit pressed();
}

void PictureButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool wasPressed = pressed_;
    pressed_ = false;
    if (locked_) {
        event->ignore();
        return;
    }
    event->accept();
    if (wasPressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
}

void PictureButton::mouseMoveEvent(QMouseEvent* event)
{
    if (locked_) {
        emit hoveredWhileLocked();
        event->ignore();
        return;
    }
    event->accept();
    emit hovered();
}
