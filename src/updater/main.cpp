#include "app/skin/ProgramIcon.h"
#include "common/PolishQtTranslations.h"
#include "common/ProgramFolder.h"
#include "online/ServiceSettings.h"
#include "updater/TAktualizacjaFrm.h"
#include "updater/UpdaterCommandLine.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const UpdaterCommandLine options = UpdaterCommandLine::Parse(arguments);
    if (options.help || options.version) {
        const QString text = options.help ? UpdaterCommandLine::HelpText() : UpdaterCommandLine::VersionText();
        std::fputs(text.toUtf8().constData(), stdout);
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Aktualizacja"));
    ProgramIcon::Install();
    PolishQtTranslations::Install();
    TAktualizacjaFrm::Options frmOptions;
    frmOptions.programFolder = ProgramFolder();
    frmOptions.settings = ServiceSettings::Load();
    TAktualizacjaFrm window(frmOptions, arguments);
    window.show();
    return app.exec();
}
