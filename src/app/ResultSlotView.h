#pragma once

#include "skin/PictureButton.h"

#include <QLabel>

#include <cstdint>
#include <functional>

class QTimer;

namespace ResultSlots {
struct SlotInfo;
}

// The four controls of one test on its group's page: state picture, caption,
// score and, under the score, the measurement.
class ResultSlotView
{
public:
    static constexpr int kHourglass = 65;
    static constexpr int kFinishedMark = 66;
    static constexpr int kRowHeight = 32;
    // How often the running hourglass moves on a frame.
    static constexpr int kFrameIntervalMs = 150;
    using FrameSource = std::function<QPixmap(int frame)>;

    ResultSlotView(const ResultSlots::SlotInfo& slot, int top, PictureButton::PictureSource pictures,
                   FrameSource hourglassFrames, QWidget* page);

    // WyczyscWyniki for this slot: hidden, hourglass, "w trakcie", "...".
    void Reset();
    // ShowResultSlot: the four controls visible; the test starts, so the
    // hourglass runs until its report.
    void Show();
    // The test's report: tick, score, detail.
    void Report(std::int32_t score, const QString& detail);
    // The test failed: the hourglass stands still, "błąd" in place of the
    // score, the reason as the detail (whole in its tooltip).
    void ReportFailure(const QString& reason);
    // The run ended without this slot's report: the hourglass stands still.
    void StopAnimation();

    QLabel* image() const { return image_; }
    QLabel* caption() const { return caption_; }
    QLabel* score() const { return score_; }
    QLabel* detail() const { return detail_; }

private:
    void SetPicture(int entry);
    void NextFrame();

    PictureButton::PictureSource pictures_;
    FrameSource frames_;
    // A timer of the GUI thread: it also fires while a CPU test's batch
    // waits for its workers, since that wait keeps processing events.
    QTimer* animation_;
    int frame_ = 0;
    QLabel* image_;
    QLabel* caption_;
    QLabel* score_;
    QLabel* detail_;
    int picture_ = -1;
};
