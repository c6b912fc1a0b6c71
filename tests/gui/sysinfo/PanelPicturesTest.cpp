#include "support/GuiTestApp.h"

#include "skin/Grafika.h"
#include "skin/PictureButton.h"
#include "skin/SkinArt.h"
#include "skin/SkinLayout.h"
#include "sysinfo/InfoPanel.h"
#include "sysinfo/ReportPanel.h"

#include <gtest/gtest.h>

namespace
{

// Every picture of the panel, at the size the skin drew it: a place and a
// picture that disagree would show the picture stretched.
void ExpectPicturesFit(const QWidget& panel, const std::string& when)
{
    const auto pictures = panel.findChildren<PictureButton*>();
    ASSERT_FALSE(pictures.isEmpty()) << when;
    for (const PictureButton* picture : pictures) {
        ASSERT_FALSE(picture->pixmap().isNull()) << picture->objectName().toStdString() << ", " << when;
        EXPECT_EQ(picture->pixmap().size(), picture->size()) << picture->objectName().toStdString() << ", " << when;
    }
}

} // namespace

// The panels place the skin's real pictures where the skin drew them for.
TEST(PanelPictures, TheSkinsPicturesFitTheirPlaces)
{
    ASSERT_TRUE(EnsureGuiApp());
    const Grafika grafika;
    const auto pictures = [&grafika](int entry) { return grafika.Picture(entry); };

    InfoPanel info(pictures);
    info.SetConnectionsPicture(QPixmap::fromImage(SkinArt::InfoConnections()));
    for (int page = 0; page < InfoPanel::kPageCount; ++page) {
        info.OdswiezInfo();
        ExpectPicturesFit(info, "information page " + std::to_string(page));
    }
    // The header and the traces only show: the pointer reaches the page
    // through them, between the component pictures.
    for (const char* name : {"HeaderInfoImg", "SzpilkiInfoImg"}) {
        const QRect place = info.findChild<PictureButton*>(QString::fromLatin1(name))->geometry();
        const QPoint between(place.center().x(), place.top() + 20);
        EXPECT_EQ(info.childAt(between), nullptr) << name;
    }

    ReportPanel report(pictures, {});
    ExpectPicturesFit(report, "report");
    report.KopiujBtnMouseMove();
    ExpectPicturesFit(report, "report, copy hovered");
    report.ResetHover();
    report.ZapiszBtnMouseMove();
    ExpectPicturesFit(report, "report, save hovered");
}

// Each named picture stands where the skin's art leaves room for it (the
// traces of SzpilkiInfoImg end at the parts' places); the ones to point at
// are on top there and show the hand.
TEST(PanelPictures, EachPictureAtItsPlaceOfTheSkin)
{
    ASSERT_TRUE(EnsureGuiApp());
    InfoPanel info([](int) { return QPixmap(); });
    ReportPanel report([](int) { return QPixmap(); }, {});
    const struct {
        const QWidget& panel;
        const char* name;
        QRect place;
        bool pointable;
    } pictures[] = {
        {info, "HeaderInfoImg", SkinLayout::InfoHeader(), false},
        {info, "SzpilkiInfoImg", SkinLayout::InfoConnections(), false},
        {info, "CompInfoImg", SkinLayout::InfoComputer(), true},
        {info, "CpuInfoImg", SkinLayout::InfoProcessor(), true},
        {info, "RamInfoImg", SkinLayout::InfoMemory(), true},
        {info, "GpuInfoImg", SkinLayout::InfoVideoAdapter(), true},
        {info, "HddInfoImg", SkinLayout::InfoDisk(), true},
        {report, "KopiujBtn", SkinLayout::ReportCopy(), true},
        {report, "ZapiszBtn", SkinLayout::ReportSave(), true},
    };
    for (const auto& p : pictures) {
        const auto* picture = p.panel.findChild<PictureButton*>(QString::fromLatin1(p.name));
        ASSERT_NE(picture, nullptr) << p.name;
        EXPECT_EQ(picture->geometry(), p.place) << p.name;
        if (!p.pointable)
            continue; // the pointer goes through it: see the test above
        EXPECT_EQ(p.panel.childAt(p.place.center()), picture) << p.name;
        EXPECT_EQ(picture->cursor().shape(), Qt::PointingHandCursor) << p.name;
    }
}
