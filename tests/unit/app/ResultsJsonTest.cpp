/*
 * Tests ResultsJson::Build and AutoRunReport::Lines on one fixed run. FakeRun holds two times with
 * different offsets, a computer description and five slots, one failed and two unmeasured. Each
 * output is compared whole against the expected JSON or lines.
 */
#include "app/ResultsJson.h"
#include "app/AutoRunReport.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace
{

// One summary entry: the slot's entry from ResultSlots::Find and its result, with failed false
// unless given.
RunSummary::Slot At(int slot, std::int32_t score, const char* detail, double value, bool failed = false)
{
    return {ResultSlots::Find(slot), {slot, score, QString::fromUtf8(detail), value, failed}};
}

ResultsJson::Run FakeRun()
{
    ResultsJson::Run run;
    run.version = QStringLiteral("9.8.7.6");
    // Offsets are in seconds: 3600 gives +01:00 and -5400 gives -01:30 in the expected JSON, so
    // both signs and a half hour are covered.
    run.started = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5), Qt::OffsetFromUTC, 3600);
    run.finished = QDateTime(QDate(2026, 3, 1), QTime(10, 4, 6), Qt::OffsetFromUTC, -5400);
    run.computer = {QStringLiteral("Procesor X"), QStringLiteral("16000 MB "), QStringLiteral("Karta Y"),
                    QStringLiteral("Dysk A"),     QStringLiteral("Dysk B"),    QStringLiteral("System Z")};
    // NaN marks a value that was not measured. The JSON shows it as null, both for the failed slot
    // and for slot 19, which still has a score.
    const double unmeasured = std::numeric_limits<double>::quiet_NaN();
    // Slot 25 appears as "15b" in both the JSON and the lines.
    run.summary.results = {At(0, 5101, "17001 ms", 17001), At(4, 0, "Brak archiwum \"gfx0.7z\".", unmeasured, true),
                           At(12, 3002, "2900,29 MB/s", 2900.2932), At(25, 6001, "10,50 ms", 10.5),
                           At(19, 703, "? fps", unmeasured)};
    // Keys 1, 2, 3 and 5 come out as cpu, ram, hdd and gfx3d in the JSON, and as CPU, RAM, HDD and
    // 3D lines.
    run.summary.components = {{1, 5011}, {2, 5022}, {3, 5033}, {5, 5055}};
    run.summary.overall = 5066;
    run.summary.complete = true;
    return run;
}

// Fails the test on malformed expected text instead of comparing against an empty object.
QJsonObject Parse(const char* text)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
    return document.object();
}

} // namespace

TEST(ResultsJson, CompleteFullRunHasEveryFieldAndTheOverallScore)
{
    const QJsonObject expected = Parse(R"json({
        "version": "9.8.7.6",
        "started": "2026-03-01T10:00:05+01:00",
        "finished": "2026-03-01T10:04:06-01:30",
        "computer": {"cpu": "Procesor X", "ram": "16000 MB ", "gpu": "Karta Y",
                     "disk1": "Dysk A", "disk2": "Dysk B", "os": "System Z"},
        "slots": [
            {"slot": "0", "caption": "Liczenie całek", "value": 17001, "unit": "ms", "detail": "17001 ms", "score": 5101},
            {"slot": "4", "caption": "Dekompresowanie danych graficznych", "value": null, "unit": "ms",
             "detail": "Brak archiwum \"gfx0.7z\".", "score": null},
            {"slot": "12", "caption": "Test prędkości pamięci RAM", "value": 2900.2932, "unit": "MB/s",
             "detail": "2900,29 MB/s", "score": 3002},
            {"slot": "15b", "caption": "Seek time", "value": 10.5, "unit": "ms", "detail": "10,50 ms", "score": 6001},
            {"slot": "19", "caption": "Testowanie grafiki trójwymiarowej (2)", "value": null, "unit": "fps",
             "detail": "? fps", "score": 703}
        ],
        "components": {"cpu": 5011, "ram": 5022, "hdd": 5033, "gfx3d": 5055},
        "overall": 5066,
        "complete": true
    })json");
    EXPECT_EQ(ResultsJson::Build(FakeRun()), expected);
}

TEST(ResultsJson, NoOverallScoreWhenTheSummaryHasNone)
{
    ResultsJson::Run stopped = FakeRun();
    stopped.summary.complete = false;
    stopped.summary.overall.reset();
    const QJsonObject stoppedJson = ResultsJson::Build(stopped);
    // Without an overall score the key is left out, not written as null. The key list shows
    // nothing else is added or lost.
    EXPECT_FALSE(stoppedJson.contains(QStringLiteral("overall")));
    EXPECT_EQ(stoppedJson.value(QStringLiteral("complete")), QJsonValue(false));
    EXPECT_EQ(stoppedJson.value(QStringLiteral("slots")).toArray().size(), 5);
    EXPECT_EQ(stoppedJson.keys(),
              (QStringList{"complete", "components", "computer", "finished", "slots", "started", "version"}));
}

// The text lines of --autorun say what the JSON says, from the same summary.
TEST(AutoRunReport, LinesOfTheSummary)
{
    ResultsJson::Run run = FakeRun();
    // A failed slot shows "błąd" where the score would be. An unmeasured one keeps its score and
    // detail.
    EXPECT_EQ(AutoRunReport::Lines(run.summary),
              (QStringList{QStringLiteral("0\tLiczenie całek\t5101\t17001 ms"),
                           QStringLiteral("4\tDekompresowanie danych graficznych\tbłąd\tBrak archiwum \"gfx0.7z\"."),
                           QStringLiteral("12\tTest prędkości pamięci RAM\t3002\t2900,29 MB/s"),
                           QStringLiteral("15b\tSeek time\t6001\t10,50 ms"),
                           QStringLiteral("19\tTestowanie grafiki trójwymiarowej (2)\t703\t? fps"),
                           QStringLiteral("CPU: 5011"), QStringLiteral("RAM: 5022"), QStringLiteral("HDD: 5033"),
                           QStringLiteral("3D: 5055"), QStringLiteral("Ogólny wynik: 5066")}));
    run.summary.overall.reset();
    run.summary.components = {{1, 30292}};
    // The five slot lines stay. With one component and no overall score, only that component's
    // line follows.
    EXPECT_EQ(AutoRunReport::Lines(run.summary).mid(5), QStringList{QStringLiteral("CPU: 30292")});
}

TEST(ResultsJson, TimestampsAlwaysCarryANumericOffset)
{
    // UTC too is written as +00:00 rather than Z.
    EXPECT_EQ(ResultsJson::Timestamp(QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7), Qt::UTC)),
              QStringLiteral("2026-12-15T09:41:07+00:00"));
    const QDateTime summer(QDate(2026, 7, 1), QTime(23, 59, 59), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(ResultsJson::Timestamp(summer), QStringLiteral("2026-07-01T23:59:59+02:00"));
}
