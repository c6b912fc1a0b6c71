/*
 * Turns a run into the JSON object written for unattended runs: Collect gathers version, start and
 * end times, the computer summary and the run summary from the main window, Build lays them out as
 * nested objects, and Write serializes the object with indentation and hands the bytes to
 * OutputFile. Every time is formatted by Timestamp, with an explicit numeric offset.
 */
#include "app/ResultsJson.h"

#include "app/TMainFrm.h"
#include "common/OutputFile.h"
#include "common/Version.h"
#include "run/ResultSlots.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <cstdlib>

ResultsJson::Run ResultsJson::Collect(const TMainFrm& window, const QDateTime& started, const QDateTime& finished,
                                      bool complete)
{
    Run run;
    run.version = GetVersionString();
    run.started = started;
    run.finished = finished;
    run.computer = window.Summary();
    // complete is passed to the summary, which supplies the object's "complete" field.
    run.summary = RunSummary::Of(window.Sequencer(), complete);
    return run;
}

QJsonObject ResultsJson::Build(const Run& run)
{
    // The computer fields go under fixed lower-case keys, whatever their values.
    QJsonObject computer;
    computer.insert(QStringLiteral("cpu"), run.computer.CpuName);
    computer.insert(QStringLiteral("ram"), run.computer.RamInfo);
    computer.insert(QStringLiteral("gpu"), run.computer.GpuName);
    computer.insert(QStringLiteral("disk1"), run.computer.DiskInfo1);
    computer.insert(QStringLiteral("disk2"), run.computer.DiskInfo2);
    computer.insert(QStringLiteral("os"), run.computer.OsName);

    QJsonArray slotArray;
    for (const RunSummary::Slot& entry : run.summary.results) {
        const RunSequencer::SlotResult& result = entry.result;
        QJsonObject slot;
        slot.insert(QStringLiteral("slot"), QString::fromLatin1(entry.info->name));
        slot.insert(QStringLiteral("caption"), QString::fromUtf8(entry.info->caption));
        // JSON has no NaN or infinity, so a non-finite value is written as null.
        slot.insert(QStringLiteral("value"),
                    std::isfinite(result.value) ? QJsonValue(result.value) : QJsonValue(QJsonValue::Null));
        slot.insert(QStringLiteral("unit"), QString::fromLatin1(entry.info->unit));
        slot.insert(QStringLiteral("detail"), result.detail);
        // A failed test has no score; its detail says why.
        slot.insert(QStringLiteral("score"), result.failed ? QJsonValue(QJsonValue::Null) : QJsonValue(result.score));
        slotArray.append(slot);
    }
    QJsonObject components;
    for (const RunSummary::Component& component : run.summary.components)
        components.insert(QString::fromLatin1(ResultSlots::kComponentNames[component.group - 1]), component.score);

    QJsonObject object;
    object.insert(QStringLiteral("version"), run.version);
    object.insert(QStringLiteral("started"), Timestamp(run.started));
    object.insert(QStringLiteral("finished"), Timestamp(run.finished));
    object.insert(QStringLiteral("computer"), computer);
    object.insert(QStringLiteral("slots"), slotArray);
    object.insert(QStringLiteral("components"), components);
    // With no overall score the key is left out entirely, not written as null.
    if (run.summary.overall)
        object.insert(QStringLiteral("overall"), *run.summary.overall);
    object.insert(QStringLiteral("complete"), run.summary.complete);
    return object;
}

bool ResultsJson::Write(const QString& path, const QJsonObject& object, QString* error)
{
    // The text is indented; writing and error reporting are left to OutputFile::Write.
    return OutputFile::Write(path, QJsonDocument(object).toJson(QJsonDocument::Indented), error);
}

QString ResultsJson::Timestamp(const QDateTime& time)
{
    // Always a numeric offset, "+00:00" too, where Qt::ISODate would write "Z".
    const int offset = time.offsetFromUtc();
    // The absolute offset in whole minutes; the sign is written separately.
    const int minutes = std::abs(offset) / 60;
    // Example: an offset of -5400 seconds gives 90 minutes and the suffix "-01:30"; converting to
    // the time's own offset keeps its local clock time in the text.
    return time.toOffsetFromUtc(offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(QChar(offset < 0 ? u'-' : u'+'))
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}
