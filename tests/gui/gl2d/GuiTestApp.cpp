/*
 * Creates one process-wide Qt GUI application on X11, returning false when no display is set.
 */
#include "GuiTestApp.h"

#include <QGuiApplication>

#include <cstdlib>

bool EnsureGuiApp()
{
    static QGuiApplication* app = nullptr;
    if (app)
        return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    // Static, since the application keeps argc and argv for its whole lifetime.
    static int argc = 1;
    static char name[] = "gl2d_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    app = new QGuiApplication(argc, argv);
    return true;
}
