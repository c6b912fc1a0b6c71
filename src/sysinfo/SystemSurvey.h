#pragma once

#include "sysinfo/ComputerSummary.h"
#include "sysinfo/PciIdDatabase.h"
#include "sysinfo/ReportRow.h"

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <optional>

class SurveySource;

// Describes the computer: the start-up summary and the full report of the
// "Mój komputer" tab. Reads only; every call reads afresh except the PCI id
// database, which is loaded once.
class SystemSurvey
{
public:
    struct ReportOptions {
        QString programVersion; // "Wersja programu"
        QLocale locale = QLocale::system();
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    explicit SystemSurvey(const SurveySource& source);

    // The six summary texts. Needs the GUI thread when the computer has no
    // PCI display controller the database names (the OpenGL fall-back).
    ComputerSummary GetComputerInfo() const;
    // Model of installed disk n, counting from 0; empty when there is no such disk.
    QString GetDiskModel(int n) const;
    // Models of all installed disks, in order.
    QStringList DiskModels() const;
    // MD5 of the processor id, the first disk's model and the board serial.
    QString GetMachineId() const;
    // The processor id as the system management interface writes it: 16
    // upper-case hex digits, EDX then EAX of CPUID leaf 1. Empty without CPUID.
    QString ProcessorId() const;
    // The first PCI display controller's name, else the OpenGL renderer.
    QString GpuName() const;
    // The rows of the report, in order. Takes the 510 ms of the clock measurement.
    ReportRows ZbadajSystem(const ReportOptions& options) const;

    // The summary's disk texts from the models of disks 0 to 3.
    static void FillDiskInfo(const QStringList& models, ComputerSummary& summary);
    // "N MB " from a kilobyte figure, rounded up; "0 MB " when unknown.
    static QString MegabytesRoundedUp(std::optional<quint64> kilobytes, bool trailingSpace);

private:
    const PciIdDatabase& Pci() const;
    QString OsName() const;

    const SurveySource& source_;
    mutable std::optional<PciIdDatabase> pci_;
};
