/*
 * Shows the program's message boxes, or, once unattended mode is set, writes each message to
 * standard error as "caption: text" and answers every question with No instead of waiting. Each
 * box built here gets its buttons added by hand and a width strut from FitCaption before exec, so
 * the title bar can hold the whole caption. The unattended flag is a single value for the whole
 * process, set through SetUnattended and read by every dialog call.
 */
#include "app/Dialogs.h"

#include "common/ProgramNames.h"

#include <QClipboard>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGuiApplication>
#include <QPushButton>
#include <QSpacerItem>

#include <cstdio>

namespace {
// Process-wide switch read by Ask, Tell and ShowAddress; it starts false, so boxes are shown until
// SetUnattended changes it.
bool g_unattended = false;

// The title bar's icon, its window buttons and their padding, as the usual
// window managers draw them.
constexpr int kTitleBarChrome = 150;

// Both strings go out as UTF-8; the flush makes the line appear at once instead of waiting in the
// stream's buffer.
void ToStandardError(const QString& caption, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", caption.toUtf8().constData(), text.toUtf8().constData());
    std::fflush(stderr);
}
} // namespace

void Dialogs::SetUnattended(bool unattended) { g_unattended = unattended; }
bool Dialogs::Unattended() { return g_unattended; }

bool Dialogs::Ask(QWidget* owner, const QString& caption, const QString& text)
{
    if (g_unattended) {
        // The log records which answer was taken: the question with " [Nie]" appended, and false
        // is returned as if No had been clicked.
        ToStandardError(caption, text + QStringLiteral(" [Nie]"));
        return false;
    }
    // NoButton builds the box without standard buttons, so only the two Polish buttons added below
    // appear.
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
    FitCaption(box);
    box.exec();
    // Any outcome other than clicking Tak, closing the box included, returns false.
    return box.clickedButton() == yes;
}

void Dialogs::Tell(QWidget* owner, const QString& caption, const QString& text, QMessageBox::Icon icon)
{
    if (g_unattended) {
        ToStandardError(caption, text);
        return;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, owner);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    FitCaption(box);
    box.exec();
}

QString Dialogs::NoBrowserText(const QString& address)
{
    return QStringLiteral("Nie udało się uruchomić przeglądarki internetowej. Otwórz ten adres samodzielnie:\n\n") +
           address;
}

void Dialogs::ShowAddress(QWidget* owner, const QString& address)
{
    const QString caption = QString::fromLatin1(ProgramNames::kProduct);
    if (g_unattended) {
        // The unattended message still carries the address, so the log keeps it.
        ToStandardError(caption, NoBrowserText(address));
        return;
    }
    QMessageBox box(QMessageBox::Information, caption, NoBrowserText(address), QMessageBox::NoButton, owner);
    // Plain text shows the address literally, and selectable text lets it be copied by hand as
    // well as by the button.
    box.setTextFormat(Qt::PlainText);
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPushButton* copy = box.addButton(QStringLiteral("Kopiuj adres"), QMessageBox::ActionRole);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    FitCaption(box);
    box.exec();
    // The clipboard is set after exec returns, once the box has closed.
    if (box.clickedButton() == copy)
        QGuiApplication::clipboard()->setText(address);
}

void Dialogs::Error(QWidget* owner, const QString& text)
{
    Tell(owner, QString::fromLatin1(ProgramNames::kProduct), text, QMessageBox::Critical);
}

int Dialogs::CaptionWidth(const QString& caption)
{
    // Title bars mostly use a bold face of the title font.
    QFont font = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    font.setBold(true);
    // Example: a caption 200 pixels wide in the bold title font gives 200 + 150 = 350.
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarChrome;
}

void Dialogs::FitCaption(QMessageBox& box)
{
    // The box sizes itself from its layout's minimum width, so a strut in its
    // grid keeps the caption whole in the title bar.
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // A box whose layout is not a grid keeps its own width.
    if (grid == nullptr)
        return;
    // The spacer goes in a new row below everything, spans all columns and has zero height, so it
    // only raises the box's minimum width.
    grid->addItem(new QSpacerItem(CaptionWidth(box.windowTitle()), 0, QSizePolicy::Fixed, QSizePolicy::Minimum),
                  grid->rowCount(), 0, 1, grid->columnCount());
}
