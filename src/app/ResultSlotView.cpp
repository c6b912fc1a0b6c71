/*
 * Builds and drives the four labels of one test's row: Reset hides them with a still hourglass and
 * "w trakcie", Show reveals them and starts the hourglass animation, and Report or ReportFailure
 * stop the animation and fill in the result. The timer is a child of the image label and each tick
 * asks the frame source for the next frame. picture_ records the still picture so Show knows
 * whether to animate.
 */
#include "app/ResultSlotView.h"

#include "app/SkinStyle.h"
#include "run/ResultSlots.h"

#include <QTimer>

ResultSlotView::ResultSlotView(const ResultSlots::SlotInfo& slot, int top, PictureButton::PictureSource pictures,
                               FrameSource hourglassFrames, QWidget* page)
    : pictures_(std::move(pictures)), frames_(std::move(hourglassFrames))
{
    // The slot's name is appended to every object name, keeping the names distinct per slot.
    const QString n = QString::fromLatin1(slot.name);
    image_ = new QLabel(page);
    image_->setObjectName(QStringLiteral("WynikImg") + n);
    image_->setGeometry(14, top + 4, 20, 20);
    image_->setScaledContents(true);

    caption_ = SkinStyle::MakeLabel(QStringLiteral("WynikInfoLbl") + n, QString::fromUtf8(slot.caption), page,
                                    SkinStyle::Body);
    caption_->setGeometry(44, top + 4, 360, 20);

    score_ = SkinStyle::MakeLabel(QStringLiteral("WynikLbl") + n, QString(), page, SkinStyle::Score);
    // The score sits at top and the detail 17 pixels lower, both right-aligned in the same
    // 156-pixel column.
    score_->setGeometry(414, top, 156, 18);
    score_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    detail_ = SkinStyle::MakeLabel(QStringLiteral("WynikLblMore") + n, QString(), page, SkinStyle::Small);
    detail_->setGeometry(414, top + 17, 156, 14);
    detail_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // A child of the image label, so it is deleted with that label.
    animation_ = new QTimer(image_);
    animation_->setInterval(kFrameIntervalMs);
    // With image_ as context, the connection ends when the label is destroyed.
    QObject::connect(animation_, &QTimer::timeout, image_, [this] { NextFrame(); });
    Reset();
}

void ResultSlotView::SetPicture(int entry)
{
    picture_ = entry;
    // Stored as a dynamic property so the entry shown can be read back from the label.
    image_->setProperty("picture", entry);
    image_->setPixmap(pictures_ ? pictures_(entry) : QPixmap());
}

void ResultSlotView::NextFrame()
{
    // The frame number keeps counting up; which picture it maps to is up to the frame source.
    ++frame_;
    image_->setPixmap(frames_ ? frames_(frame_) : QPixmap());
}

void ResultSlotView::StopAnimation()
{
    // With the timer stopped the picture is left alone, so a shown tick is not replaced by the
    // hourglass.
    if (!animation_->isActive())
        return;
    animation_->stop();
    SetPicture(kHourglass);
}

void ResultSlotView::Reset()
{
    StopAnimation();
    score_->hide();
    detail_->hide();
    detail_->setText(QStringLiteral("..."));
    detail_->setToolTip(QString());
    caption_->hide();
    image_->hide();
    SetPicture(kHourglass);
    score_->setText(QStringLiteral("w trakcie"));
}

void ResultSlotView::Show()
{
    image_->show();
    caption_->show();
    score_->show();
    detail_->show();
    // Only a still hourglass is animated: after Report the tick stays, and a running animation is
    // not restarted.
    if (picture_ == kHourglass && frames_ && !animation_->isActive()) {
        frame_ = 0;
        // The first frame appears at once instead of after the first 150 ms tick.
        image_->setPixmap(frames_(frame_));
        animation_->start();
    }
}

void ResultSlotView::Report(std::int32_t score, const QString& detail)
{
    // The timer is stopped directly; StopAnimation would set the hourglass, which the tick then
    // replaces anyway.
    animation_->stop();
    SetPicture(kFinishedMark);
    score_->setText(QString::number(score));
    detail_->setText(detail);
}

void ResultSlotView::ReportFailure(const QString& reason)
{
    animation_->stop();
    // The hourglass is set again as a still picture with the timer stopped.
    SetPicture(kHourglass);
    score_->setText(QString::fromUtf8(ResultSlots::kFailedScore));
    detail_->setText(reason);
    // The tooltip holds the whole reason, which the narrow detail label may cut short.
    detail_->setToolTip(reason);
}
