#include "skin/WaitCursor.h"

#include <QCursor>
#include <QGuiApplication>

WaitCursor::WaitCursor()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    shown_ = true;
}

WaitCursor::~WaitCursor()
{
    // The end of a run puts the arrow back by emptying the cursor stack; then there is nothing left to restore.
    if (shown_ && QGuiApplication::overrideCursor() != nullptr)
        QGuiApplication::restoreOverrideCursor();
}
