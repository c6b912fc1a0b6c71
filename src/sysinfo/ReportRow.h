#pragma once

#include <QString>
#include <QVector>

// One row of the "Mój komputer" report.
struct ReportRow {
    QString caption;
    QString value;

    bool operator==(const ReportRow&) const = default;
};

using ReportRows = QVector<ReportRow>;
