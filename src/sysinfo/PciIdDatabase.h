#pragma once

#include <QByteArray>
#include <QString>

// Names of PCI vendors and devices from the text of the PCI id database
// (pci.ids: "vvvv  Vendor" lines, each followed by "\tdddd  Device" lines).
class PciIdDatabase
{
public:
    explicit PciIdDatabase(QByteArray text = {}) : text_(std::move(text)) {}

    bool IsEmpty() const { return text_.isEmpty(); }
    // Empty when the id is not listed. Ids are compared without regard to case.
    QString VendorName(quint16 vendor) const;
    QString DeviceName(quint16 vendor, quint16 device) const;
    // The name a user knows the device by: the vendor's short name and the
    // device's marketing name where the database gives them in brackets, e.g.
    // "NVIDIA Corporation GeForce GTX 1060 6GB". Empty when the device is not listed.
    QString ProductName(quint16 vendor, quint16 device) const;

private:
    // Offset of the vendor's line, or -1.
    qsizetype FindVendor(quint16 vendor) const;

    QByteArray text_;
};
