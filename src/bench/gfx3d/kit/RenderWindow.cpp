/*
 * Each show method sets the window flags and geometry, records the mode and then shows the window;
 * key releases and close events are forwarded to the owner as signals.
 */
#include "bench/gfx3d/kit/RenderWindow.h"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>

namespace kit
{

RenderWindow::RenderWindow(QWindow* owner)
{
    // An OpenGL surface type is needed before a context can be made current on this window.
    setSurfaceType(QSurface::OpenGLSurface);
    setTransientParent(owner);
    setCursor(QCursor(Qt::BlankCursor));
}

void RenderWindow::ShowFullScreen()
{
    QScreen* primary = QGuiApplication::primaryScreen();
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    // The full geometry, not the available one, so task bars are covered too; without a primary
    // screen the geometry stays as it was.
    if (primary)
        setGeometry(primary->geometry());
    fullScreen_ = true;
    show();
    raise();
    requestActivate();
}

void RenderWindow::ShowWindowed(int width, int height)
{
    setFlags(Qt::Window);
    resize(width, height);
    if (QScreen* primary = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(primary->availableGeometry().center());
        setPosition(frame.topLeft());
    }
    fullScreen_ = false;
    show();
}

void RenderWindow::keyReleaseEvent(QKeyEvent* event)
{
    // Auto-repeated releases from a held key are skipped, so one press emits once.
    if (event->key() == Qt::Key_Escape && !event->isAutoRepeat())
        emit escapeReleased();
    QWindow::keyReleaseEvent(event);
}

void RenderWindow::closeEvent(QCloseEvent* event)
{
    // The owner decides; frames go on in the window until the test ends.
    event->ignore();
    emit closeRequested();
}

} // namespace kit
