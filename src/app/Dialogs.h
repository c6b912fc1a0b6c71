#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Message boxes with Polish buttons. In unattended mode nothing waits for a
// person: every message goes to standard error and every question counts as No.
class Dialogs
{
public:
    static void SetUnattended(bool unattended);
    static bool Unattended();

    // Yes/No question with the question icon; true for Tak.
    static bool Ask(QWidget* owner, const QString& caption, const QString& text);
    // A message with an OK button.
    static void Tell(QWidget* owner, const QString& caption, const QString& text,
                     QMessageBox::Icon icon = QMessageBox::NoIcon);
    // No browser could be started: the address in a box whose text can be
    // selected, with a button that copies it to the clipboard.
    static void ShowAddress(QWidget* owner, const QString& address);
    // The box's text for address.
    static QString NoBrowserText(const QString& address);
    // The standard error box, with the program's title.
    static void Error(QWidget* owner, const QString& text);

    // The width a title bar needs for caption: the text in the title font
    // plus the window buttons.
    static int CaptionWidth(const QString& caption);
    // Makes box at least CaptionWidth of its caption wide, so the window
    // manager does not cut the caption short.
    static void FitCaption(QMessageBox& box);
};
