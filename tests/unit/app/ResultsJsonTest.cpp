#include "app/ResultsJson.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <limits>

namespace {

ResultsJson::Run FakeRun()
{
    ResultsJson::Run run;
    run.version = QStringLiteral("9.8.7.6");
    run.started = QDateTime(QDate(2026, 3, 1), QTime(10, 0, 5), Qt::OffsetFromUTC, 3600);
    run.finished = QDateTime(QDate(2026, 3, 1), QTime(10, 4, 6), Qt::OffsetFromUTC, -5400);
    run.computer = {QStringLiteral("Procesor X"), QStringLiteral("16000 MB "), QStringLiteral("Karta Y"),
                    QStringLiteral("Dysk A"), QStringLiteral("Dysk B"), QStringLiteral("System Z")};
    // Reported out of page order; the seek slot writes entry 25.
    run.results = {{25, 6001, QStringLiteral("10,50 ms"), 10.5},
                   {0, 5101, QStringLiteral("17001 ms"), 17001},
                   {12, 3002, QStringLiteral("2900,29 MB/s"), 2900.2932},
                   {19, 703, QStringLiteral("? fps"), std::numeric_limits<double>::quiet_NaN()}};
    run.components = {5011, 5022, 5033, 5044, 5055};
    run.overall = 5066;
    run.complete = true;
    return run;
}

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

TEST(ResultsJson, NoOverallScoreWhenStoppedOrOnlySomeGroupsRan)
{
    ResultsJson::Run stopped = FakeRun();
    stopped.complete = false;
    const QJsonObject stoppedJson = ResultsJson::Build(stopped);
    EXPECT_FALSE(stoppedJson.contains(QStringLiteral("overall")));
    EXPECT_EQ(stoppedJson.value(QStringLiteral("complete")), QJsonValue(false));
    EXPECT_EQ(stoppedJson.value(QStringLiteral("slots")).toArray().size(), 4);

    // --only cpu,3d: the components of those groups, no overall score.
    ResultsJson::Run some = FakeRun();
    some.groups = 0x1 | 0x10;
    some.results = {some.results[1], some.results[3]};
    const QJsonObject someJson = ResultsJson::Build(some);
    EXPECT_FALSE(someJson.contains(QStringLiteral("overall")));
    EXPECT_EQ(someJson.value(QStringLiteral("complete")), QJsonValue(true));
    EXPECT_EQ(someJson.value(QStringLiteral("components")).toObject(),
              Parse(R"json({"cpu": 5011, "gfx3d": 5055})json"));
    EXPECT_EQ(someJson.value(QStringLiteral("slots")).toArray().size(), 2);
    EXPECT_EQ(someJson.keys(), (QStringList{"complete", "components", "computer", "finished", "slots", "started",
                                            "version"}));
}

TEST(ResultsJson, TimestampsAlwaysCarryANumericOffset)
{
    EXPECT_EQ(ResultsJson::Timestamp(QDateTime(QDate(2026, 12, 15), QTime(9, 41, 7), Qt::UTC)),
              QStringLiteral("2026-12-15T09:41:07+00:00"));
    const QDateTime summer(QDate(2026, 7, 1), QTime(23, 59, 59), Qt::OffsetFromUTC, 2 * 3600);
    EXPECT_EQ(ResultsJson::Timestamp(summer), QStringLiteral("2026-07-01T23:59:59+02:00"));
}
