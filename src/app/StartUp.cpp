#include "app/StartUp.h"

#include "app/AutoRunReport.h"
#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/GrafikaSkin.h"
#include "app/ProgramWindows.h"
#include "app/TMainFrm.h"
#include "app/TSplashFrm.h"
#include "app/skin/ProgramIcon.h"
#include "common/DataFolder.h"
#include "common/PolishQtTranslations.h"
#include "common/ProgramFolder.h"
#include "common/ProgramNames.h"
#include "common/Version.h"
#include "platform/SingleInstance.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>

#include <cstdio>

namespace {

QStringList Arguments(int argc, char** argv)
{
    QStringList list;
    for (int i = 0; i < argc; ++i)
        list << QString::fromLocal8Bit(argv[i]);
    return list;
}

void Print(FILE* stream, const QString& text)
{
    std::fputs(text.toUtf8().constData(), stream);
    std::fflush(stream);
}

} // namespace

int StartUp::Run(int argc, char** argv)
{
    // Options first: --help and --version need no display.
    const CommandLine options = CommandLine::Parse(Arguments(argc, argv));
    if (!options.error.isEmpty()) {
        Print(stderr, QStringLiteral("Benchmark: unknown option '%1'\n\n").arg(options.error) + CommandLine::HelpText());
        return CommandLine::kExitBadOption;
    }
    if (options.help) {
        Print(stdout, CommandLine::HelpText());
        return 0;
    }
    if (options.version) {
        Print(stdout, QStringLiteral("%1 %2\n").arg(QString::fromLatin1(ProgramNames::Product), GetVersionString()));
        return 0;
    }

    QApplication app(argc, argv);
    PrepareApplication();
    Dialogs::SetUnattended(options.autorun);

    SingleInstance instance(QString::fromLatin1(ProgramNames::Product));
    switch (instance.Acquire()) {
    case SingleInstance::Result::Acquired:
        break;
    case SingleInstance::Result::HeldElsewhere:
        Dialogs::Tell(nullptr, QString::fromLatin1(ProgramNames::Product),
                      QStringLiteral("Kestrova Test jest już uruchomiony."));
        // Interactive users expect a quiet end; a script must not read it as a complete run.
        return options.autorun ? CommandLine::kExitAlreadyRunning : 0;
    case SingleInstance::Result::Unusable:
        Dialogs::Tell(nullptr, QString::fromLatin1(ProgramNames::Product), instance.Error());
        return CommandLine::kExitNoLock;
    }

    const GrafikaSkin skin;
    TSplashFrm splash(skin);
    splash.show();
    QApplication::processEvents();
    splash.repaint();

    TMainFrm::Options frmOptions;
    frmOptions.unattended = options.autorun;
    frmOptions.programFolder = ProgramFolder();
    TMainFrm mainFrm(skin, frmOptions);
    splash.SetPosition(1);

    ProgramWindows windows;
    windows.CreateTestWindows([&splash](int position) { splash.SetPosition(position); });
    // The disk test measures the disk that holds the data folder.
    const QString dataFolder = DataFolder::ForProgram(frmOptions.programFolder).Root();
    mainFrm.Sequencer().SetUnits(windows.Units(
        mainFrm.Sequencer().Memo1(), [&mainFrm, dataFolder] { return mainFrm.DiskModelHolding(dataFolder); }));

    mainFrm.Start1();
    splash.SetPosition(8);
    mainFrm.Start2();
    splash.SetPosition(9);

    splash.hide();
    mainFrm.show();

    if (options.autorun) {
        QObject::connect(&mainFrm, &TMainFrm::runEnded, &app, [&mainFrm](bool complete) {
            Print(stdout, AutoRunReport::Lines(mainFrm).join(u'\n') + u'\n');
            QApplication::exit(complete ? 0 : 1);
        });
        QTimer::singleShot(0, &mainFrm, [&mainFrm] {
            if (!mainFrm.Sequencer().RozpocznijTestyBtnClick())
                QApplication::exit(1);
        });
    }
    return app.exec();
}

void StartUp::NameApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(ProgramNames::Product));
    // Ties the windows to the installed menu entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("pl.kestrova.KestrovaTest"));
}

void StartUp::PrepareApplication()
{
    NameApplication();
    ProgramIcon::Install();
    PolishQtTranslations::Install();
}
