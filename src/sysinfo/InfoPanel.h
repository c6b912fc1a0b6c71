#pragma once

#include "skin/PictureButton.h"
#include "sysinfo/ComputerSummary.h"

#include <QWidget>

#include <array>

class QLabel;

// The home page's information panel: five pages (computer, processor, memory,
// video adapter, disks), each with the component pictures, two lines about the
// component and the computer's own values. Fills the page (SkinLayout::Page);
// the main window creates it on InfoTab and drives it from its InfoTimer.
class InfoPanel : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kPageCount = 5;

    InfoPanel(PictureButton::PictureSource pictures, QWidget* parent = nullptr);

    void SetSummary(const ComputerSummary& summary);
    // The picture of the connections behind the components (not an entry of the collection).
    void SetConnectionsPicture(const QPixmap& picture);
    // Shows page InfoPage and moves InfoPage on to the next one.
    void OdswiezInfo();
    int InfoPage() const { return infoPage_; }
    void SetInfoPage(int page);
    // The page last shown, -1 before the first.
    int ShownPage() const { return shownPage_; }

    // Pointer over a component picture: that component's page at once, the
    // timer stopped, and nothing more until the background clears the latch.
    void CompInfoImgMouseMove() { ComponentHovered(0); }
    void CpuInfoImgMouseMove() { ComponentHovered(1); }
    void RamInfoImgMouseMove() { ComponentHovered(2); }
    void GpuInfoImgMouseMove() { ComponentHovered(3); }
    void HddInfoImgMouseMove() { ComponentHovered(4); }
    // The background's part: clears the info-picture latch. The main window
    // restarts its InfoTimer itself.
    void ResetHover() { hoverLatch_ = false; }
    bool HoverLatched() const { return hoverLatch_; }

signals:
    // A component picture took over the panel: stop InfoTimer.
    void infoTimerStopRequested();
    // The pointer moved over the page or its passive pictures and labels.
    void backgroundMouseMoved();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void ComponentHovered(int page);
    void ShowPage(int page);

    ComputerSummary summary_;
    PictureButton* header_;
    PictureButton* connections_;
    std::array<PictureButton*, kPageCount> components_{};
    std::array<QLabel*, 4> lines_{};
    int infoPage_ = 0;
    int shownPage_ = -1;
    bool hoverLatch_ = false;
};
