#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;

// The disk test's window: what is being measured and how far it has got.
class HddWindow : public QWidget
{
    Q_OBJECT
public:
    static QString Title() { return QStringLiteral("Hdd Test"); }

    explicit HddWindow(QWidget* parent = nullptr);

    void ShowPhase(const QString& text, int percent);
    // A message that replaces the phase line (no space, an error).
    void ShowMessage(const QString& text);

private:
    QLabel* phase_;
    QProgressBar* progress_;
};
