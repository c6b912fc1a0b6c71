#include "updater/TAktualizacjaFrm.h"

#include "common/FindProcessByName.h"
#include "common/ProgramFolder.h"
#include "common/ProgramNames.h"
#include "platform/ProcessTable.h"
#include "platform/Shell.h"
#include "updater/UpdateInstaller.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QScreen>
#include <QTextEdit>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

// The agent string of the archive requests, as the service has always seen it.
constexpr const char* kArchiveUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// How long the ended main program may take to leave the process table, and
// how often to look.
constexpr int kProgramGoneTimeoutMs = 2000;
constexpr int kProgramGonePollMs = 20;

// The main program ends on SIGTERM as it does when its window is closed, so
// one request serves both: its window and every process of its name.
void EndMainProgram()
{
    const QString name = QString::fromLatin1(ProgramNames::kBenchmark);
    ProcessTable::TerminateByName(name, TAktualizacjaFrm::kCloseTimeoutMs);
    // What was killed needs a moment to be gone; its successor would find
    // the single-instance lock still taken.
    pid_t pid = 0;
    for (int waited = 0; waited < kProgramGoneTimeoutMs && FindProcessByName(name, pid); waited += kProgramGonePollMs)
        QThread::msleep(kProgramGonePollMs);
}

} // namespace

const QString TAktualizacjaFrm::UnavailableText =
    QStringLiteral("Serwer programu nie odpowiada. Sprawdź stan swojego połączenia i spróbuj ponownie później.");
const QString TAktualizacjaFrm::NotYetAvailableText =
    QStringLiteral("Aktualizacja programu nie jest jeszcze dostępna. Spróbuj ponownie później.");
const QString TAktualizacjaFrm::IdleText = QStringLiteral("Naciśnij prawym przyciskiem myszy i wybierz opcję.");

TAktualizacjaFrm::TAktualizacjaFrm(Options options, const QStringList& arguments, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), options_(std::move(options)),
      dataPoster_(options_.settings), download_(options_.settings)
{
    setObjectName(QStringLiteral("TAktualizacjaFrm"));
    setWindowTitle(QStringLiteral("Aktualizacja"));
    dataPoster_.SetAccept("text/html, */*");
    if (!options_.inform) {
        options_.inform = [this](const QString& text) {
            QMessageBox::information(this, QStringLiteral("Aktualizacja"), text);
        };
    }

    infoMemo_ = new QTextEdit(this);
    infoMemo_->setObjectName(QStringLiteral("InfoMemo"));
    infoMemo_->setReadOnly(true);
    infoMemo_->setFrameShape(QFrame::NoFrame);
    infoMemo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    infoMemo_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ShowText(QStringLiteral("Zaczekaj chwilę.\nTrwa aktualizacja danych..."));
    infoMemo_->setContextMenuPolicy(Qt::CustomContextMenu);

    infoMenu_ = new QMenu(this);
    infoMenu_->setObjectName(QStringLiteral("InfoMenu"));
    aktualizujBtn_ = infoMenu_->addAction(QStringLiteral("Aktualizuj program"));
    aktualizujBtn_->setObjectName(QStringLiteral("AktualizujBtn"));
    infoMenu_->addSeparator();
    zamknijBtn_ = infoMenu_->addAction(QStringLiteral("Zamknij"));
    zamknijBtn_->setObjectName(QStringLiteral("ZamknijBtn"));
    connect(aktualizujBtn_, &QAction::triggered, this, &TAktualizacjaFrm::AktualizujBtnClick);
    connect(zamknijBtn_, &QAction::triggered, this, &TAktualizacjaFrm::ZamknijBtnClick);
    connect(infoMemo_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { infoMenu_->popup(infoMemo_->viewport()->mapToGlobal(at)); });

    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("ProgressBar"));
    progressBar_->setTextVisible(false);
    progressBar_->setFixedHeight(14);
    progressBar_->setValue(0);
    progressBar_->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #1f6fd0; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(infoMemo_, 1);
    layout->addWidget(progressBar_);

    setFixedSize(202, 78);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    connect(&download_, &ArchiveDownload::Progress, this, &TAktualizacjaFrm::ProgramGetProgress);
    connect(&download_, &ArchiveDownload::Finished, this, [this](bool complete) {
        if (complete)
            ProgramGetDoneFile();
        else
            ProgramGetError();
    });

    FormCreate(arguments);
}

TAktualizacjaFrm::~TAktualizacjaFrm()
{
    // The installation is never left half done, nor its thread running on.
    if (installer_)
        installer_->wait();
}

void TAktualizacjaFrm::FormCreate(const QStringList& arguments)
{
    // An update killed midway left its archive and its staging behind;
    // nobody else is updating now, so they can go.
    UpdateInstaller::RemoveLeftovers(options_.programFolder);
    QFile::remove(LocalArchive());
    if (arguments.size() > 1 && arguments.at(1) == QLatin1String("download")) {
        // Once the window is up, so that it shows while the check blocks.
        QTimer::singleShot(0, this, &TAktualizacjaFrm::AktualizujBtnClick);
        return;
    }
    ShowText(IdleText);
}

void TAktualizacjaFrm::ShowText(const QString& text)
{
    infoMemo_->setPlainText(text);
    infoMemo_->selectAll();
    infoMemo_->setAlignment(Qt::AlignHCenter);
    infoMemo_->moveCursor(QTextCursor::Start);
}

void TAktualizacjaFrm::AktualizujBtnClick()
{
    if (download_.Running() || installer_)
        return;
    // Neither of these can change while the tool waits: the window goes back
    // to waiting for the menu.
    if (!options_.settings.Problem.isEmpty()) {
        ShowText(IdleText);
        options_.inform(SettingsProblemText(options_.settings.Problem));
        return;
    }
    // A system-wide installation belongs to the system's package manager:
    // nothing is downloaded that could not be put in place.
    if (!ProgramFolderIsOurs(options_.programFolder)) {
        ShowText(IdleText);
        options_.inform(ReadOnlyFolderText(options_.programFolder));
        return;
    }
    const Archive archive = PostPing() ? CheckArchiveAvailable() : Archive::NoAnswer;
    if (archive == Archive::Available) {
        if (!download_.Start(QString::fromLatin1(kArchivePath), LocalArchive(), kArchiveUserAgent))
            ProgramGetError();
        return;
    }
    options_.inform(archive == Archive::Missing ? NotYetAvailableText : UnavailableText);
}

void TAktualizacjaFrm::ZamknijBtnClick()
{
    close();
}

void TAktualizacjaFrm::closeEvent(QCloseEvent* event)
{
    // Closing would end the tool under the installation.
    if (installer_)
        event->ignore();
    else
        QWidget::closeEvent(event);
}

bool TAktualizacjaFrm::PostPing()
{
    const std::optional<QString> reply = dataPoster_.Post({QStringLiteral("action=ping")});
    return reply && *reply == QLatin1String("OK");
}

TAktualizacjaFrm::Archive TAktualizacjaFrm::CheckArchiveAvailable()
{
    const std::optional<int> status = dataPoster_.Head(QString::fromLatin1(kArchivePath), kArchiveUserAgent);
    if (!status)
        return Archive::NoAnswer;
    if (*status == 200)
        return Archive::Available;
    // Not published yet, or taken down: the service itself is fine.
    return *status == 404 || *status == 410 ? Archive::Missing : Archive::NoAnswer;
}

void TAktualizacjaFrm::ProgramGetProgress(qint64 total, qint64 received)
{
    // In KiB: the bar counts in int.
    progressBar_->setMaximum(total > 0 ? static_cast<int>(total / 1024) + 1 : 0);
    progressBar_->setValue(total > 0 ? static_cast<int>(received / 1024) : 0);
    aktualizujBtn_->setEnabled(false);
}

void TAktualizacjaFrm::ProgramGetDoneFile()
{
    aktualizujBtn_->setEnabled(false);
    zamknijBtn_->setEnabled(false);
    progressBar_->setMaximum(1000);
    progressBar_->setValue(0);
    const QString archive = LocalArchive();
    const QString folder = options_.programFolder;
    const qint64 limit = options_.settings.UpdateUnpackLimitBytes;
    // The window outlives the thread (its destructor waits), so the
    // progress may be queued to it.
    const UpdateInstaller::Progress progress = [this, shown = -1](qint64 written, qint64 total) mutable {
        const int permille = total > 0 ? static_cast<int>(std::min<qint64>(written, total) * 1000 / total) : 1000;
        if (permille == shown)
            return;
        shown = permille;
        QMetaObject::invokeMethod(
            this, [this, permille] { progressBar_->setValue(permille); }, Qt::QueuedConnection);
    };
    installer_.reset(QThread::create([archive, folder, limit, progress] {
        EndMainProgram();
        UpdateInstaller::Install(archive, folder, limit, progress);
        QFile::remove(archive);
    }));
    connect(installer_.get(), &QThread::finished, this, &TAktualizacjaFrm::InstallFinished);
    installer_->start();
}

void TAktualizacjaFrm::InstallFinished()
{
    installer_->wait();
    installer_.reset();
    progressBar_->setValue(progressBar_->maximum());
    StartMainProgram();
    close();
}

void TAktualizacjaFrm::ProgramGetError()
{
    // A partial archive is of no use: the next download starts afresh.
    QFile::remove(LocalArchive());
    StartMainProgram();
    close();
}

void TAktualizacjaFrm::StartMainProgram()
{
    Shell::StartProgram(options_.programFolder + QString::fromLatin1(ProgramNames::kBenchmark));
}

QString TAktualizacjaFrm::ReadOnlyFolderText(const QString& programFolder)
{
    return QStringLiteral("Folder programu %1 jest tylko do odczytu, więc program nie może się w nim zaktualizować. "
                          "Zaktualizuj go tak, jak został zainstalowany, np. menedżerem pakietów systemu.")
        .arg(QDir::toNativeSeparators(QDir::cleanPath(programFolder)));
}

QString TAktualizacjaFrm::SettingsProblemText(const QString& problem)
{
    return QStringLiteral("Nie można użyć pliku ustawień: %1 Aktualizacja programu jest wyłączona.").arg(problem);
}

QString TAktualizacjaFrm::LocalArchive() const
{
    return options_.programFolder + QString::fromLatin1(kArchiveFileName);
}
