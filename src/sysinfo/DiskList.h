#pragma once

#include <QString>
#include <QStringList>

class PciIdDatabase;
class SurveySource;

// The computer's installed disks: whole block devices backed by hardware, in a
// stable order, and the model name of each.
class DiskList
{
public:
    // Names under /sys/block that are installed disks: no memory or loop
    // devices, no partitions, no removable media. Sorted so that sda < sdb <
    // sdaa and nvme2n1 < nvme10n1.
    static QStringList WholeDisks(const SurveySource& source);
    // The disk's model: udev's full model text when udev recorded one (sysfs
    // cuts SCSI models to 16 characters), else sysfs device/model or, for NVMe,
    // the controller's, else the PCI name of the disk's controller (virtio).
    // Empty when none is known.
    static QString Model(const SurveySource& source, const QString& name, const PciIdDatabase& pci);
    static bool NaturalLess(const QString& a, const QString& b);
};
