#pragma once

#include "app/ResultSlotView.h"
#include "skin/PictureButton.h"

#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <map>
#include <memory>

// A page of test results: the slots of one group, top to bottom in slot
// order, with the group's progress bar or information line.
class TestPage : public QWidget
{
    Q_OBJECT

public:
    // group: 1 CPU, 2 RAM, 3 disk, 4 2D, 5 3D.
    TestPage(const QString& name, int group, PictureButton::PictureSource pictures,
             ResultSlotView::FrameSource hourglassFrames, QWidget* parent);
    // The run is over: no hourglass of this page moves any more.
    void StopAnimations();

    ResultSlotView* Slot(int number) const;
    const std::map<int, std::unique_ptr<ResultSlotView>>& Slots() const { return slots_; }
    QProgressBar* Progress() const { return progress_; }
    QLabel* Info() const { return info_; }

private:
    std::map<int, std::unique_ptr<ResultSlotView>> slots_;
    QProgressBar* progress_ = nullptr;
    QLabel* info_ = nullptr;
};
