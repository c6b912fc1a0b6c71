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
    const ScoreTable& table = window.Sequencer().Table();
    lines << QStringLiteral("CPU: %1").arg(table.Scores[ScoreTable::kCpuComponent])
          << QStringLiteral("RAM: %1").arg(table.Scores[ScoreTable::kRamComponent])
          << QStringLiteral("HDD: %1").arg(table.Scores[ScoreTable::kDiskComponent])
          << QStringLiteral("2D: %1").arg(table.Scores[ScoreTable::k2dComponent])
          << QStringLiteral("3D: %1").arg(table.Score3d())
          << QStringLiteral("Ogólny wynik: %1").arg(table.Overall());
    return lines;
}
