#include "sysinfo/InfoPanel.h"

#include <QLabel>
#include <QMouseEvent>

namespace
{

constexpr int kHeaderPictures = 56;    // 56 … 60, one per page
constexpr int kComponentPictures = 46; // normal 46, 48, …; highlighted one above

struct PageText {
    const char* line1;
    const char* line2;
};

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

const char* const kComponentNames[InfoPanel::kPageCount] = {"CompInfoImg", "CpuInfoImg", "RamInfoImg", "GpuInfoImg",
                                                            "HddInfoImg"};
// The computer in the middle, the four parts at its corners.
const QRect kComponentPlaces[InfoPanel::kPageCount] = {QRect(232, 122, 120, 120), QRect(60, 64, 110, 90),
                                                       QRect(415, 64, 110, 90), QRect(60, 210, 110, 90),
                                                       QRect(415, 210, 110, 90)};

} // namespace

InfoPanel::InfoPanel(PictureLabel::PictureSource pictures, QWidget* parent) : QWidget(parent)
{
    setFixedSize(585, 430);
    setMouseTracking(true);

    header_ = new PictureLabel(QStringLiteral("HeaderInfoImg"), QRect(0, 0, 585, 56), pictures, this);
    connections_ = new PictureLabel(QStringLiteral("SzpilkiInfoImg"), QRect(60, 64, 465, 236), pictures, this);
    // Passive pictures and labels count as the page for the pointer.
    header_->setAttribute(Qt::WA_TransparentForMouseEvents);
    connections_->setAttribute(Qt::WA_TransparentForMouseEvents);

    for (int page = 0; page < kPageCount; ++page) {
        auto* picture =
            new PictureLabel(QString::fromLatin1(kComponentNames[page]), kComponentPlaces[page], pictures, this);
        picture->setCursor(Qt::PointingHandCursor);
        picture->SetPicture(kComponentPictures + 2 * page);
        connect(picture, &PictureLabel::hovered, this, [this, page] { ComponentHovered(page); });
        components_[page] = picture;
    }

    const int tops[4] = {318, 338, 366, 388};
    for (int i = 0; i < 4; ++i) {
        auto* line = new QLabel(this);
        line->setObjectName(QStringLiteral("InfoLbl%1").arg(i + 1));
        line->setGeometry(0, tops[i], 585, 20);
        line->setAlignment(Qt::AlignCenter);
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
    if (shownPage_ >= 0)
        ShowPage(shownPage_);
}

void InfoPanel::SetConnectionsPicture(const QPixmap& picture)
{
    connections_->setPixmap(picture);
}

void InfoPanel::SetInfoPage(int page)
{
    infoPage_ = ((page % kPageCount) + kPageCount) % kPageCount;
}

void InfoPanel::OdswiezInfo()
{
    ShowPage(infoPage_);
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
    if (hoverLatch_)
        return;
    infoPage_ = page;
    OdswiezInfo();
    emit infoTimerStopRequested();
    hoverLatch_ = true;
}

void InfoPanel::mouseMoveEvent(QMouseEvent* event)
{
    emit backgroundMouseMoved();
    QWidget::mouseMoveEvent(event);
}
