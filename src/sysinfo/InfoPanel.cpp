/*
 * Builds the panel's pictures and four text lines once; ShowPage then sets them for one page from
 * summary_. OdswiezInfo shows infoPage_ and moves it on modulo kPageCount, so repeated timer calls
 * cycle through the pages. A hover on a component jumps to its page and sets a latch that ignores
 * further hovers until ResetHover. SetSummary redraws the page on show, if there is one.
 */
#include "sysinfo/InfoPanel.h"

#include "skin/SkinLayout.h"

#include <QLabel>
#include <QMouseEvent>

namespace
{

constexpr int kHeaderPictures = 56;    // 56 … 60, one per page
// Page p's component uses picture 46 + 2p, and 47 + 2p when highlighted; e.g. the disk, page 4,
// uses 54 and 55.
constexpr int kComponentPictures = 46; // normal 46, 48, …; highlighted one above

struct PageText {
    const char* line1;
    const char* line2;
};

// The two descriptive lines of each page, in page order, shown in the first two labels.
constexpr PageText kTexts[InfoPanel::kPageCount] = {
    {"Urządzenie elektroniczne służące do cyfrowego przetwarzania danych,",
     "zawierające system operacyjny oraz poszczególne podzespoły."},
    {"Układ elektroniczny, który pobiera dane z pamięci operacyjnej RAM,",
     "interpretuje je, a następnie wykonuje jako rozkazy. Twój procesor to:"},
    {"Układ elektroniczny, który przechowuje aktualnie wykonywane przez procesor",
     "programy, dane oraz wyniki wykonywania programów. Twoja pamięć RAM to:"},
    {"Układ elektroniczny, który odpowiada za przetwarzanie obrazów. Posiada on",
     "swój procesor oraz pamięć RAM. Twoja karta graficzna to:"},
    {"Urządzenie służące do magazynowania danych w postaci binarnej. Składa się",
     "z elementów magazynujących oraz elektroniki. Twoje dyski to:"},
};

// Object names in the same page order as kTexts and ComponentPlace.
const char* const kComponentNames[InfoPanel::kPageCount] = {"CompInfoImg", "CpuInfoImg", "RamInfoImg", "GpuInfoImg",
                                                            "HddInfoImg"};
// The computer in the middle, the four parts at its corners.
QRect ComponentPlace(int page)
{
    const QRect places[InfoPanel::kPageCount] = {SkinLayout::InfoComputer(), SkinLayout::InfoProcessor(),
                                                 SkinLayout::InfoMemory(), SkinLayout::InfoVideoAdapter(),
                                                 SkinLayout::InfoDisk()};
    // page must lie in 0 … kPageCount - 1; the array index is not checked.
    return places[page];
}

// A picture that only shows: the pointer sees the page through it.
void MakePassive(QWidget* picture)
{
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    picture->unsetCursor();
}

} // namespace

InfoPanel::InfoPanel(PictureButton::PictureSource pictures, QWidget* parent) : QWidget(parent)
{
    setFixedSize(SkinLayout::Page().size());
    // Mouse tracking delivers move events with no button held, which mouseMoveEvent turns into
    // backgroundMouseMoved.
    setMouseTracking(true);

    header_ = new PictureButton(QStringLiteral("HeaderInfoImg"), SkinLayout::InfoHeader(), pictures, this);
    connections_ = new PictureButton(QStringLiteral("SzpilkiInfoImg"), SkinLayout::InfoConnections(), pictures, this);
    // Passive pictures and labels count as the page for the pointer.
    MakePassive(header_);
    MakePassive(connections_);

    for (int page = 0; page < kPageCount; ++page) {
        auto* picture =
            new PictureButton(QString::fromLatin1(kComponentNames[page]), ComponentPlace(page), pictures, this);
        // Each component starts on its normal picture; the hover connection passes the page index
        // to ComponentHovered.
        picture->SetPicture(kComponentPictures + 2 * page);
        connect(picture, &PictureButton::hovered, this, [this, page] { ComponentHovered(page); });
        components_[page] = picture;
    }

    // The first two lines hold the description in white 11 px; the last two hold the values in
    // bold yellow 12 px.
    const int tops[4] = {318, 338, 366, 388};
    for (int i = 0; i < 4; ++i) {
        auto* line = new QLabel(this);
        line->setObjectName(QStringLiteral("InfoLbl%1").arg(i + 1));
        line->setGeometry(0, tops[i], width(), 20);
        line->setAlignment(Qt::AlignCenter);
        // Pointer moves over a label reach the panel and count as the background.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        const bool value = i >= 2;
        line->setStyleSheet(QStringLiteral("color: %1; font-family: Verdana, 'DejaVu Sans'; font-size: %2px; %3")
                                .arg(value ? QStringLiteral("#FFFF00") : QStringLiteral("white"),
                                     value ? QStringLiteral("12") : QStringLiteral("11"),
                                     value ? QStringLiteral("font-weight: bold;") : QString()));
        lines_[i] = line;
    }
}

void InfoPanel::SetSummary(const ComputerSummary& summary)
{
    summary_ = summary;
    // Before the first page is shown there is nothing to redraw; the new values appear with the
    // first OdswiezInfo.
    if (shownPage_ >= 0)
        ShowPage(shownPage_);
}

void InfoPanel::SetConnectionsPicture(const QPixmap& picture)
{
    connections_->setPixmap(picture);
}

void InfoPanel::SetInfoPage(int page)
{
    // The double modulo maps any int into range: -1 gives 4 and 7 gives 2.
    infoPage_ = ((page % kPageCount) + kPageCount) % kPageCount;
}

void InfoPanel::OdswiezInfo()
{
    ShowPage(infoPage_);
    // Page 4 wraps back to page 0.
    infoPage_ = (infoPage_ + 1) % kPageCount;
}

void InfoPanel::ShowPage(int page)
{
    header_->SetPicture(kHeaderPictures + page);
    for (int i = 0; i < kPageCount; ++i)
        components_[i]->SetPicture(kComponentPictures + 2 * i + (i == page ? 1 : 0));

    QString value1, value2;
    switch (page) {
    case 0:
        value1 = summary_.OsName;
        break;
    case 1:
        value1 = summary_.CpuName;
        break;
    case 2:
        value1 = QStringLiteral("Pamięć operacyjna o pojemności: ") + summary_.RamInfo;
        break;
    case 3:
        value1 = summary_.GpuName;
        break;
    // The disks page is the only one with a second value line; every other page clears it with an
    // empty value2.
    default:
        value1 = summary_.DiskInfo1;
        value2 = summary_.DiskInfo2;
        break;
    }
    lines_[0]->setText(QString::fromUtf8(kTexts[page].line1));
    lines_[1]->setText(QString::fromUtf8(kTexts[page].line2));
    lines_[2]->setText(value1);
    lines_[3]->setText(value2);
    shownPage_ = page;
}

void InfoPanel::ComponentHovered(int page)
{
    // While latched, a hover on any component changes nothing.
    if (hoverLatch_)
        return;
    infoPage_ = page;
    // Shows the hovered page and moves infoPage_ past it, so when the timer resumes it goes on
    // with the next page.
    OdswiezInfo();
    emit infoTimerStopRequested();
    hoverLatch_ = true;
}

void InfoPanel::mouseMoveEvent(QMouseEvent* event)
{
    // The signal goes out before Qt's default handling.
    emit backgroundMouseMoved();
    QWidget::mouseMoveEvent(event);
}
