/*
 * Builds the results page: the overall score on its picture, the four group pictures with their
 * score labels, a compare link, an upload note and a further picture button. The clickable labels
 * do not handle the mouse themselves; the page installs itself as their event filter and turns a
 * matching press and release into one of its signals. Fill writes the scores, while the owner
 * shows or hides the upload note and the extra button.
 */
#include "app/ResultsPage.h"

#include "app/SkinSource.h"
#include "app/SkinStyle.h"
#include "skin/SkinLayout.h"

#include <QEvent>
#include <QMouseEvent>

namespace
{

// The name serves both as object name and as the skin's art key, so each picture is drawn from the
// art of the same name.
QLabel* MakePicture(const QString& name, const SkinSource& skin, const QRect& geometry, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(geometry);
    label->setPixmap(skin.Art(name));
    label->setScaledContents(true);
    SkinStyle::MarkPassive(label);
    return label;
}

} // namespace

ResultsPage::ResultsPage(const SkinSource& skin, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("WynikiTab"));
    SkinStyle::MarkPassive(this);

    // The overall score in large lime digits on its picture, the four groups
    // in a row below it, each with its component score underneath.
    const QRect overallRect = SkinLayout::ResultOverall();
    picture_ = MakePicture(QStringLiteral("WynikImg"), skin, overallRect, this);
    picture_->setCursor(Qt::PointingHandCursor);
    SkinStyle::MarkClickable(picture_);
    picture_->installEventFilter(this);
    overall_ = SkinStyle::MakeLabel(QStringLiteral("OgolnyWynikLbl"), QStringLiteral("00000"), this, SkinStyle::Big);
    // The digit rectangle is relative to the overall picture and is moved into page coordinates.
    overall_->setGeometry(SkinLayout::ResultOverallDigits().translated(overallRect.topLeft()));
    overall_->setAlignment(Qt::AlignCenter);
    overall_->setCursor(Qt::PointingHandCursor);
    SkinStyle::MarkClickable(overall_);
    overall_->installEventFilter(this);

    const auto scoreLabel = [this](const char* name, const char* caption, const QRect& picture, int line) {
        QLabel* label =
            SkinStyle::MakeLabel(QString::fromLatin1(name), QString::fromLatin1(caption), this, SkinStyle::Caption);
        label->setGeometry(picture.center().x() - 60, picture.bottom() + 8 + 24 * line, 120, 22);
        label->setAlignment(Qt::AlignCenter);
        return label;
    };
    MakePicture(QStringLiteral("CpuWynikiImg"), skin, SkinLayout::ResultCpu(), this);
    MakePicture(QStringLiteral("RamWynikiImg"), skin, SkinLayout::ResultRam(), this);
    MakePicture(QStringLiteral("HddWynikiImg"), skin, SkinLayout::ResultHdd(), this);
    MakePicture(QStringLiteral("GpuWynikiImg"), skin, SkinLayout::ResultGpu(), this);
    cpu_ = scoreLabel("CpuWynikLbl", "CPU:", SkinLayout::ResultCpu(), 0);
    ram_ = scoreLabel("RamWynikLbl", "RAM:", SkinLayout::ResultRam(), 0);
    hdd_ = scoreLabel("HddWynikLbl", "HDD:", SkinLayout::ResultHdd(), 0);
    gfx2d_ = scoreLabel("Gpu2dWynikLbl", "2D:", SkinLayout::ResultGpu(), 0);
    gfx3d_ = scoreLabel("Gpu3dWynikLbl", "3D:", SkinLayout::ResultGpu(), 1);

    compare_ = SkinStyle::MakeLabel(QStringLiteral("Label1"), QStringLiteral("Porównaj z innymi - kliknij!"), this,
                                    SkinStyle::Body);
    // The link spans the whole page width, centred.
    compare_->setGeometry(0, 306, SkinLayout::Page().width(), 20);
    compare_->setAlignment(Qt::AlignCenter);
    // Underlined so the text looks like a link.
    QFont underlined = compare_->font();
    underlined.setUnderline(true);
    compare_->setFont(underlined);
    compare_->setCursor(Qt::PointingHandCursor);
    SkinStyle::MarkClickable(compare_);
    compare_->installEventFilter(this);

    uploadNote_ = SkinStyle::MakeLabel(QStringLiteral("PrzypisanoWynikiLbl"), QString(), this, SkinStyle::Small);
    uploadNote_->setGeometry(0, 330, SkinLayout::Page().width(), 18);
    uploadNote_->setAlignment(Qt::AlignCenter);
    // Hidden until ShowUploadNote.
    uploadNote_->hide();

    dralmin_ = MakePicture(QStringLiteral("DralminBtn"), skin, SkinLayout::ResultDralmin(), this);
    dralmin_->setCursor(Qt::PointingHandCursor);
    SkinStyle::MarkClickable(dralmin_);
    dralmin_->installEventFilter(this);
}

bool ResultsPage::eventFilter(QObject* watched, QEvent* event)
{
    // A click is a press and a release on the same control; the release is
    // delivered to the pressed control even when the pointer has left it.
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        // Taken here, so the page behind does not start a drag with it.
        pressed_ = watched;
        // Every filtered control takes its left presses here; other buttons pass on to the
        // control.
        return true;
    }
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        auto* widget = static_cast<QWidget*>(watched);
        // A click needs the same control to have been pressed and the release to fall inside it,
        // so dragging off before releasing cancels it.
        const bool click =
            pressed_ == watched && widget->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint());
        // Cleared on every left release, so each click needs its own press.
        pressed_ = nullptr;
        // The overall picture and the digits over it both lead to the same signal.
        if (click && (watched == picture_ || watched == overall_))
            emit resultsClicked();
        else if (click && watched == compare_)
            emit compareClicked();
        else if (click && watched == dralmin_)
            emit dralminClicked();
        // The release is consumed whether or not it made a click.
        return true;
    }
    // Other events and other buttons get the default handling.
    return QWidget::eventFilter(watched, event);
}

void ResultsPage::Fill(std::int32_t cpu, std::int32_t ram, std::int32_t hdd, std::int32_t gfx2d, std::int32_t gfx3d,
                       std::int32_t overall)
{
    // The caption prefix is rebuilt into each label on every call.
    cpu_->setText(QStringLiteral("CPU: ") + QString::number(cpu));
    ram_->setText(QStringLiteral("RAM: ") + QString::number(ram));
    hdd_->setText(QStringLiteral("HDD: ") + QString::number(hdd));
    gfx2d_->setText(QStringLiteral("2D: ") + QString::number(gfx2d));
    gfx3d_->setText(QStringLiteral("3D: ") + QString::number(gfx3d));
    // The overall digits carry no prefix, replacing the "00000" placeholder.
    overall_->setText(QString::number(overall));
}

void ResultsPage::ShowUploadNote(const QString& text)
{
    uploadNote_->setText(text);
    // The note stays visible until HideUploadNote.
    uploadNote_->show();
}

void ResultsPage::HideUploadNote()
{
    uploadNote_->hide();
}

void ResultsPage::SetDralminVisible(bool visible)
{
    dralmin_->setVisible(visible);
}
