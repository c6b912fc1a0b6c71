#pragma once

#include "online/GatewayClient.h"
#include "online/ServiceSettings.h"
#include "updater/ArchiveDownload.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QCloseEvent;
class QMenu;
class QProgressBar;
class QThread;
class QTextEdit;

// The update tool's window: checks that the service offers the program,
// downloads it, ends the running main program, installs the new version and
// starts it again. The installation runs on a thread of its own, during which
// the window stays responsive but cannot be closed.
class TAktualizacjaFrm : public QWidget
{
    Q_OBJECT
public:
    struct Options {
        QString programFolder; // the tool's folder, with a trailing '/'
        ServiceSettings settings;
        // Shows a message to the user; a message box unless replaced.
        std::function<void(const QString& text)> inform;
    };

    static constexpr const char* kArchivePath = "/program/kestrova.7z";
    static constexpr const char* kArchiveFileName = "kestrova.7z";
    // How long the main program gets to end before it is killed.
    static constexpr int kCloseTimeoutMs = 5000;
    // What the tool says instead of updating a read-only program folder.
    static QString ReadOnlyFolderText(const QString& programFolder);
    // What it says when the settings file cannot be used; problem names it.
    static QString SettingsProblemText(const QString& problem);
    static const QString UnavailableText;
    // The service answers but has no archive to offer.
    static const QString NotYetAvailableText;
    static const QString IdleText;

    // arguments: the command line, program name first. Removes what an
    // update that was killed left behind: the caller makes sure that no
    // other tool is running.
    TAktualizacjaFrm(Options options, const QStringList& arguments, QWidget* parent = nullptr);
    ~TAktualizacjaFrm() override;

    QTextEdit* InfoMemo() const { return infoMemo_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    QMenu* InfoMenu() const { return infoMenu_; }
    QAction* AktualizujBtn() const { return aktualizujBtn_; }
    QAction* ZamknijBtn() const { return zamknijBtn_; }
    bool Downloading() const { return download_.Running(); }

    void AktualizujBtnClick();
    void ZamknijBtnClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Archive { Available, Missing, NoAnswer };

    void FormCreate(const QStringList& arguments);
    void ShowText(const QString& text);
    bool PostPing();
    Archive CheckArchiveAvailable();
    void ProgramGetProgress(qint64 total, qint64 received);
    void ProgramGetDoneFile();
    void InstallFinished();
    void ProgramGetError();
    void StartMainProgram();
    QString LocalArchive() const;

    Options options_;
    GatewayClient dataPoster_;
    ArchiveDownload download_;
    QTextEdit* infoMemo_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QMenu* infoMenu_ = nullptr;
    QAction* aktualizujBtn_ = nullptr;
    QAction* zamknijBtn_ = nullptr;
    std::unique_ptr<QThread> installer_;
};
