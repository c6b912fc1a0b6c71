#pragma once

#include <QWindow>

namespace kit
{

// The window a 3D test renders into: borderless over the whole primary screen
// with the pointer hidden ("full screen"), or an ordinary framed window of the
// back buffer's size ("windowed"). The display mode is never changed: the kit
// draws into a fixed-size back buffer and scales it onto this window.
//
// Escape released over the window and a close request from outside (the
// window manager's close, Alt+F4) are handed to the owner as signals; the
// window itself stays open until its owner destroys it.
class RenderWindow : public QWindow
{
    Q_OBJECT

public:
    explicit RenderWindow(QWindow* owner = nullptr);

    void ShowFullScreen();
    void ShowWindowed(int width, int height);
    bool IsFullScreen() const { return fullScreen_; }

signals:
    void escapeReleased();
    void closeRequested();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool fullScreen_ = false;
};

} // namespace kit
