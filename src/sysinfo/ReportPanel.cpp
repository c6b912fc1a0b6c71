/*
 * Builds and drives the report page: a title, a read-only two-column grid, copy and save picture
 * buttons, and a fading note for confirmations. Rows come from the RowSource given at
 * construction, and OpenReport and ZbadajSystem refill the grid through ShowRows. Copying reads
 * the selection through SelectionText. Saving reads every grid row back and writes the text with
 * OutputFile::Replace. A single hover latch is shared by both buttons, and only ResetHover clears
 * it.
 */
#include "sysinfo/ReportPanel.h"

#include "common/OutputFile.h"
#include "common/ProgramNames.h"
#include "skin/SkinLayout.h"
#include "skin/SkinPalette.h"
#include "skin/WaitCursor.h"
#include "sysinfo/FadingNote.h"
#include "sysinfo/ReportExport.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTableWidget>

#include <map>
#include <set>

namespace
{

// Entry numbers in the picture collection for the two buttons, in their normal and hover states.
constexpr int kCopyPicture = 68, kSavePicture = 69, kCopyHover = 70, kSaveHover = 71;
const QColor kGridBackground = SkinPalette::Page();
const QColor kAlternateRow(0x1F, 0x7C, 0xCE);
const QColor kColumnColour(0x6F, 0xB4, 0xF0);
// Design widths of the two columns; FitColumns uses only their ratio.
constexpr int kCaptionWidth = 222, kValueWidth = 283;

// The grid in the skin's colours: dark blue lines and frame, a selection in
// the skin's lime that shows on both row colours, and a blue scroll bar.
const char* const kGridStyle = R"(
QTableWidget#SystemInfoTabelka {
    background: #0e76cd; gridline-color: #0a5698; border: 1px solid #073362;
    selection-background-color: #a6f01e; selection-color: black;
}
QTableWidget#SystemInfoTabelka QScrollBar:vertical {
    background: #0a5698; width: 12px; margin: 0; border: none;
}
QTableWidget#SystemInfoTabelka QScrollBar::handle:vertical {
    background: #6fb4f0; border: 1px solid #073362; border-radius: 5px; min-height: 24px;
}
QTableWidget#SystemInfoTabelka QScrollBar::handle:vertical:hover { background: #a6caf0; }
QTableWidget#SystemInfoTabelka QScrollBar::add-line:vertical,
QTableWidget#SystemInfoTabelka QScrollBar::sub-line:vertical { height: 0; border: none; background: none; }
QTableWidget#SystemInfoTabelka QScrollBar::add-page:vertical,
QTableWidget#SystemInfoTabelka QScrollBar::sub-page:vertical { background: none; }
)";

// Where the confirmations stand: just above the grid's bottom edge.
constexpr int kNoteBottom = 368;

} // namespace

ReportPanel::ReportPanel(PictureButton::PictureSource pictures, RowSource rows, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows))
{
    // The page size is fixed from the skin layout, so the fixed coordinates of the children below
    // stay valid.
    setFixedSize(SkinLayout::Page().size());
    setMouseTracking(true);

    title_ = new QLabel(QStringLiteral("Szczegółowe informacje na temat tego komputera przedstawia tabela:"), this);
    title_->setObjectName(QStringLiteral("MojKomputerLbl"));
    // Uses the page width set just above, so setFixedSize must come first.
    title_->setGeometry(0, 10, width(), 20);
    title_->setAlignment(Qt::AlignCenter);
    title_->setStyleSheet(QStringLiteral("color: white; font-family: Verdana, 'DejaVu Sans'; font-size: 12px;"));
    // A label is part of the page as far as the pointer goes.
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);

    // Starts with no rows and two columns: caption and value.
    table_ = new QTableWidget(0, 2, this);
    table_->setObjectName(QStringLiteral("SystemInfoTabelka"));
    table_->setGeometry(20, 38, 545, 338);
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Contiguous item selection lets the user mark a block of cells, which SelectionText joins for
    // copying.
    table_->setSelectionMode(QAbstractItemView::ContiguousSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectItems);
    // There is no horizontal scroll bar because FitColumns always makes the columns fill the
    // viewport width exactly.
    table_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // With wrapping off, each value stays on one line of the 22-pixel rows.
    table_->setWordWrap(false);
    table_->setShowGrid(true);
    // Neither a header line nor a row-number column: the rows speak for themselves.
    table_->horizontalHeader()->hide();
    table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->hide();
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    table_->verticalHeader()->setDefaultSectionSize(22);
    table_->setCornerButtonEnabled(false);
    QPalette palette = table_->palette();
    palette.setColor(QPalette::Base, kGridBackground);
    palette.setColor(QPalette::Window, kGridBackground);
    palette.setColor(QPalette::Text, Qt::black);
    table_->setPalette(palette);
    table_->setStyleSheet(QString::fromLatin1(kGridStyle));
    table_->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    // Resizes of the viewport, such as when the vertical scroll bar appears, reach eventFilter,
    // which refits the columns.
    table_->viewport()->installEventFilter(this);

    copyButton_ = new PictureButton(QStringLiteral("KopiujBtn"), SkinLayout::ReportCopy(), pictures, this);
    copyButton_->setToolTip(QStringLiteral("Kopiuje zaznaczony fragment raportu do schowka"));
    saveButton_ = new PictureButton(QStringLiteral("ZapiszBtn"), SkinLayout::ReportSave(), pictures, this);
    saveButton_->setToolTip(QStringLiteral("Zapisuje raport w postaci pliku tekstowego"));
    copyButton_->SetPicture(kCopyPicture);
    saveButton_->SetPicture(kSavePicture);

    note_ = new FadingNote(this);

    // Hover, press and click each reach a separate handler for each button.
    connect(copyButton_, &PictureButton::hovered, this, &ReportPanel::KopiujBtnMouseMove);
    connect(saveButton_, &PictureButton::hovered, this, &ReportPanel::ZapiszBtnMouseMove);
    connect(copyButton_, &PictureButton::pressed, this, &ReportPanel::KopiujBtnMouseDown);
    connect(saveButton_, &PictureButton::pressed, this, &ReportPanel::ZapiszBtnMouseDown);
    connect(copyButton_, &PictureButton::clicked, this, &ReportPanel::KopiujBtnClick);
    connect(saveButton_, &PictureButton::clicked, this, &ReportPanel::ZapiszBtnClick);

    // Sizes the columns for the initial viewport; later sizes arrive through eventFilter.
    FitColumns();
}

bool ReportPanel::OpenReport(bool tabAlreadyActive)
{
    // Coming back to the tab already shown leaves the grid, its selection and its scroll position
    // as they were.
    if (tabAlreadyActive)
        return false;
    // Held until the function returns, so the busy cursor covers the whole rebuild.
    const WaitCursor waiting;
    ZbadajSystem();
    return true;
}

void ReportPanel::ZbadajSystem()
{
    // Old items go before the new ones are made. An empty RowSource leaves the grid empty.
    table_->clearContents();
    table_->setRowCount(0);
    ShowRows(rows_ ? rows_() : ReportRows());
}

void ReportPanel::ShowRows(const ReportRows& rows)
{
    table_->setRowCount(static_cast<int>(rows.size()));
    for (int row = 0; row < rows.size(); ++row) {
        // Even rows take kColumnColour with black text, and odd rows take kAlternateRow with white
        // text.
        const QColor background = row % 2 == 0 ? kColumnColour : kAlternateRow;
        const QString texts[2] = {rows[row].caption, rows[row].value};
        for (int column = 0; column < 2; ++column) {
            auto* item = new QTableWidgetItem(texts[column]);
            item->setTextAlignment(Qt::AlignCenter);
            item->setBackground(background);
            item->setForeground(row % 2 == 0 ? QColor(Qt::black) : QColor(Qt::white));
            // Cells can be selected but not edited, so they can be copied but never changed.
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            // Long values are elided in the cell; the whole text shows on hover.
            item->setToolTip(texts[column]);
            table_->setItem(row, column, item);
        }
    }
    // Refits the columns to the viewport width once the rows have changed.
    FitColumns();
}

void ReportPanel::FitColumns()
{
    // The two design widths keep their proportion across the grid's width.
    const int width = table_->viewport()->width();
    // Example: a 531-pixel viewport gives 531*222/505 = 233 for captions and 298 for values. The
    // division rounds down, and the value column takes the remainder, so the two widths always add
    // up to the viewport width.
    const int caption = width * kCaptionWidth / (kCaptionWidth + kValueWidth);
    table_->setColumnWidth(0, caption);
    table_->setColumnWidth(1, width - caption);
}

bool ReportPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only resize events of the table's viewport trigger a refit; every event is then passed on to
    // the base filter.
    if (watched == table_->viewport() && event->type() == QEvent::Resize)
        FitColumns();
    return QWidget::eventFilter(watched, event);
}

QString ReportPanel::SelectionText() const
{
    // std::map and std::set put rows and columns in ascending order, whatever order the selection
    // model reports them in.
    std::map<int, std::set<int>> cells;
    for (const QModelIndex& index : table_->selectionModel()->selectedIndexes())
        cells[index.row()].insert(index.column());
    // With nothing selected, only the current cell is copied.
    if (cells.empty()) {
        const QModelIndex current = table_->currentIndex();
        if (!current.isValid())
            return {};
        cells[current.row()].insert(current.column());
    }
    QString text;
    for (const auto& [row, columns] : cells) {
        QStringList parts;
        for (const int column : columns)
            if (!table_->isColumnHidden(column))
                parts.append(table_->item(row, column) ? table_->item(row, column)->text() : QString());
        // Each row becomes its cells separated by tabs, followed by CR LF.
        text += parts.join(u'\t') + QStringLiteral("\r\n");
    }
    return text;
}

void ReportPanel::KopiujBtnClick()
{
    const QString text = SelectionText();
    // An empty text means there is no selection and no current cell, so neither the clipboard nor
    // the note changes.
    if (text.isEmpty())
        return;
    QApplication::clipboard()->setText(text);
    note_->Flash(QStringLiteral("Skopiowano do schowka"), kNoteBottom);
}

QFileDialog* ReportPanel::SaveDialog()
{
    // The dialog is built once and kept as a child of the page, so between saves it stays in the
    // folder the user last chose.
    if (saveDialog_ == nullptr) {
        saveDialog_ = new QFileDialog(this);
        saveDialog_->setObjectName(QStringLiteral("SaveDialog"));
        saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
        saveDialog_->setFileMode(QFileDialog::AnyFile);
        saveDialog_->setNameFilters({QStringLiteral("Plik tekstowy (*.txt)"), QStringLiteral("Pozostałe pliki (*)")});
        saveDialog_->setDefaultSuffix(QStringLiteral("txt"));
        // The report replaces a file of the same name, as a saved report always has.
        saveDialog_->setOption(QFileDialog::DontConfirmOverwrite);
        // Reports belong with the user's documents, not wherever the program was started.
        const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        saveDialog_->setDirectory(QDir(documents).exists() ? documents : QDir::homePath());
    }
    // The name is proposed again each time the dialog opens; the default suffix turns it into
    // raport.txt.
    saveDialog_->selectFile(QStringLiteral("raport"));
    return saveDialog_;
}

void ReportPanel::ZapiszBtnClick()
{
    QFileDialog* dialog = SaveDialog();
    // A cancelled dialog, or one that returns no file, changes nothing.
    if (dialog->exec() != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        return;
    const QString path = dialog->selectedFiles().constFirst();
    QString error;
    // On failure, the message shows the path and the error text that SaveTo filled in.
    if (!SaveTo(path, &error)) {
        QMessageBox::critical(this, QString::fromLatin1(ProgramNames::kProduct),
                              QStringLiteral("Nie można utworzyć pliku \"%1\".\n%2.").arg(path, error));
        return;
    }
    // Only the file name, not the whole path, appears in the confirmation.
    note_->Flash(QStringLiteral("Zapisano: ") + QFileInfo(path).fileName(), kNoteBottom);
}

bool ReportPanel::SaveTo(const QString& path, QString* error)
{
    ReportRows rows;
    // Rows are read back from the grid's items rather than from the RowSource, so the file matches
    // what is on screen.
    for (int row = 0; row < table_->rowCount(); ++row) {
        // The selection runs down the grid as the lines are gathered.
        table_->setCurrentCell(row, 0);
        const auto cell = [&](int column) {
            return table_->item(row, column) ? table_->item(row, column)->text() : QString();
        };
        rows.push_back({cell(0), cell(1)});
    }
    // Replaced in one step, so a failed save leaves an old file whole.
    return OutputFile::Replace(path, ReportExport::Text(rows), error);
}

void ReportPanel::KopiujBtnMouseMove()
{
    // The first hover on either button sets the latch. After that, hovering over either button
    // changes no picture until ResetHover.
    if (hoverLatch_)
        return;
    copyButton_->SetPicture(kCopyHover);
    hoverLatch_ = true;
}

void ReportPanel::ZapiszBtnMouseMove()
{
    if (hoverLatch_)
        return;
    saveButton_->SetPicture(kSaveHover);
    hoverLatch_ = true;
}

void ReportPanel::KopiujBtnMouseDown()
{
    // Pressing restores the normal picture but keeps the latch set, so the hover picture does not
    // return until ResetHover is called.
    copyButton_->SetPicture(kCopyPicture);
}

void ReportPanel::ZapiszBtnMouseDown()
{
    saveButton_->SetPicture(kSavePicture);
}

void ReportPanel::ResetHover()
{
    // If the latch is not set, no hover picture has been shown, so the pictures are left alone.
    if (!hoverLatch_)
        return;
    copyButton_->SetPicture(kCopyPicture);
    saveButton_->SetPicture(kSavePicture);
    hoverLatch_ = false;
}

void ReportPanel::mouseMoveEvent(QMouseEvent* event)
{
    // The signal is emitted before the base handler runs. Mouse tracking is on and the title lets
    // events through, so moves over the title count as moves over the page too.
    emit backgroundMouseMoved();
    QWidget::mouseMoveEvent(event);
}
