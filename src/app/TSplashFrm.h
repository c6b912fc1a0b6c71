#pragma once

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

class SkinSource;

// The start-up window: logo, a lime bar of nine steps and a line of text.
class TSplashFrm : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSteps = 9;

    explicit TSplashFrm(const SkinSource& skin);
    // Moves the bar and repaints at once: start-up blocks the event loop.
    void SetPosition(int position);
    int Position() const;
    // Names the step start-up waits on (empty: none), repainted at once.
    void SetStep(const QString& text);

private:
    QProgressBar* bar_;
    QLabel* step_;
};
