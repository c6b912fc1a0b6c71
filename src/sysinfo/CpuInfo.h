#pragma once

#include <QString>

// What /proc/cpuinfo says about the first processor, and how many logical
// processors it lists.
struct CpuInfo {
    QString modelName; // "model name", or the name field of architectures without it
    QString vendorId;
    QString family; // empty where the architecture has no such field
    QString model;
    QString stepping;
    int processorCount = 0;

    static CpuInfo Parse(const QString& text);
};
