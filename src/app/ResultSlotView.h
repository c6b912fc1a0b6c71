#pragma once

#include "app/PictureButton.h"

#include <QLabel>

#include <cstdint>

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

    ResultSlotView(const ResultSlots::SlotInfo& slot, int top, PictureButton::PictureSource pictures,
                   QWidget* page);

    // WyczyscWyniki for this slot: hidden, hourglass, "w trakcie", "...".
    void Reset();
    // ShowResultSlot: the four controls visible.
    void Show();
    // The test's report: tick, score, detail.
    void Report(std::int32_t score, const QString& detail);

    QLabel* image() const { return image_; }
    QLabel* caption() const { return caption_; }
    QLabel* score() const { return score_; }
    QLabel* detail() const { return detail_; }
    int PictureEntry() const { return picture_; }

private:
    void SetPicture(int entry);

    PictureButton::PictureSource pictures_;
    QLabel* image_;
    QLabel* caption_;
    QLabel* score_;
    QLabel* detail_;
    int picture_ = -1;
};
