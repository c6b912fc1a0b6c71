#pragma once

#include "online/GatewayClient.h"
#include "online/ServiceSettings.h"
#include "updater/ArchiveDownload.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QProgressBar;
class QTextEdit;

// The update tool's window: checks that the service offers the program,
// downloads it, ends the running main program, installs the new version and
// starts it again.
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

    static constexpr const char* ArchivePath = "/program/kestrova.7z";
    static constexpr const char* ArchiveFileName = "kestrova.7z";
    // How long the main program gets to end before it is killed.
    static constexpr int CloseTimeoutMs = 5000;
    // What the tool says instead of updating a read-only program folder.
    static QString ReadOnlyFolderText(const QString& programFolder);

    // arguments: the command line, program name first.
    TAktualizacjaFrm(Options options, const QStringList& arguments, QWidget* parent = nullptr);

    QTextEdit* InfoMemo() const { return infoMemo_; }
    QProgressBar* ProgressBar() const { return progressBar_; }
    QMenu* InfoMenu() const { return infoMenu_; }
    QAction* AktualizujBtn() const { return aktualizujBtn_; }
    QAction* ZamknijBtn() const { return zamknijBtn_; }
    bool Downloading() const { return download_.Running(); }

    void AktualizujBtnClick();
    void ZamknijBtnClick();

private:
    void FormCreate(const QStringList& arguments);
    bool PostPing();
    bool CheckArchiveAvailable();
    void ProgramGetProgress(qint64 total, qint64 received);
    void ProgramGetDoneFile();
    void ProgramGetError();
    void EndMainProgram();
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
};
