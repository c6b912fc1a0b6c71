/*
 * The window shows a wrapping phase line above a per-cent progress bar, and both are changed only
 * through ShowPhase and ShowMessage.
 */
#include "hdd/HddWindow.h"

#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

HddWindow::HddWindow(QWidget* parent) : QWidget(parent)
{
    // The title doubles as the name the main program knows the window by.
    setObjectName(Title());
    setWindowTitle(Title());
    phase_ = new QLabel(this);
    phase_->setObjectName(QStringLiteral("PhaseLbl"));
    phase_->setWordWrap(true);
    progress_ = new QProgressBar(this);
    progress_->setObjectName(QStringLiteral("HddProgress"));
    // The 0 to 100 range matches the per-cent values that ShowPhase is given.
    progress_->setRange(0, 100);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(phase_);
    layout->addWidget(progress_);
    resize(420, 110);
}

void HddWindow::ShowPhase(const QString& text, int percent)
{
    phase_->setText(text);
    progress_->setValue(percent);
}

void HddWindow::ShowMessage(const QString& text)
{
    // The bar keeps its last value, and only the text changes.
    phase_->setText(text);
}
