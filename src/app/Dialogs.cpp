#include "app/Dialogs.h"

#include "common/ProgramNames.h"

#include <QPushButton>

#include <cstdio>

namespace {
bool g_unattended = false;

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
        ToStandardError(caption, text + QStringLiteral(" [Nie]"));
        return false;
    }
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
    QPushButton* yes = box.addButton(QStringLiteral("Tak"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("Nie"), QMessageBox::NoRole);
    box.exec();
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
    box.exec();
}

void Dialogs::Error(QWidget* owner, const QString& text)
{
    Tell(owner, QString::fromLatin1(ProgramNames::Product), text, QMessageBox::Critical);
}
