#pragma once

#include <QApplication>
#include <QColor>
#include <QPixmap>

// One application object for every test of the program.
inline QApplication& TestApp()
{
    static int argc = 1;
    static char name[] = "sysinfo_gui_tests";
    static char* argv[] = {name, nullptr};
    // Never destroyed: it must outlive every widget a test leaves behind.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A plain picture per entry, so a test can tell which entry a control shows.
inline QPixmap PlainPicture(int entry)
{
    QPixmap pixmap(8, 8);
    pixmap.fill(QColor::fromHsv((entry * 37) % 360, 200, 200));
    return pixmap;
}
