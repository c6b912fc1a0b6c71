#pragma once

#include "skin/PictureButton.h"
#include "sysinfo/ReportRow.h"

#include <QWidget>

#include <functional>

class FadingNote;
class QFileDialog;
class QLabel;
class QTableWidget;

// The "Mój komputer" page: the report grid with its copy and save buttons.
// Fills the page (SkinLayout::Page); the main window creates it on MojKomputerTab.
class ReportPanel : public QWidget
{
    Q_OBJECT

public:
    using RowSource = std::function<ReportRows()>;

    ReportPanel(PictureButton::PictureSource pictures, RowSource rows, QWidget* parent = nullptr);

    // MojKomputerBtnClick's rule: the report is rebuilt, under the busy cursor,
    // only when the user comes from another tab. Returns whether it was.
    bool OpenReport(bool tabAlreadyActive);
    // Clears the grid and fills it with a fresh report.
    void ZbadajSystem();
    void ShowRows(const ReportRows& rows);

    // The selected cells: columns joined by a tab, every row ended by CR LF.
    QString SelectionText() const;
    // Copies SelectionText to the clipboard and says so briefly.
    void KopiujBtnClick();
    // Asks for a file and saves the report there; a failure is shown in a
    // message box, a success said briefly.
    void ZapiszBtnClick();
    // Walks the grid and writes "caption: value" lines (CR LF, UTF-8), replacing
    // the file. An existing file is left as it was when writing fails.
    bool SaveTo(const QString& path, QString* error = nullptr);
    // The save dialog as ZapiszBtnClick shows it.
    QFileDialog* SaveDialog();

    void KopiujBtnMouseMove();
    void ZapiszBtnMouseMove();
    void KopiujBtnMouseDown();
    void ZapiszBtnMouseDown();
    // The background's part: normal pictures back and the hover latch cleared.
    void ResetHover();
    bool HoverLatched() const { return hoverLatch_; }

signals:
    // The pointer moved over the page itself; the main window's background handler runs.
    void backgroundMouseMoved();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FitColumns();

    RowSource rows_;
    QLabel* title_;
    QTableWidget* table_;
    PictureButton* copyButton_;
    PictureButton* saveButton_;
    FadingNote* note_;
    QFileDialog* saveDialog_ = nullptr;
    bool hoverLatch_ = false;
};
