/*
 * Turns a run summary into the lines an unattended run prints. First comes one tab-separated line
 * per reported slot, then one line per component, then the overall score if there is one. The
 * window overload builds that summary from the window's sequencer.
 */
#include "app/AutoRunReport.h"

#include "app/TMainFrm.h"
#include "run/ResultSlots.h"
#include "run/RunSummary.h"

QStringList AutoRunReport::Lines(const RunSummary& summary)
{
    QStringList lines;
    // As the slots show them: a failed test has no score, its detail says why.
    for (const RunSummary::Slot& slot : summary.results)
        lines << QString::fromLatin1(slot.info->name) + u'\t' + QString::fromUtf8(slot.info->caption) + u'\t' +
                     (slot.result.failed ? QString::fromUtf8(ResultSlots::kFailedScore)
                                         : QString::number(slot.result.score)) +
                     u'\t' + slot.result.detail;
    // Indexed by group - 1, so a group number from 1 to 5 picks CPU through 3D.
    const char* const labels[5] = {"CPU", "RAM", "HDD", "2D", "3D"};
    for (const RunSummary::Component& component : summary.components)
        lines << QStringLiteral("%1: %2").arg(QLatin1String(labels[component.group - 1])).arg(component.score);
    if (summary.overall)
        lines << QStringLiteral("Ogólny wynik: %1").arg(*summary.overall);
    return lines;
}

QStringList AutoRunReport::Lines(const TMainFrm& window)
{
    const RunSequencer& sequencer = window.Sequencer();
    // Whether the sequencer ended complete goes into the summary, which decides from it whether an
    // overall score appears.
    return Lines(RunSummary::Of(sequencer, sequencer.EndedComplete()));
}
