#pragma once

#include "run/RunSummary.h"
#include "sysinfo/ComputerSummary.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

class TMainFrm;

// The results of an unattended run as one JSON object (docs/results-json.md).
class ResultsJson
{
public:
    struct Run {
        QString version;
        QDateTime started;
        QDateTime finished;
        ComputerSummary computer;
        RunSummary summary; // slots, components, overall, complete
    };

    // What the window's last run left.
    static Run Collect(const TMainFrm& window, const QDateTime& started, const QDateTime& finished, bool complete);
    static QJsonObject Build(const Run& run);
    // Writes the object to the file, replacing it in one step, or to standard
    // output for "-". False with a reason when it cannot.
    static bool Write(const QString& path, const QJsonObject& object, QString* error);
    // ISO 8601 with the time's offset: "2026-12-15T09:41:07+01:00".
    static QString Timestamp(const QDateTime& time);
};
