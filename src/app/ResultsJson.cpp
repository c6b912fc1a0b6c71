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
    const RunSequencer& sequencer = window.Sequencer();
    const ScoreTable& table = sequencer.Table();
    Run run;
    run.version = GetVersionString();
    run.started = started;
    run.finished = finished;
    run.computer = window.Summary();
    run.results = sequencer.Results();
    for (int group = 1; group <= 5; ++group)
        if (!sequencer.GroupSelected(group))
            run.groups &= ~(1u << (group - 1));
    run.components = {table.Scores[ScoreTable::kCpuComponent], table.Scores[ScoreTable::kRamComponent],
                      table.Scores[ScoreTable::kDiskComponent], table.Scores[ScoreTable::k2dComponent],
                      table.Score3d()};
    run.overall = table.Overall();
    run.complete = complete;
    return run;
}

QJsonObject ResultsJson::Build(const Run& run)
{
    QJsonObject computer;
    computer.insert(QStringLiteral("cpu"), run.computer.CpuName);
    computer.insert(QStringLiteral("ram"), run.computer.RamInfo);
    computer.insert(QStringLiteral("gpu"), run.computer.GpuName);
    computer.insert(QStringLiteral("disk1"), run.computer.DiskInfo1);
    computer.insert(QStringLiteral("disk2"), run.computer.DiskInfo2);
    computer.insert(QStringLiteral("os"), run.computer.OsName);

    // Slots in page order; a group ran when it reported at least one of them.
    QJsonArray slotArray;
    bool ran[5] = {};
    for (const ResultSlots::SlotInfo& info : ResultSlots::All()) {
        for (const RunSequencer::SlotResult& result : run.results) {
            if (result.slot != info.number)
                continue;
            QJsonObject slot;
            slot.insert(QStringLiteral("slot"), QString::fromLatin1(info.name));
            slot.insert(QStringLiteral("caption"), QString::fromUtf8(info.caption));
            slot.insert(QStringLiteral("value"),
                        std::isfinite(result.value) ? QJsonValue(result.value) : QJsonValue(QJsonValue::Null));
            slot.insert(QStringLiteral("unit"), QString::fromLatin1(info.unit));
            slot.insert(QStringLiteral("detail"), result.detail);
            slot.insert(QStringLiteral("score"), result.score);
            slotArray.append(slot);
            ran[info.group - 1] = true;
            break;
        }
    }
    QJsonObject components;
    for (int group = 1; group <= 5; ++group)
        if (ran[group - 1] && (run.groups >> (group - 1) & 1u) != 0)
            components.insert(QString::fromLatin1(ResultSlots::kComponentNames[group - 1]),
                              run.components[group - 1]);

    QJsonObject object;
    object.insert(QStringLiteral("version"), run.version);
    object.insert(QStringLiteral("started"), Timestamp(run.started));
    object.insert(QStringLiteral("finished"), Timestamp(run.finished));
    object.insert(QStringLiteral("computer"), computer);
    object.insert(QStringLiteral("slots"), slotArray);
    object.insert(QStringLiteral("components"), components);
    // Only a complete run of every group has an overall score.
    if (run.complete && run.groups == RunSequencer::kAllGroups)
        object.insert(QStringLiteral("overall"), run.overall);
    object.insert(QStringLiteral("complete"), run.complete);
    return object;
}

bool ResultsJson::Write(const QString& path, const QJsonObject& object, QString* error)
{
    return OutputFile::Write(path, QJsonDocument(object).toJson(QJsonDocument::Indented), error);
}

QString ResultsJson::Timestamp(const QDateTime& time)
{
    // Always a numeric offset, "+00:00" too, where Qt::ISODate would write "Z".
    const int offset = time.offsetFromUtc();
    const int minutes = std::abs(offset) / 60;
    return time.toOffsetFromUtc(offset).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) +
           QStringLiteral("%1%2:%3")
               .arg(QChar(offset < 0 ? u'-' : u'+'))
               .arg(minutes / 60, 2, 10, QChar(u'0'))
               .arg(minutes % 60, 2, 10, QChar(u'0'));
}
