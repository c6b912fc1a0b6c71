#pragma once

#include "sysinfo/ReportRow.h"

#include <QByteArray>
#include <QString>

class SystemSurvey;

// The "Mój komputer" report as a file: what the page shows and its save
// button writes, also for scripts (--report).
class ReportExport
{
public:
    // The rows of the running system's report, in the page's order.
    static ReportRows Rows(const SystemSurvey& survey);
    // "caption: value" lines ended by CR LF, in UTF-8.
    static QByteArray Text(const ReportRows& rows);
    // Text to a file (replaced in one step) or, for "-", to standard output.
    static bool Write(const QString& target, const ReportRows& rows, QString* error = nullptr);
};
