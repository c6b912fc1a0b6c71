#pragma once

#include <QLabel>

#include <functional>

// A picture of the skin on a page: shows one entry of the picture collection
// and reports the pointer moving over it and pressing it.
class PictureLabel : public QLabel
{
    Q_OBJECT
    Q_PROPERTY(int picture READ Picture)

public:
    using PictureSource = std::function<QPixmap(int entry)>;

    PictureLabel(const QString& name, const QRect& geometry, PictureSource source, QWidget* parent);

    void SetPicture(int entry);
    int Picture() const { return picture_; }

signals:
    void hovered();
    void pressed();
    void clicked();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    PictureSource source_;
    int picture_ = -1;
};
