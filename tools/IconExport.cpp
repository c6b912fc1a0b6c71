// Writes the program icon into a hicolor icon theme folder for installation:
// PNGs drawn at each size and, when built with Qt SVG, the same drawing
// recorded as SVG for the scalable size.
#include "skin/ProgramIcon.h"

#include <QDir>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

#ifdef KESTROVA_HAVE_SVG
#include <QSvgGenerator>
#endif

#include <cstdio>

int main(int argc, char** argv)
{
    // Painting into images and files needs no screen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 3) {
        std::fprintf(stderr, "usage: kestrova-icons THEME_FOLDER ICON_NAME\n");
        return 2;
    }
    const QString theme = arguments[1];
    const QString name = arguments[2];
    for (int size : ProgramIcon::Sizes()) {
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(theme).arg(size);
        const QString file = QStringLiteral("%1/%2.png").arg(folder, name);
        if (!QDir().mkpath(folder) || !ProgramIcon::Picture(size).save(file, "PNG")) {
            std::fprintf(stderr, "kestrova-icons: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
#ifdef KESTROVA_HAVE_SVG
    const int size = 256;
    const QString folder = theme + QStringLiteral("/scalable/apps");
    const QString file = QStringLiteral("%1/%2.svg").arg(folder, name);
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "kestrova-icons: cannot write %s\n", qPrintable(file));
        return 1;
    }
    QSvgGenerator svg;
    svg.setFileName(file);
    svg.setSize(QSize(size, size));
    svg.setViewBox(QRect(0, 0, size, size));
    svg.setTitle(QStringLiteral("Kestrova Test"));
    QPainter painter;
    if (!painter.begin(&svg)) {
        std::fprintf(stderr, "kestrova-icons: cannot write %s\n", qPrintable(file));
        return 1;
    }
    ProgramIcon::Draw(painter, size);
    painter.end();
#endif
    return 0;
}
