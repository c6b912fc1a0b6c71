/*
 * Makes the one QApplication, on the xcb platform, only once DISPLAY names a display.
 */
#include "support/GuiTestApp.h"

#include <QApplication>

#include <cstdlib>

bool EnsureGuiApp()
{
    static QApplication* app = nullptr;
    if (app)
        return true;
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return false;
    // Static: QApplication requires argc and argv to outlive it.
    static int argc = 1;
    static char name[] = "gui_tests";
    static char* argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "xcb");
    app = new QApplication(argc, argv);
    return true;
}
