#pragma once

#include "common/Version.h"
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
// database, which is loaded once per survey object.
//
// Where the report's rows come from: host name and kernel release from
// /proc/sys/kernel, the login name from the user database, the board from DMI,
// boot time from btime of /proc/stat, system name and version from os-release,
// processor count and identifier from /proc/cpuinfo, memory from /proc/meminfo
// (swap stands for the page file), virtual memory from the program's own
// address space, drives from the mounted local file systems.
class SystemSurvey
{
public:
    struct ReportOptions {
        QString programVersion = GetVersionString(); // "Wersja programu"
        QLocale locale = QLocale::system();
        QTimeZone zone = QTimeZone::systemTimeZone();
    };

    // The running system.
    SystemSurvey();
    // Another source (a captured machine in tests); it must outlive the survey.
    explicit SystemSurvey(const SurveySource& source);
    SystemSurvey(const SurveySource&&) = delete;

    // The six summary texts. Needs the GUI thread when the computer has no
    // PCI display controller the database names (the OpenGL fall-back).
    ComputerSummary GetComputerInfo() const;
    // Model of installed disk n, counting from 0; empty when there is no such disk.
    QString GetDiskModel(int n) const;
    // The model of the disk that holds path: through its partition and
    // through device mapper or md to the first disk below; an installed disk
    // or a removable one. Where no disk holds it (a loop image, a memory or
    // network file system), the first installed disk's, as GetDiskModel(0).
    QString DiskModelHolding(const QString& path) const;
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
