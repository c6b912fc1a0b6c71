#pragma once

#include <QByteArray>
#include <QString>

// Files a command writes for a script: replaced in one step, so a reader never
// sees half a file and a failed write leaves the old one as it was.
class OutputFile
{
public:
    static bool Replace(const QString& path, const QByteArray& data, QString* error = nullptr);
    // As Replace, but "-" is standard output.
    static bool Write(const QString& target, const QByteArray& data, QString* error = nullptr);
};
