/*
 * Builds the results page of one test group. It walks ResultSlots::All and stacks a ResultSlotView
 * for each slot of the group downward, adding a disk info line above them for group 3 and a
 * progress bar for groups 1 and 2. The views are owned in a map keyed by slot number, which Slot
 * looks up and StopAnimations walks.
 */
#include "app/TestPage.h"

#include "app/SkinStyle.h"
#include "run/ResultSlots.h"

namespace {

QProgressBar* MakeProgress(const QString& name, int maximum, int top, QWidget* parent)
{
    auto* bar = new QProgressBar(parent);
    bar->setObjectName(name);
    bar->setRange(0, maximum);
    bar->setValue(0);
    bar->setTextVisible(false);
    bar->setGeometry(14, top, 556, 12);
    bar->setStyleSheet(QStringLiteral("QProgressBar { background: #0a5698; border: 1px solid #073362; border-radius: 5px; }"
                                      "QProgressBar::chunk { background: qlineargradient(x1:0, y1:0, x2:0, y2:1,"
                                      " stop:0 #c8ff5a, stop:1 #6cc812); border-radius: 4px; }"));
    // Bars start hidden; TMainFrm::ShowProgress makes them visible.
    bar->hide();
    return bar;
}

} // namespace

TestPage::TestPage(const QString& name, int group, PictureButton::PictureSource pictures,
                   ResultSlotView::FrameSource hourglassFrames, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    SkinStyle::MarkPassive(this);
    // top is the running y position. With the group 3 label, the first slot starts at 12 + 32 =
    // 44, and each slot then adds kRowHeight.
    int top = 12;
    if (group == 3) {
        // The disk page names the tested disk above its slots.
        info_ = SkinStyle::MakeLabel(QStringLiteral("HddInfoLbl"), QString(), this, SkinStyle::Body);
        info_->setGeometry(14, top, 556, 20);
        top += 32;
    }
    for (const ResultSlots::SlotInfo& slot : ResultSlots::All()) {
        if (slot.group != group)
            continue;
        slots_.emplace(slot.number, std::make_unique<ResultSlotView>(slot, top, pictures, hourglassFrames, this));
        top += ResultSlotView::kRowHeight;
    }
    if (group == 1)
        progress_ = MakeProgress(QStringLiteral("CpuProgress"), 80, 404, this);
    else if (group == 2)
        progress_ = MakeProgress(QStringLiteral("RamProgress"), 100, top + 12, this);
}

ResultSlotView* TestPage::Slot(int number) const
{
    const auto it = slots_.find(number);
    // Returns null for a slot number that is not on this page.
    return it == slots_.end() ? nullptr : it->second.get();
}

void TestPage::StopAnimations()
{
    for (const auto& [number, slot] : slots_)
        slot->StopAnimation();
}
