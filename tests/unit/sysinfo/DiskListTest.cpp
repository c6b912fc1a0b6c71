#include "FixtureSource.h"

#include "sysinfo/DiskList.h"
#include "sysinfo/PciIdDatabase.h"
#include "sysinfo/SystemSurvey.h"

#include <QFile>

#include <algorithm>

#include <gtest/gtest.h>

namespace
{

PciIdDatabase FixturePci()
{
    QFile file(FixtureSource::FixtureRoot() + QStringLiteral("/pci.ids"));
    return PciIdDatabase(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray());
}

} // namespace

TEST(DiskList, StableNaturalOrder)
{
    const QStringList expected = {QStringLiteral("nvme0n1"), QStringLiteral("nvme2n1"), QStringLiteral("nvme10n1"),
                                  QStringLiteral("sda"),     QStringLiteral("sdb"),     QStringLiteral("sdz"),
                                  QStringLiteral("sdaa"),    QStringLiteral("vda")};
    QStringList names = {expected[6], expected[3], expected[2], expected[7],
                         expected[0], expected[5], expected[1], expected[4]};
    std::sort(names.begin(), names.end(), DiskList::NaturalLess);
    EXPECT_EQ(names, expected);
}

TEST(DiskList, WholeDisksAndModelsOfEachMachine)
{
    const PciIdDatabase pci = FixturePci();
    const struct {
        const char* machine;
        QStringList disks;
        QStringList models;
    } machines[] = {
        // Native NVMe multipath: the namespace hangs below the subsystem, which holds the model.
        {"laptop-nvme", {"nvme0n1"}, {"Samsung SSD 980 PRO 1TB"}},
        // udev's full SATA models beat sysfs's 16 characters; without udev data sysfs is all there is.
        // The USB stick, the DVD drive, md, device mapper and loop devices are not installed disks.
        {"desktop-sata",
         {"nvme0n1", "sda", "sdb", "sdc"},
         {"Samsung SSD 980 PRO 2TB", "Samsung SSD 860 EVO 500GB", "ST2000DM008-2FR102", "WDC WD10EZEX-08W"}},
        // Virtio disks have no model: the controller's PCI name stands in.
        {"vm-virtio",
         {"vda", "vdb", "vdc"},
         {"Red Hat, Inc. Virtio 1.0 block device", "Red Hat, Inc. Virtio 1.0 block device",
          "Red Hat, Inc. Virtio 1.0 block device"}},
    };
    for (const auto& m : machines) {
        const FixtureSource source(QString::fromLatin1(m.machine), {});
        EXPECT_EQ(DiskList::WholeDisks(source), m.disks) << m.machine;
        QStringList models;
        for (const QString& disk : DiskList::WholeDisks(source))
            models.append(DiskList::Model(source, disk, pci));
        EXPECT_EQ(models, m.models) << m.machine;
    }
    // Without the PCI id database a virtio disk has no model at all.
    const FixtureSource vm(QStringLiteral("vm-virtio"), {});
    EXPECT_TRUE(DiskList::Model(vm, QStringLiteral("vda"), PciIdDatabase()).isEmpty());
    EXPECT_TRUE(DiskList::WholeDisks(FixtureSource(QStringLiteral("no-such-machine"), {})).isEmpty());
}

TEST(DiskList, SummaryTextsForOneThreeAndFourDisks)
{
    const struct {
        QStringList models;
        const char* info1;
        const char* info2;
    } cases[] = {
        {{}, "", ""},
        {{"A"}, "A", ""},
        {{"A", "B"}, "A, B", ""},
        {{"A", "B", "C"}, "A, B, ", "C"},
        {{"A", "B", "C", "D"}, "A, B, ", "C, D"},
        {{"A", "B", "C", "D", "E"}, "A, B, ", "C, D"},
    };
    for (const auto& c : cases) {
        ComputerSummary summary;
        SystemSurvey::FillDiskInfo(c.models, summary);
        EXPECT_EQ(summary.DiskInfo1, QString::fromUtf8(c.info1)) << c.models.size();
        EXPECT_EQ(summary.DiskInfo2, QString::fromUtf8(c.info2)) << c.models.size();
    }
}

TEST(DiskList, DiskHoldingAFolderIsFoundThroughPartitionsAndDeviceMapper)
{
    const struct {
        const char* device;
        const char* model;
    } cases[] = {
        {"8:1", "Samsung SSD 860 EVO 500GB"}, // sda1
        {"8:17", "ST2000DM008-2FR102"},       // sdb1
        {"253:0", "WDC WD10EZEX-08W"},        // dm-0 on sdc1
        {"8:49", "DataTraveler 3.0"},         // sdd1, a removable USB stick
        // Not on a disk (a loop image, a memory file system, no answer): the
        // first installed disk, nvme0n1, as before.
        {"7:3", "Samsung SSD 980 PRO 2TB"},
        {"0:45", "Samsung SSD 980 PRO 2TB"},
        {"", "Samsung SSD 980 PRO 2TB"},
    };
    for (const auto& c : cases) {
        FixtureSource::Facts facts;
        facts.devices.insert(QStringLiteral("/home/ania/.cache/kestrova-test/"), QString::fromLatin1(c.device));
        const FixtureSource source(QStringLiteral("desktop-sata"), facts);
        EXPECT_EQ(SystemSurvey(source).DiskModelHolding(QStringLiteral("/home/ania/.cache/kestrova-test/")),
                  QString::fromLatin1(c.model))
            << c.device;
    }
}
