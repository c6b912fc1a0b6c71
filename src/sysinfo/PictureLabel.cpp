/*
 * A label that shows whatever picture its source function returns for an entry number, and turns
 * pointer events into hovered, pressed and clicked signals. An empty source shows no pixmap.
 */
#include "sysinfo/PictureLabel.h"

#include <QMouseEvent>

PictureLabel::PictureLabel(const QString& name, const QRect& geometry, PictureSource source, QWidget* parent)
    : QLabel(parent), source_(std::move(source))
{
    setObjectName(name);
    setGeometry(geometry);
    setAlignment(Qt::AlignCenter);
    setMouseTracking(true);
}

void PictureLabel::SetPicture(int entry)
{
    picture_ = entry;
    setPixmap(source_ ? source_(entry) : QPixmap());
}

void PictureLabel::mouseMoveEvent(QMouseEvent* event)
{
    emit hovered();
    event->accept();
}

void PictureLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
    event->accept();
}

void PictureLabel::mouseReleaseEvent(QMouseEvent* event)
{
    // A click needs the left button to be released inside the label, so dragging off the label
    // cancels it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit clicked();
    event->accept();
}
