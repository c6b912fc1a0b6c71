#include "common/PolishQtTranslations.h"
#include "common/ProgramFolder.h"
#include "common/ProgramNames.h"
#include "online/ServiceSettings.h"
#include "platform/SingleInstance.h"
#include "skin/ProgramIcon.h"
#include "updater/TAktualizacjaFrm.h"
#include "updater/UpdaterCommandLine.h"

#include <QApplication>
#include <QMessageBox>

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

    // Two tools at once would end each other's newly started program and
    // unpack over each other. The lock goes with the process, so a killed
    // tool never blocks the next one.
    SingleInstance instance(QString::fromLatin1(ProgramNames::kUpdater));
    const SingleInstance::Result lock = instance.Acquire();
    if (lock != SingleInstance::Result::Acquired) {
        const QString text = lock == SingleInstance::Result::HeldElsewhere
                                 ? QStringLiteral("Aktualizacja jest już uruchomiona.")
                                 : instance.Error();
        // Also for whoever started the tool from a script.
        std::fputs(QStringLiteral("Aktualizacja: %1\n").arg(text).toUtf8().constData(), stderr);
        QMessageBox::information(nullptr, QStringLiteral("Aktualizacja"), text);
        return 1;
    }

    TAktualizacjaFrm::Options frmOptions;
    frmOptions.programFolder = ProgramFolder();
    frmOptions.settings = ServiceSettings::Load();
    TAktualizacjaFrm window(frmOptions, arguments);
    window.show();
    return app.exec();
}
