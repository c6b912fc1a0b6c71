#include "support/GuiTestApp.h"

#include "skin/Grafika.h"
#include "skin/PictureButton.h"
#include "skin/SkinArt.h"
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
