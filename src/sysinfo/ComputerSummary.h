#pragma once

#include <QString>

// The short description of the computer, filled once at start-up; shown by the
// information panel and sent with uploaded results.
struct ComputerSummary {
    QString CpuName;
    QString RamInfo;
    QString GpuName;
    QString DiskInfo1;
    QString DiskInfo2;
    QString OsName;
};
