/*
 * Drives a ReportPanel built from sample rows and per-entry coloured pictures, and checks the
 * table it fills, what it copies and saves, its save dialog, its fading confirmation note and the
 * hover pictures of its two buttons. Each test builds a fresh Fixture, whose row builder counts
 * its calls so that rebuilds can be seen, and skips when EnsureGuiApp reports no display. Copied
 * text separates cells with a tab and ends each row with CRLF. Saved text puts caption, colon,
 * space and value on each CRLF line. Modal dialogs are answered by timers queued before the
 * blocking call, because that call returns only after they close.
 */
#include "PlainPicture.h"
#include "support/GuiTestApp.h"
#include "support/ScopedEnvironment.h"

#include "common/PolishQtTranslations.h"
#include "sysinfo/FadingNote.h"
#include "sysinfo/ReportExport.h"
#include "sysinfo/ReportPanel.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGraphicsOpacityEffect>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

#include <gtest/gtest.h>

namespace
{

// Six caption/value pairs in table order. Two values end in a space, so the copy and save checks
// can show that values pass through untrimmed.
ReportRows SampleRows()
{
    return {
        {QStringLiteral("Wersja programu"), QStringLiteral("1.2.0.0")},
        {QStringLiteral("Zainstalowany dysk (2)"), QStringLiteral("ST2000DM008-2FR102")},
        {QStringLiteral("Całkowita pamięć"), QStringLiteral("32000 MB ")},
        {QStringLiteral("Dostępna pamięć"), QStringLiteral("24000 MB ")},
        {QStringLiteral("Całkowita pamięć pliku stron"), QStringLiteral("8192 MB")},
        {QStringLiteral("Pojemność dysku /"), QStringLiteral("953869 MB")},
    };
}

// Owns the panel under test and counts how often it asks for rows. The members are initialised in
// declaration order, so builds is set before the panel exists.
struct Fixture {
    // Bumped on each call to the row builder. RebuiltOnlyWhenComingFromAnotherTab reads it to tell
    // a rebuild from a kept table.
    int builds = 0;
    // PlainPicture fills each entry with hue (entry * 37) % 360. Entry 68 gets hue 356 and entry
    // 69 gets hue 33, so the entry a button shows can be told apart.
    ReportPanel panel{PlainPicture, [this] {
                          ++builds;
                          return SampleRows();
                      }};
    // Controls are found by object name, so renaming a widget in the panel makes these lookups
    // return null.
    QTableWidget* table() { return panel.findChild<QTableWidget*>(QStringLiteral("SystemInfoTabelka")); }
    PictureButton* button(const char* name) { return panel.findChild<PictureButton*>(QString::fromLatin1(name)); }
};

// Returns a marker instead of an empty array when the file can't be opened, so a missing file
// never equals an empty expected text.
QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

TEST(ReportPanel, ControlsAndGrid)
{
    // EnsureGuiApp is false when there is no display, and every test here begins this way.
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    EXPECT_EQ(f.panel.size(), QSize(585, 430));
    auto* label = f.panel.findChild<QLabel*>(QStringLiteral("MojKomputerLbl"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Szczegółowe informacje na temat tego komputera przedstawia tabela:"));
    ASSERT_NE(f.table(), nullptr);
    ASSERT_NE(f.button("KopiujBtn"), nullptr);
    ASSERT_NE(f.button("ZapiszBtn"), nullptr);
    EXPECT_EQ(f.button("KopiujBtn")->toolTip(), QStringLiteral("Kopiuje zaznaczony fragment raportu do schowka"));
    EXPECT_EQ(f.button("ZapiszBtn")->toolTip(), QStringLiteral("Zapisuje raport w postaci pliku tekstowego"));
    // The table is empty until ZbadajSystem fills it.
    EXPECT_EQ(f.table()->rowCount(), 0);

    f.panel.ZbadajSystem();
    ASSERT_EQ(f.table()->rowCount(), 6);
    EXPECT_EQ(f.table()->item(1, 0)->text(), QStringLiteral("Zainstalowany dysk (2)"));
    EXPECT_EQ(f.table()->item(1, 1)->text(), QStringLiteral("ST2000DM008-2FR102"));
    // Cells are read-only, so a report can't be changed in place before it is copied or saved.
    EXPECT_FALSE(f.table()->item(0, 0)->flags() & Qt::ItemIsEditable);
    // Alternate rows take the second colour.
    EXPECT_NE(f.table()->item(0, 0)->background().color(), f.table()->item(1, 0)->background().color());
    // Rows 0 and 2 share a colour and row 1 differs, so the colour alternates with row parity in
    // both columns.
    EXPECT_EQ(f.table()->item(0, 1)->background().color(), f.table()->item(2, 1)->background().color());

    // Rows only: no header line above them, no row-number column beside them.
    EXPECT_TRUE(f.table()->horizontalHeader()->isHidden());
    EXPECT_TRUE(f.table()->verticalHeader()->isHidden());

    // A fresh report replaces the old one rather than adding to it.
    f.panel.ZbadajSystem();
    EXPECT_EQ(f.table()->rowCount(), 6);
}

TEST(ReportPanel, RebuiltOnlyWhenComingFromAnotherTab)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    // OpenReport(false) builds the rows and returns true, making builds 1. OpenReport(true) keeps
    // the table and returns false, so builds stays 1. A later false call rebuilds.
    EXPECT_TRUE(f.panel.OpenReport(false));
    EXPECT_FALSE(f.panel.OpenReport(true));
    EXPECT_EQ(f.builds, 1);
    EXPECT_EQ(f.table()->rowCount(), 6);
    EXPECT_TRUE(f.panel.OpenReport(false));
    EXPECT_EQ(f.builds, 2);
}

TEST(ReportPanel, CopiesTheSelectedCells)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    f.panel.ZbadajSystem();
    QTableWidget* table = f.table();

    // Covers rows 2 to 3 in both columns. Each selected row becomes its cells joined by a tab and
    // closed with CRLF, and the trailing spaces of the values are kept.
    table->setRangeSelected(QTableWidgetSelectionRange(2, 0, 3, 1), true);
    EXPECT_EQ(f.panel.SelectionText(), QStringLiteral("Całkowita pamięć\t32000 MB \r\nDostępna pamięć\t24000 MB \r\n"));
    f.panel.KopiujBtnClick();
    // KopiujBtnClick puts exactly the SelectionText result on the clipboard.
    EXPECT_EQ(QApplication::clipboard()->text(), f.panel.SelectionText());

    table->clearSelection();
    table->setRangeSelected(QTableWidgetSelectionRange(0, 1, 1, 1), true);
    // With one column over rows 0 and 1, each line holds one cell and no tab.
    EXPECT_EQ(f.panel.SelectionText(), QStringLiteral("1.2.0.0\r\nST2000DM008-2FR102\r\n"));

    // Nothing selected: the current cell alone.
    table->setCurrentCell(5, 0, QItemSelectionModel::NoUpdate);
    // NoUpdate moves the current cell to row 5 without selecting it. Clearing the selection
    // afterwards leaves row 5, column 0 current with nothing selected.
    table->clearSelection();
    EXPECT_EQ(f.panel.SelectionText(), QStringLiteral("Pojemność dysku /\r\n"));
}

TEST(ReportPanel, SavesCaptionValueLines)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    f.panel.ZbadajSystem();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("raport.txt"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // The 4000 bytes of 'x' are more than the report takes, so any leftover tail after the new
        // end would show in the comparison below.
        old.write(QByteArray(4000, 'x'));
    }
    // SaveTo returns true on success and writes UTF-8, one caption, colon, space, value and CRLF
    // line per row, in table order.
    ASSERT_TRUE(f.panel.SaveTo(path));
    const QByteArray expected = QStringLiteral("Wersja programu: 1.2.0.0\r\n"
                                               "Zainstalowany dysk (2): ST2000DM008-2FR102\r\n"
                                               "Całkowita pamięć: 32000 MB \r\n"
                                               "Dostępna pamięć: 24000 MB \r\n"
                                               "Całkowita pamięć pliku stron: 8192 MB\r\n"
                                               "Pojemność dysku /: 953869 MB\r\n")
                                    .toUtf8();
    // The old, longer file is replaced whole.
    EXPECT_EQ(ReadAll(path), expected);
    // The walk leaves the last row current.
    EXPECT_EQ(f.table()->currentRow(), 5);
}

TEST(ReportPanel, CommandLineReportWritesWhatTheSaveButtonDoes)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    f.panel.ZbadajSystem();
    QTemporaryDir dir;
    const QString saved = dir.filePath(QStringLiteral("raport.txt"));
    // These are the bytes the panel's save path writes, kept to compare the command-line output
    // against.
    ASSERT_TRUE(f.panel.SaveTo(saved));

    // --report - writes to standard output: caught in a file for the comparison.
    QTemporaryFile capture;
    ASSERT_TRUE(capture.open());
    // Flushes stdio before descriptor 1 is swapped, so text already buffered goes to the real
    // output and not into the capture.
    std::fflush(stdout);
    // A duplicate of the real standard output, so dup2 can put it back afterwards.
    const int kept = ::dup(1);
    ::dup2(capture.handle(), 1);
    // ReportExport::Write treats "-" as standard output. It gets the same SampleRows the panel
    // showed.
    const bool written = ReportExport::Write(QStringLiteral("-"), SampleRows());
    // Flushed again before restoring, so bytes still held by stdio land in the capture file rather
    // than the terminal.
    std::fflush(stdout);
    ::dup2(kept, 1);
    ::close(kept);
    ASSERT_TRUE(written);
    // The writes through the duplicated descriptor moved the shared offset to the end, so the file
    // is rewound before reading.
    capture.seek(0);
    const QByteArray printed = capture.readAll();
    EXPECT_EQ(printed, ReadAll(saved));
    EXPECT_TRUE(printed.startsWith("Wersja programu: 1.2.0.0\r\nZainstalowany dysk (2): ST2000DM008-2FR102\r\n"));

    // --report FILE: the same bytes.
    const QString file = dir.filePath(QStringLiteral("z-wiersza.txt"));
    // Given a path instead of "-", Write puts the same bytes into that file.
    ASSERT_TRUE(ReportExport::Write(file, SampleRows()));
    EXPECT_EQ(ReadAll(file), printed);
}

TEST(ReportPanel, FailedSaveKeepsTheOldFile)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    f.panel.ZbadajSystem();
    QTemporaryDir dir;
    QString error;
    // When the parent folder doesn't exist, SaveTo returns false and fills the error text.
    EXPECT_FALSE(f.panel.SaveTo(dir.filePath(QStringLiteral("missing/raport.txt")), &error));
    EXPECT_FALSE(error.isEmpty());

    // A folder where no file can be created, not even by root: the existing file stays as it was.
    const QByteArray version = ReadAll(QStringLiteral("/proc/version"));
    // The content was read beforehand, so the comparison after the failed save shows nothing was
    // written over it.
    EXPECT_FALSE(f.panel.SaveTo(QStringLiteral("/proc/version"), &error));
    EXPECT_EQ(ReadAll(QStringLiteral("/proc/version")), version);

    // A read-only folder (only enforced for ordinary users).
    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    const QString path = locked + QStringLiteral("/raport.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("stary raport\r\n");
    }
    // Read and execute for the owner only: the existing file can still be opened, but no new file
    // can be created in the folder.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
    // The probe tells whether the permission is enforced. For root it isn't, and the check is
    // skipped instead of failing.
    if (!QFile(locked + QStringLiteral("/probe")).open(QIODevice::WriteOnly)) {
        EXPECT_FALSE(f.panel.SaveTo(path, &error));
        EXPECT_EQ(ReadAll(path), QByteArray("stary raport\r\n"));
    }
    // Write permission is given back so QTemporaryDir can delete the folder and its file.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST(ReportPanel, SaveErrorsQtLeavesToTheSystemReadInPolish)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    f.panel.ZbadajSystem();
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("plik"));
    {
        QFile plain(file);
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // Each case pairs a path with the exact reason SaveTo must put in the error text.
    const struct {
        QString path;
        QString reason;
    } cases[] = {
        {file + QStringLiteral("/raport.txt"), QStringLiteral("To nie jest katalog")},
        {dir.filePath(QString(300, u'r') + QStringLiteral(".txt")), QStringLiteral("Zbyt długa nazwa pliku")},
    };
    // The first path treats a plain file as a folder. The second has a 304-character name, above
    // the usual 255-byte limit of Linux file systems. Each must report its own reason.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(f.panel.SaveTo(c.path, &error)) << c.path.toStdString();
        EXPECT_EQ(error, c.reason) << c.path.toStdString();
    }
}

TEST(ReportPanel, SaveDialogSettings)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    // The dialog is only inspected here and is never executed.
    QFileDialog* dialog = f.panel.SaveDialog();
    EXPECT_EQ(dialog->objectName(), QStringLiteral("SaveDialog"));
    EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
    EXPECT_EQ(dialog->nameFilters(),
              QStringList({QStringLiteral("Plik tekstowy (*.txt)"), QStringLiteral("Pozostałe pliki (*)")}));
    EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("txt"));
    // The suggested name "raport" takes the default extension.
    ASSERT_FALSE(dialog->selectedFiles().isEmpty());
    EXPECT_TRUE(dialog->selectedFiles().constFirst().endsWith(QStringLiteral("/raport.txt")))
        << dialog->selectedFiles().constFirst().toStdString();
}

TEST(ReportPanel, SaveDialogIsPolishAndOpensInTheDocumentsFolder)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    // Qt's own dialog texts are in Polish only after Install succeeds, and the button and label
    // checks below depend on that.
    ASSERT_TRUE(PolishQtTranslations::Install());
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ScopedEnvironment environment;
    // HOME and XDG_CONFIG_HOME point into a scratch folder, so no folder setting of the real
    // account can decide where the documents folder is.
    environment.Set("HOME", QFile::encodeName(home.path()));
    environment.Set("XDG_CONFIG_HOME", QFile::encodeName(home.path() + QStringLiteral("/.config")));
    // Without a documents folder the dialog opens in the home folder.
    {
        // This fixture lives in a block, so it is gone before Documents is created and the second
        // panel is built.
        Fixture f;
        EXPECT_EQ(f.panel.SaveDialog()->directory().absolutePath(), QDir(home.path()).absolutePath());
    }
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documents")));
    Fixture f;
    QFileDialog* dialog = f.panel.SaveDialog();
    EXPECT_EQ(dialog->directory().absolutePath(), QDir(home.path()).absoluteFilePath(QStringLiteral("Documents")));

    // The dialog's own child widgets are looked up. If they are missing, the lookups return null
    // and the test stops there.
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    ASSERT_NE(buttons, nullptr);
    ASSERT_NE(buttons->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ(buttons->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Anuluj"));
    auto* look = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"));
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(look->text(), QStringLiteral("Szukaj w:"));
    auto* name = dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text(), QStringLiteral("Nazwa &pliku:"));
}

// Accepts the save dialog with path as soon as it is shown.
void SaveThroughTheDialog(Fixture& f, const QString& path)
{
    // A zero timer fires only once control reaches an event loop. That happens after
    // ZapiszBtnClick has started, so the file is selected and accepted from inside that call. With
    // the dialog as context, the call is dropped if the dialog is deleted first.
    QFileDialog* dialog = f.panel.SaveDialog();
    QTimer::singleShot(0, dialog, [dialog, path] {
        dialog->selectFile(path);
        static_cast<QDialog*>(dialog)->accept();
    });
    f.panel.ZapiszBtnClick();
}

// What happens to a confirmation note, in order: the fade starting (and
// whether the note was still shown then) and the note hiding.
class NoteWatch : public QObject
{
public:
    // All wiring happens in the constructor, so the watch must exist before the note is shown if
    // it is to catch the first fade. steps keeps arrival order.
    explicit NoteWatch(QLabel* note) : note_(note)
    {
        note->installEventFilter(this);
        // The fade is looked up as a child of the note. Without one, Fade() is null and no fade
        // step is ever recorded.
        fade_ = note->findChild<QPropertyAnimation*>();
        if (fade_)
            QObject::connect(fade_, &QAbstractAnimation::stateChanged, this, [this](QAbstractAnimation::State now) {
                // Only the switch into Running counts. The note's visibility at that moment tells
                // a fade of a shown note from one started after it was hidden.
                if (now == QAbstractAnimation::Running)
                    steps << (note_->isVisible() ? QStringLiteral("fade from shown")
                                                 : QStringLiteral("fade from hidden"));
            });
    }
    QPropertyAnimation* Fade() const { return fade_; }
    // How opaque the note is drawn; -1 without an opacity effect.
    double Opacity() const
    {
        const auto* effect = qobject_cast<QGraphicsOpacityEffect*>(note_->graphicsEffect());
        return effect ? effect->opacity() : -1.0;
    }
    std::string Steps() const { return steps.join(QStringLiteral(", ")).toStdString(); }
    // Waits on events, not on the clock: the timeout only ends a test that hangs.
    bool WaitUntilHidden()
    {
        // qWaitFor processes events between checks, so the note's timer and animation keep running
        // while it waits.
        return QTest::qWaitFor([this] { return !note_->isVisible(); }, 60000);
    }

    // Public so a test can clear it between two notes.
    QStringList steps;

private:
    // Returning false lets the note still receive every event; Hide is only observed here.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == note_ && event->type() == QEvent::Hide)
            steps << QStringLiteral("hidden");
        return false;
    }

    QLabel* note_;
    QPropertyAnimation* fade_ = nullptr;
};

TEST(ReportPanel, CopyAndSaveConfirmBrieflyThenTheNoteFades)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    // The panel is shown because a child can only become visible inside a visible parent.
    f.panel.show();
    f.panel.ZbadajSystem();
    auto* note = f.panel.findChild<QLabel*>(QStringLiteral("PotwierdzenieLbl"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisible());
    NoteWatch watch(note);
    ASSERT_NE(watch.Fade(), nullptr);
    // The fade duration and the hold interval come from FadingNote's constants, so these checks
    // follow any change to them.
    EXPECT_EQ(watch.Fade()->duration(), FadingNote::kFadeMs);

    f.table()->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 1), true);
    f.panel.KopiujBtnClick();
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Skopiowano do schowka"));
    // The note lies wholly inside the panel's rectangle.
    EXPECT_TRUE(f.panel.rect().contains(note->geometry()));
    // Held first: the fade waits for the hold's single timer.
    auto* hold = note->findChild<QTimer*>();
    ASSERT_NE(hold, nullptr);
    EXPECT_TRUE(hold->isActive());
    EXPECT_TRUE(hold->isSingleShot());
    EXPECT_EQ(hold->interval(), FadingNote::kHoldMs);
    EXPECT_EQ(watch.Fade()->state(), QAbstractAnimation::Stopped);
    // Opacity is still 1.0 while the note is held, because the fade hasn't touched it yet.
    EXPECT_EQ(watch.Opacity(), 1.0);
    ASSERT_TRUE(watch.WaitUntilHidden());
    EXPECT_EQ(watch.Steps(), "fade from shown, hidden");

    // Cleared so the second note's steps are checked on their own.
    watch.steps.clear();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("moj-raport.txt"));
    // Saving through the dialog writes the file and changes the note's text to name the saved
    // file.
    SaveThroughTheDialog(f, path);
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_TRUE(note->isVisible());
    EXPECT_EQ(note->text(), QStringLiteral("Zapisano: moj-raport.txt"));
    EXPECT_TRUE(hold->isActive());
    // Fully drawn again, though the last note faded out.
    EXPECT_EQ(watch.Opacity(), 1.0);
    // Shown until the fade has run its course, then gone.
    ASSERT_TRUE(watch.WaitUntilHidden());
    EXPECT_EQ(watch.Steps(), "fade from shown, hidden");
}

TEST(ReportPanel, FailedSaveSaysSoInPolishAndConfirmsNothing)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    ASSERT_TRUE(PolishQtTranslations::Install());
    Fixture f;
    f.panel.show();
    f.panel.ZbadajSystem();
    // No file can be created in /sys, not even by root.
    const QString path = QStringLiteral("/sys/raport.txt");
    // The error box comes after the save dialog has closed, however long that
    // takes on a busy machine: look until it is there.
    QString text;
    // The poll runs on a timer, so it keeps firing inside the modal loops of both the save dialog
    // and the message box.
    QTimer look;
    look.setInterval(50);
    QObject::connect(&look, &QTimer::timeout, [&text, &look] {
        // Only a QMessageBox counts. While the save dialog is still the active modal widget the
        // cast gives null and polling goes on.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            text = box->text();
            look.stop();
            box->accept();
        }
    });
    look.start();
    SaveThroughTheDialog(f, path);
    // This is Qt's translated text for the system's permission error, which the panel's message
    // embeds.
    const QString reason = QCoreApplication::translate("QIODevice", "Permission denied");
    // If the translation were missing, the English text would sit on both sides and the comparison
    // would match without showing Polish.
    ASSERT_NE(reason, QStringLiteral("Permission denied"));
    // Expects the cannot-create line naming the path, a newline, then the reason followed by a
    // full stop.
    EXPECT_EQ(text, QStringLiteral("Nie można utworzyć pliku \"%1\".\n%2.").arg(path, reason)) << text.toStdString();
    // A failed save leaves the confirmation note hidden.
    EXPECT_FALSE(f.panel.findChild<QLabel*>(QStringLiteral("PotwierdzenieLbl"))->isVisible());
}

TEST(ReportPanel, HoverPicturesAndTheirLatch)
{
    if (!EnsureGuiApp())
        GTEST_SKIP() << "no X display";
    Fixture f;
    PictureButton* copy = f.button("KopiujBtn");
    PictureButton* save = f.button("ZapiszBtn");
    // Entries 68 and 69 are the resting pictures of the copy and save buttons, and 70 and 71 their
    // hover pictures.
    EXPECT_EQ(copy->Picture(), 68);
    EXPECT_EQ(save->Picture(), 69);

    // The pointer over the copy button, through a real mouse event.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), copy->mapToGlobal(QPointF(5, 5)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    // A real move event goes through sendEvent, so the button's own mouse handling runs, not a
    // panel method.
    QApplication::sendEvent(copy, &move);
    EXPECT_EQ(copy->Picture(), 70);
    EXPECT_TRUE(f.panel.HoverLatched());
    // Latched: the save button does not light up until the background has been crossed.
    f.panel.ZapiszBtnMouseMove();
    EXPECT_EQ(save->Picture(), 69);
    // A press on the copy button puts back its resting picture.
    f.panel.KopiujBtnMouseDown();
    EXPECT_EQ(copy->Picture(), 68);

    // Counts backgroundMouseMoved emissions.
    QSignalSpy background(&f.panel, &ReportPanel::backgroundMouseMoved);
    QMouseEvent overPage(QEvent::MouseMove, QPointF(5, 200), f.panel.mapToGlobal(QPointF(5, 200)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
    // At (5, 200) the pointer is over the panel itself rather than a button, so one emission is
    // expected.
    QApplication::sendEvent(&f.panel, &overPage);
    EXPECT_EQ(background.count(), 1);
    // ResetHover is called by the test itself. It lifts the latch and restores the resting
    // pictures.
    f.panel.ResetHover();
    EXPECT_FALSE(f.panel.HoverLatched());
    EXPECT_EQ(copy->Picture(), 68);
    f.panel.ZapiszBtnMouseMove();
    // Once unlatched, the same call lights the save button.
    EXPECT_EQ(save->Picture(), 71);
    f.panel.ResetHover();
    EXPECT_EQ(save->Picture(), 69);
}
