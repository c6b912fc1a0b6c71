/*
 * Builds the report rows from a SystemSurvey, stamped with the program version. It renders them as
 * "caption: value" lines ending in CR LF, in UTF-8, and passes that text to OutputFile::Write.
 */
#include "sysinfo/ReportExport.h"

#include "common/OutputFile.h"
#include "common/Version.h"
#include "sysinfo/SystemSurvey.h"

ReportRows ReportExport::Rows(const SystemSurvey& survey)
{
    SystemSurvey::ReportOptions options;
    options.programVersion = GetVersionString();
    return survey.ZbadajSystem(options);
}

QByteArray ReportExport::Text(const ReportRows& rows)
{
    QString text;
    for (const ReportRow& row : rows)
        text += row.caption + QStringLiteral(": ") + row.value + QStringLiteral("\r\n");
    return text.toUtf8();
}

bool ReportExport::Write(const QString& target, const ReportRows& rows, QString* error)
{
    return OutputFile::Write(target, Text(rows), error);
}
