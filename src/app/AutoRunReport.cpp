#include "app/AutoRunReport.h"

#include "app/ResultSlotView.h"
#include "app/TMainFrm.h"
#include "run/ResultSlots.h"

#include <QLabel>

QStringList AutoRunReport::Lines(const TMainFrm& window)
{
    QStringList lines;
    for (const ResultSlots::SlotInfo& slot : ResultSlots::All()) {
        const QString n = QString::fromLatin1(slot.name);
        const auto* image = window.findChild<QLabel*>(QStringLiteral("WynikImg") + n);
        const auto* score = window.findChild<QLabel*>(QStringLiteral("WynikLbl") + n);
        const auto* detail = window.findChild<QLabel*>(QStringLiteral("WynikLblMore") + n);
        // A finished slot shows the tick.
        if (!image || !score || !detail || image->property("picture").toInt() != ResultSlotView::kFinishedMark)
            continue;
        lines << n + u'\t' + QString::fromUtf8(slot.caption) + u'\t' + score->text() + u'\t' + detail->text();
    }
    const RunSequencer& sequencer = window.Sequencer();
    const ScoreTable& table = sequencer.Table();
    const std::int32_t components[5] = {table.Scores[ScoreTable::kCpuComponent], table.Scores[ScoreTable::kRamComponent],
                                        table.Scores[ScoreTable::kDiskComponent], table.Scores[ScoreTable::k2dComponent],
                                        table.Score3d()};
    const char* const labels[5] = {"CPU", "RAM", "HDD", "2D", "3D"};
    // A run of some groups reports their components only, and no overall score.
    for (int group = 1; group <= 5; ++group)
        if (sequencer.GroupSelected(group))
            lines << QStringLiteral("%1: %2").arg(QLatin1String(labels[group - 1])).arg(components[group - 1]);
    if (sequencer.FullRun())
        lines << QStringLiteral("Ogólny wynik: %1").arg(table.Overall());
    return lines;
}
