#include "app/StartUp.h"

#include "app/AutoRunProgress.h"
#include "app/AutoRunReport.h"
#include "app/CommandLine.h"
#include "app/Dialogs.h"
#include "app/GrafikaSkin.h"
#include "app/ProgramWindows.h"
#include "app/ResultsJson.h"
#include "app/TMainFrm.h"
#include "app/TSplashFrm.h"
#include "common/DataFolder.h"
#include "common/PolishQtTranslations.h"
#include "common/ProgramFolder.h"
#include "common/ProgramNames.h"
#include "common/Version.h"
#include "platform/SingleInstance.h"
#include "skin/ProgramIcon.h"
#include "sysinfo/ReportExport.h"
#include "sysinfo/SystemSurvey.h"

#include <QApplication>
#include <QDateTime>
#include <QStringList>
#include <QTimer>

#include <cstdio>
#include <optional>

namespace
{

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

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
}

// Without a display and without a platform chosen by the user.
bool NoDisplayAtAll()
{
    return !HasDisplay() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// What a failed --json or --report write prints: the file once, the reason.
void PrintWriteFailure(const QString& target, const QString& reason)
{
    if (target == QLatin1String("-"))
        Print(stderr, QStringLiteral("Benchmark: Nie można pisać na standardowe wyjście. %1.\n").arg(reason));
    else
        Print(stderr, QStringLiteral("Benchmark: Nie można utworzyć pliku \"%1\". %2.\n").arg(target, reason));
}

// --report: the survey needs an application object (its OpenGL fall-back),
// never a window, so a machine without a display gets the off-screen platform.
int WriteReport(int argc, char** argv, const QString& target)
{
    if (NoDisplayAtAll())
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    StartUp::PrepareApplication();
    QString error;
    if (!ReportExport::Write(target, ReportExport::Rows(SystemSurvey()), &error)) {
        PrintWriteFailure(target, error);
        return CommandLine::kExitWriteFailed;
    }
    return 0;
}

// Where the splash bar stands after each start-up step of this file; the
// test windows move it in between (ProgramWindows).
constexpr int kSplashMainWindowMade = 1;
constexpr int kSplashLoggedIn = 8;
constexpr int kSplashVersionChecked = TSplashFrm::kSteps;

// The answers that need no window: a wrong option, --help, --version,
// --report. Nothing when the program goes on to its windows.
std::optional<int> AnswerWithoutWindows(const CommandLine& options, int argc, char** argv)
{
    if (!options.error.isEmpty()) {
        Print(stderr, QStringLiteral("Benchmark: %1\nTry 'Benchmark --help' for the options.\n").arg(options.error));
        return CommandLine::kExitBadOption;
    }
    if (options.help) {
        Print(stdout, CommandLine::HelpText());
        return 0;
    }
    if (options.version) {
        Print(stdout, QStringLiteral("%1 %2\n").arg(QString::fromLatin1(ProgramNames::kProduct), GetVersionString()));
        return 0;
    }
    if (options.report)
        return WriteReport(argc, argv, options.reportPath);
    return std::nullopt;
}

// The main window and the test windows need a window system; the CPU,
// memory and disk groups only measure, so unattended they run on the
// off-screen platform. Anything else would end in Qt's abort: false, said why.
bool ChoosePlatform(const CommandLine& options)
{
    if (!NoDisplayAtAll())
        return true;
    const bool measuresOnly =
        options.autorun && options.onlyGroups != 0 && (options.onlyGroups & ~CommandLine::kGroupsWithoutDisplay) == 0;
    if (!measuresOnly) {
        Print(stderr, QStringLiteral("Benchmark: Potrzebny jest ekran, a zmienne DISPLAY i WAYLAND_DISPLAY są "
                                     "puste. Okno programu i testy grafiki 2D i 3D nie działają bez niego; "
                                     "./run zapewnia ekran sam (Xvfb). Bez ekranu działa tylko --autorun "
                                     "--only z grupami cpu, ram, hdd.\n"));
        return false;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}

// The exit code when this instance may not run; nothing when it holds the lock.
std::optional<int> RefusedInstance(SingleInstance& instance, bool autorun)
{
    switch (instance.Acquire()) {
    case SingleInstance::Result::Acquired:
        return std::nullopt;
    case SingleInstance::Result::HeldElsewhere:
        Dialogs::Tell(nullptr, QString::fromLatin1(ProgramNames::kProduct),
                      QStringLiteral("Kestrova Test jest już uruchomiony."));
        // Interactive users expect a quiet end; a script must not read it as a complete run.
        return autorun ? CommandLine::kExitAlreadyRunning : 0;
    case SingleInstance::Result::Unusable:
        Dialogs::Tell(nullptr, QString::fromLatin1(ProgramNames::kProduct), instance.Error());
        return CommandLine::kExitNoLock;
    }
    return CommandLine::kExitNoLock;
}

// The test windows and units, then the two requests, which may wait for a
// slow service: the splash says what for.
void PrepareRun(TSplashFrm& splash, TMainFrm& mainFrm, ProgramWindows& windows, const QString& programFolder)
{
    windows.CreateTestWindows([&splash](int position) { splash.SetPosition(position); });
    // The disk test measures the disk that holds the data folder, chosen as
    // the run chooses it.
    mainFrm.Sequencer().SetUnits(windows.Units(mainFrm.Sequencer().Memo1(), [&mainFrm, programFolder] {
        return mainFrm.DiskModelHolding(DataFolder::ForProgram(programFolder).Root());
    }));

    splash.SetStep(QStringLiteral("Łączenie z serwerem…"));
    mainFrm.Start1();
    splash.SetPosition(kSplashLoggedIn);
    splash.SetStep(QStringLiteral("Sprawdzanie nowej wersji…"));
    mainFrm.Start2();
    splash.SetStep(QString());
    splash.SetPosition(kSplashVersionChecked);
}

// --autorun: the chosen groups run at once; progress goes to standard error,
// the results to standard output and the JSON file, and the exit code says
// how the run ended.
int RunUnattended(QApplication& app, TMainFrm& mainFrm, const CommandLine& options)
{
    const unsigned groups = options.onlyGroups != 0 ? options.onlyGroups : RunSequencer::kAllGroups;
    mainFrm.Sequencer().SelectGroups(groups);
    AutoRunProgress progress(groups);
    if (!options.quiet)
        QObject::connect(&mainFrm.Sequencer(), &RunSequencer::slotStarted, &app, [&progress](int slot) {
            const QString line = progress.Started(slot);
            if (!line.isEmpty())
                Print(stderr, line + u'\n');
        });
    const QDateTime started = QDateTime::currentDateTime();
    // The JSON is written for a stopped run too (and for one that could
    // not start), saying so.
    const auto finish = [&mainFrm, &options, started](bool ran, bool complete) {
        int code = complete ? 0 : 1;
        // With the JSON on standard output the text lines would spoil it.
        if (ran && options.jsonPath != QLatin1String("-"))
            Print(stdout, AutoRunReport::Lines(mainFrm).join(u'\n') + u'\n');
        if (!options.jsonPath.isEmpty()) {
            const ResultsJson::Run run = ResultsJson::Collect(mainFrm, started, QDateTime::currentDateTime(), complete);
            QString error;
            if (!ResultsJson::Write(options.jsonPath, ResultsJson::Build(run), &error)) {
                PrintWriteFailure(options.jsonPath, error);
                code = CommandLine::kExitWriteFailed;
            }
        }
        QApplication::exit(code);
    };
    QObject::connect(&mainFrm, &TMainFrm::runEnded, &app, [finish](bool complete) { finish(true, complete); });
    QTimer::singleShot(0, &mainFrm, [&mainFrm, finish] {
        if (!mainFrm.Sequencer().RozpocznijTestyBtnClick())
            finish(false, false);
    });
    // The progress counter lives in this function: the loop runs here.
    return app.exec();
}

} // namespace

int StartUp::Run(int argc, char** argv)
{
    // Options first: --help and --version need no display.
    const CommandLine options = CommandLine::Parse(Arguments(argc, argv));
    if (const std::optional<int> code = AnswerWithoutWindows(options, argc, argv))
        return *code;
    if (!ChoosePlatform(options))
        return CommandLine::kExitNoDisplay;

    QApplication app(argc, argv);
    PrepareApplication();
    Dialogs::SetUnattended(options.autorun);

    SingleInstance instance(QString::fromLatin1(ProgramNames::kProduct));
    if (const std::optional<int> code = RefusedInstance(instance, options.autorun))
        return *code;

    const GrafikaSkin skin;
    TSplashFrm splash(skin);
    splash.show();
    QApplication::processEvents();
    splash.repaint();

    // The survey of the computer runs while the main window is made.
    splash.SetStep(QStringLiteral("Badanie komputera…"));
    TMainFrm::Options frmOptions;
    frmOptions.unattended = options.autorun;
    frmOptions.programFolder = ProgramFolder();
    TMainFrm mainFrm(skin, frmOptions);
    splash.SetStep(QString());
    splash.SetPosition(kSplashMainWindowMade);

    ProgramWindows windows;
    PrepareRun(splash, mainFrm, windows, frmOptions.programFolder);

    splash.hide();
    mainFrm.show();
    return options.autorun ? RunUnattended(app, mainFrm, options) : app.exec();
}

void StartUp::NameApplication()
{
    QApplication::setApplicationName(QString::fromLatin1(ProgramNames::kProduct));
    // Ties the windows to the installed menu entry (its icon and name in task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral("pl.kestrova.KestrovaTest"));
}

void StartUp::PrepareApplication()
{
    NameApplication();
    ProgramIcon::Install();
    PolishQtTranslations::Install();
}
