/*
 * Builds a UserPrompt whose Inform and Ask callbacks show modal message boxes over the owner
 * window.
 */
#include "online/MessageBoxPrompt.h"

#include "common/ProgramNames.h"

#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

UserPrompt MessageBoxPrompt::Make(QWidget* owner)
{
    // The callbacks may outlive the window; the QPointer turns into null, so the boxes then open
    // without a parent instead of using a deleted one.
    QPointer<QWidget> guarded(owner);
    UserPrompt prompt;
    prompt.Inform = [guarded](const QString& text) {
        QMessageBox box(QMessageBox::NoIcon, QString::fromUtf8(ProgramNames::Product), text, QMessageBox::NoButton,
                        guarded.data());
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
    };
    prompt.Ask = [guarded](const QString& text) {
        QMessageBox box(QMessageBox::Question, QStringLiteral("Potwierdzenie"), text, QMessageBox::NoButton,
                        guarded.data());
        QPushButton* yes = box.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
        box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
        box.exec();
        // Every outcome other than clicking Tak counts as no.
        return box.clickedButton() == yes;
    };
    return prompt;
}
