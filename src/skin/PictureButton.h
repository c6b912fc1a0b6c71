#pragma once

#include <QLabel>

#include <functional>

// A picture of the skin that acts as a button: it shows one entry of the
// picture collection, swapped to show its state (normal, hovered, selected,
// locked). A usable button keeps the pointer's events to itself; a locked one
// ignores clicks and passes pointer movement and presses on to the background,
// as if it were not there.
class PictureButton : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int picture READ Picture)
    Q_PROPERTY(bool locked READ Locked)

public:
    using PictureSource = std::function<QPixmap(int entry)>;

    PictureButton(const QString& name, const QRect& geometry, PictureSource source, QWidget* parent);

    void SetPicture(int entry);
    int Picture() const { return picture_; }
    void SetLocked(bool locked);
    bool Locked() const { return locked_; }
    bool Usable() const { return !locked_ && isVisible(); }

signals:
    // The left button went down on the usable button.
    void pressed();
    // The left button, pressed on the usable button, came up over it.
    void clicked();
    // The pointer moved over the button while it is usable.
    void hovered();
    // The pointer moved over the button while it is locked: counts as background.
    void hoveredWhileLocked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    PictureSource source_;
    int picture_ = -1;
    bool locked_ = false;
    bool pressed_ = false;
};
