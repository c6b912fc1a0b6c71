/*
 * Entry point of hdd: the options are parsed first, help or a parse error is printed with only a
 * core application, and otherwise HddProgram runs with a callback that installs the program icon.
 */
#include "hdd/HddOptions.h"
#include "hdd/HddProgram.h"
#include "skin/ProgramIcon.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // Parsed before any window exists, so --help works without a display.
    const HddOptions options = HddOptions::Parse(arguments);
    if (options.help || !options.error.isEmpty()) {
        QCoreApplication app(argc, argv);
        // Only the error gets a trailing newline; help exits with success, an error with failure.
        const QString text = options.help ? HddOptions::HelpText() : options.error + u'\n';
        std::fputs(text.toLocal8Bit().constData(), options.help ? stdout : stderr);
        return options.help ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    return HddProgram().Run(argc, argv, [] { ProgramIcon::Install(); });
}
