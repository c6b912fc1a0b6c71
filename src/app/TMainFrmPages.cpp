// The main window's pages: test results, results page, computer report,
// information panel and the about picture.
#include "app/ResultsPage.h"
#include "app/SkinSource.h"
#include "app/SkinStyle.h"
#include "app/TMainFrm.h"
#include "app/TestPage.h"
#include "skin/SkinLayout.h"
#include "skin/SkinPalette.h"
#include "sysinfo/InfoPanel.h"
#include "sysinfo/ReportExport.h"
#include "sysinfo/ReportPanel.h"
#include "sysinfo/SystemSurvey.h"

// Pages are selected by index, so the order of addWidget calls fixes the indices: info 0, test
// pages of groups 1 to 5 at 1 to 5, results 6, computer 7, account 8, about 9.
void TMainFrm::BuildPages()
{
    tabs_ = new QStackedWidget(this);
    tabs_->setObjectName(QStringLiteral("Tabs"));
    tabs_->setGeometry(SkinLayout::Page());
    tabs_->setAutoFillBackground(true);
    QPalette palette = tabs_->palette();
    palette.setColor(QPalette::Window, SkinPalette::Page());
    tabs_->setPalette(palette);
    SkinStyle::MarkPassive(tabs_);

    // Several pages capture this lambda, so skin_ must outlive every page built here.
    auto pictures = [this](int entry) { return skin_.Picture(entry); };
    auto plainPage = [this](const QString& name) {
        auto* page = new QWidget(tabs_);
        page->setObjectName(name);
        SkinStyle::MarkPassive(page);
        return page;
    };

    QWidget* infoTab = plainPage(QStringLiteral("InfoTab"));
    infoPanel_ = new InfoPanel(pictures, infoTab);
    infoPanel_->SetConnectionsPicture(skin_.Art(QStringLiteral("SzpilkiInfoImg")));
    // The panel can stop the info timer. StartInfoTimer starts it again on the next background
    // mouse move or info click.
    connect(infoPanel_, &InfoPanel::infoTimerStopRequested, &infoTimer_, &QTimer::stop);
    connect(infoPanel_, &InfoPanel::backgroundMouseMoved, this, &TMainFrm::TloImgMouseMove);
    // InfoTimerTimer calls this on every tick to show the next info page.
    showInfoPage_ = [this] { infoPanel_->OdswiezInfo(); };
    hoverResets_.push_back([this] { infoPanel_->ResetHover(); });
    tabs_->addWidget(infoTab);

    const char* const testPageNames[] = {"CpuTab", "RamTab", "HddTab", "Gpu2dTab", "Gpu3dTab"};
    for (int group = 1; group <= 5; ++group) {
        const auto frames = [this](int frame) { return skin_.HourglassFrame(frame); };
        // Group g is stored in testPages_[g - 1] and lands at stack index g.
        testPages_[group - 1] =
            new TestPage(QString::fromLatin1(testPageNames[group - 1]), group, pictures, frames, tabs_);
        tabs_->addWidget(testPages_[group - 1]);
    }
    results_ = new ResultsPage(skin_, tabs_);
    tabs_->addWidget(results_);

    QWidget* computerTab = plainPage(QStringLiteral("MojKomputerTab"));
    reportPanel_ = new ReportPanel(
        pictures, [this] { return ReportExport::Rows(*survey_); }, computerTab);
    connect(reportPanel_, &ReportPanel::backgroundMouseMoved, this, &TMainFrm::TloImgMouseMove);
    hoverResets_.push_back([this] { reportPanel_->ResetHover(); });
    tabs_->addWidget(computerTab);

    // This page is left empty here. BuildAccountPage later uses accountTab_ as the AccountPage's
    // parent, so BuildPages must run first.
    accountTab_ = plainPage(QStringLiteral("MojeKontoTab"));
    tabs_->addWidget(accountTab_);

    QWidget* about = plainPage(QStringLiteral("InformacjeTab"));
    auto* image1 = new QLabel(about);
    image1->setObjectName(QStringLiteral("Image1"));
    image1->setGeometry(QRect(QPoint(0, 0), SkinLayout::Page().size()));
    image1->setPixmap(skin_.Art(QStringLiteral("Image1")));
    SkinStyle::MarkPassive(image1);
    tabs_->addWidget(about);
}

void TMainFrm::GetComputerInfo()
{
    // summary_ is kept because RunEnded sends its names with an uploaded run.
    summary_ = survey_->GetComputerInfo();
    infoPanel_->SetSummary(summary_);
}

QString TMainFrm::DiskModelHolding(const QString& path) const
{
    return survey_->DiskModelHolding(path);
}

void TMainFrm::MojKomputerBtnClick()
{
    // OpenReport is told whether the computer page is already showing. The selection and page
    // change only when it returns true, but the menus are refreshed either way.
    if (reportPanel_->OpenReport(tabs_->currentIndex() == MojKomputerTab)) {
        mainSelection_ = 3;
        tabs_->setCurrentIndex(MojKomputerTab);
    }
    OdswiezStanMenu(3);
    WyczyscMenuGorne();
}
