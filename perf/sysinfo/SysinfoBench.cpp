// How long the survey takes on this machine. GetComputerInfo runs once during
// start-up, so its first (cold) call counts as much as the warm median; the
// OpenGL fall-back for the graphics name is timed on its own. The report is
// timed without its fixed 510 ms clock measurement, and once in full. The
// baseline only reads the files the survey parses.

#include "../Median.h"
#include "common/Version.h"
#include "sysinfo/InfoPanel.h"
#include "sysinfo/ReportPanel.h"
#include "sysinfo/SurveySource.h"
#include "sysinfo/SystemSurvey.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QTableWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace
{

// The renderer query returns an empty string at no cost, so the survey is timed without the GL
// fall-back.
class NoGlSource : public SurveySource
{
public:
    QString OpenGlRenderer() const override { return {}; }
};

// Reports 0 MHz without measuring, so the report is timed without its clock measurement.
class NoClockSource : public SurveySource
{
public:
    double MeasureCpuMhz() const override { return 0; }
};

double Milliseconds(const std::function<void()>& work)
{
    QElapsedTimer timer;
    timer.start();
    work();
    // nsecsElapsed keeps sub-millisecond resolution, which the short steps need.
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}


void ReadBaseline()
{
    // Reads only the files the survey parses. A file that cannot be opened is skipped, so the
    // baseline still runs where one is missing.
    for (const char* path : {"/proc/cpuinfo", "/proc/meminfo", "/etc/os-release", "/usr/share/misc/pci.ids"}) {
        QFile file(QString::fromLatin1(path));
        if (file.open(QIODevice::ReadOnly))
            (void)file.readAll();
    }
}

// Stand-in pictures for the skin's entries: a button face or a labelled tile.
QPixmap Picture(int entry)
{
    // Entries 68 to 71 are 120×34 buttons, entries from 56 are 585×56 tiles, and the rest are
    // 100×84; entries 46 and 47 end up 120×120.
    const bool button = entry >= 68 && entry <= 71;
    QPixmap pixmap = button ? QPixmap(120, 34) : (entry >= 56 ? QPixmap(585, 56) : QPixmap(100, 84));
    if (entry >= 46 && entry <= 55 && entry <= 47)
        pixmap = QPixmap(120, 120);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // Buttons 70 and 71, and odd entries below 56, get the lighter gradient.
    const bool lit = button ? entry >= 70 : (entry < 56 && entry % 2 == 1);
    QLinearGradient fill(0, 0, 0, pixmap.height());
    fill.setColorAt(0, lit ? QColor(0x7F, 0xD8, 0xFF) : QColor(0x3A, 0x9B, 0xE8));
    fill.setColorAt(1, lit ? QColor(0x1E, 0x90, 0xE0) : QColor(0x0B, 0x5C, 0xB0));
    painter.setBrush(fill);
    painter.setPen(QPen(QColor(0xCF, 0xE8, 0xFF), 1.5));
    painter.drawRoundedRect(QRectF(pixmap.rect()).adjusted(1, 1, -1, -1), 8, 8);
    painter.setPen(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"), button ? 10 : 7, QFont::Bold);
    painter.setFont(font);
    static const char* const names[] = {"KOMPUTER", "PROCESOR", "PAMIĘĆ RAM", "KARTA GRAFICZNA", "DYSKI"};
    QString text;
    // Even buttons read KOPIUJ and odd ones ZAPISZ. Tiles from 56 take names[entry − 56], and
    // lower entries share a name in pairs: 48 and 49 both get names[1].
    if (button)
        text = (entry % 2 == 0) ? QStringLiteral("KOPIUJ") : QStringLiteral("ZAPISZ");
    else if (entry >= 56)
        text = QString::fromUtf8(names[entry - 56]);
    else
        text = QString::fromUtf8(names[(entry - 46) / 2]);
    painter.drawText(pixmap.rect(), Qt::AlignCenter, text);
    return pixmap;
}

// The page as it sits on the main window: the skin's blue behind the panel.
QImage OnPage(QWidget& panel)
{
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    QLinearGradient back(0, 0, 0, image.height());
    back.setColorAt(0, QColor(0x0B, 0x4F, 0x9A));
    back.setColorAt(1, QColor(0x06, 0x2E, 0x63));
    painter.fillRect(image.rect(), back);
    // Only DrawChildren is passed, not DrawWindowBackground, so the panel's own background is left
    // out and the gradient painted first shows through.
    panel.render(&painter, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("runs"), QStringLiteral("Timed runs of each measurement."), QStringLiteral("n"),
                      QStringLiteral("10")});
    parser.addOption(
        {QStringLiteral("screenshot"), QStringLiteral("Save the report page as PNG."), QStringLiteral("file")});
    parser.addOption({QStringLiteral("info-screenshots"), QStringLiteral("Save the five information pages."),
                      QStringLiteral("folder")});
    parser.addOption({QStringLiteral("print-report"), QStringLiteral("Print this machine's report rows.")});
    parser.process(app);
    const int runs = std::max(1, parser.value(QStringLiteral("runs")).toInt());

    // live is the full survey; noGl and noClock each replace one slow query.
    const SurveySource live;
    const NoGlSource noGl;
    const NoClockSource noClock;
    SystemSurvey::ReportOptions options;
    options.programVersion = GetVersionString();

    // Cold: the first call of the process, as at start-up.
    ComputerSummary summary;
    // The first GetComputerInfo of the process, as at start-up; its summary is kept for the
    // printout and the info pages.
    const double coldFull = Milliseconds([&] { summary = SystemSurvey(live).GetComputerInfo(); });
    // This runs after the live call, so it is the first call only for the no-GL source.
    const double coldNoGl = Milliseconds([&] { SystemSurvey(noGl).GetComputerInfo(); });

    std::vector<double> baseline, withGl, withoutGl, report, glOnly;
    // Each run times all five measurements in turn, so drift spreads over all of them alike.
    for (int i = 0; i < runs; ++i) {
        baseline.push_back(Milliseconds(ReadBaseline));
        withoutGl.push_back(Milliseconds([&] { SystemSurvey(noGl).GetComputerInfo(); }));
        withGl.push_back(Milliseconds([&] { SystemSurvey(live).GetComputerInfo(); }));
        // Times the renderer query alone, to compare with the gap between the survey with and
        // without GL.
        glOnly.push_back(Milliseconds([&] { live.OpenGlRenderer(); }));
        // Uses noClock, so every timed report skips the clock measurement.
        report.push_back(Milliseconds([&] { SystemSurvey(noClock).ZbadajSystem(options); }));
    }
    ReportRows rows;
    // The live report runs once, outside the loop, because it includes the clock measurement; its
    // rows feed the printout and the screenshots.
    const double fullReport = Milliseconds([&] { rows = SystemSurvey(live).ZbadajSystem(options); });

    // Every printed ratio divides by this median of the bare file reads: 12 ms over 0.5 ms prints
    // x24.0.
    const double base = Median(baseline);
    std::printf("sysinfo benchmark, %d runs (median; ratio to the baseline)\n", runs);
    std::printf("  baseline: read cpuinfo, meminfo, os-release, pci.ids  %8.2f ms\n", base);
    std::printf("  GetComputerInfo without GL fall-back                  %8.2f ms  x%.1f  (cold %.2f ms)\n",
                Median(withoutGl), Median(withoutGl) / base, coldNoGl);
    std::printf("  GetComputerInfo as at start-up                        %8.2f ms  x%.1f  (cold %.2f ms)\n",
                Median(withGl), Median(withGl) / base, coldFull);
    std::printf("  OpenGL renderer query alone                           %8.2f ms\n", Median(glOnly));
    std::printf("  report without the clock measurement                  %8.2f ms  x%.1f\n", Median(report),
                Median(report) / base);
    std::printf("  full report, once                                     %8.2f ms\n", fullReport);
    std::printf("\nComputerSummary: CpuName \"%s\", RamInfo \"%s\", GpuName \"%s\", DiskInfo1 \"%s\", "
                "DiskInfo2 \"%s\", OsName \"%s\"\n",
                qPrintable(summary.CpuName), qPrintable(summary.RamInfo), qPrintable(summary.GpuName),
                qPrintable(summary.DiskInfo1), qPrintable(summary.DiskInfo2), qPrintable(summary.OsName));
    if (parser.isSet(QStringLiteral("print-report")))
        for (const ReportRow& row : rows)
            std::printf("  %s: %s\n", qPrintable(row.caption), qPrintable(row.value));

    if (parser.isSet(QStringLiteral("screenshot"))) {
        // The panel gets the rows already surveyed instead of surveying again.
        ReportPanel panel(Picture, [&] { return rows; });
        panel.ZbadajSystem();
        panel.show();
        // Lets pending layout and paint events run before the page is rendered.
        QApplication::processEvents();
        const QString file = parser.value(QStringLiteral("screenshot"));
        if (!OnPage(panel).save(file))
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        // The rest of the report, scrolled to its end, beside it.
        panel.findChild<QTableWidget*>(QStringLiteral("SystemInfoTabelka"))->scrollToBottom();
        QApplication::processEvents();
        QString end = file;
        // '-koniec' goes before a .png ending, or else at the end: report.png becomes
        // report-koniec.png, and report becomes report-koniec.
        end.insert(end.endsWith(QStringLiteral(".png")) ? end.size() - 4 : end.size(), QStringLiteral("-koniec"));
        OnPage(panel).save(end);
    }
    if (parser.isSet(QStringLiteral("info-screenshots"))) {
        InfoPanel panel(Picture);
        panel.SetSummary(summary);
        // Four lines run from the centre (232, 118) toward points near the corners of a
        // transparent 465×236 picture.
        QPixmap lines(465, 236);
        lines.fill(Qt::transparent);
        {
            QPainter painter(&lines);
            painter.setPen(QPen(QColor(0x9F, 0xD4, 0xFF), 3));
            const QPointF centre(232, 118);
            for (const QPointF corner : {QPointF(55, 45), QPointF(410, 45), QPointF(55, 191), QPointF(410, 191)})
                painter.drawLine(centre, corner);
        }
        panel.SetConnectionsPicture(lines);
        panel.show();
        const QDir folder(parser.value(QStringLiteral("info-screenshots")));
        // Saves one picture per page, numbered from 0, after running OdswiezInfo and the pending
        // events before each.
        for (int page = 0; page < InfoPanel::kPageCount; ++page) {
            panel.OdswiezInfo();
            QApplication::processEvents();
            OnPage(panel).save(folder.filePath(QStringLiteral("info-page-%1.png").arg(page)));
        }
    }
    return 0;
}
