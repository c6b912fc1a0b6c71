/*
 * Looks up vendor and device names in raw pci.ids bytes by searching the text on each call; no
 * index is built. FindVendor locates a vendor line by its four lower-case hex digits and two
 * spaces. DeviceName scans the indented lines that follow that vendor line. ProductName joins both
 * names and prefers their bracketed short forms.
 */
#include "sysinfo/PciIdDatabase.h"

#include "sysinfo/CollapseSpaces.h"

namespace
{

QByteArray Hex4(quint16 id)
{
    // Lower-case hex padded to four digits, e.g. 0x1f gives "001f".
    return QByteArray::number(id, 16).rightJustified(4, '0');
}

qsizetype LineEnd(const QByteArray& text, qsizetype from)
{
    const qsizetype end = text.indexOf('\n', from);
    return end < 0 ? text.size() : end;
}

// "Advanced Micro Devices, Inc. [AMD/ATI]" -> "AMD/ATI"; names without brackets stay whole.
QString BracketedOrWhole(const QString& name)
{
    const qsizetype open = name.lastIndexOf(u'[');
    const qsizetype close = name.lastIndexOf(u']');
    // The brackets must end the name and hold at least one character, so "X []" stays whole.
    if (open >= 0 && close > open + 1 && close == name.size() - 1)
        return name.mid(open + 1, close - open - 1).trimmed();
    return name;
}

} // namespace

qsizetype PciIdDatabase::FindVendor(quint16 vendor) const
{
    // The key must start a line and be followed by two spaces, as vendor lines are written. Device
    // lines begin with a tab and so never match.
    const QByteArray key = Hex4(vendor) + "  ";
    if (text_.startsWith(key))
        return 0;
    const qsizetype at = text_.indexOf('\n' + key);
    return at < 0 ? -1 : at + 1;
}

QString PciIdDatabase::VendorName(quint16 vendor) const
{
    const qsizetype at = FindVendor(vendor);
    if (at < 0)
        return {};
    // The name begins after the four hex digits and two spaces, six bytes into the line.
    return QString::fromUtf8(text_.mid(at + 6, LineEnd(text_, at) - at - 6)).trimmed();
}

QString PciIdDatabase::DeviceName(quint16 vendor, quint16 device) const
{
    const qsizetype vendorAt = FindVendor(vendor);
    if (vendorAt < 0)
        return {};
    const QByteArray key = Hex4(device);
    qsizetype line = LineEnd(text_, vendorAt) + 1;
    while (line < text_.size()) {
        const qsizetype end = LineEnd(text_, line);
        const QByteArray row = text_.mid(line, end - line);
        // The vendor's block ends at the next line that is neither indented, blank nor a comment.
        if (!row.isEmpty() && row[0] != '\t' && row[0] != '#')
            break;
        // Only single-tab lines are devices; double-tab lines are passed over. The layout is a
        // tab, four hex digits, two spaces, then the name from byte 7.
        if (row.size() > 7 && row[0] == '\t' && row[1] != '\t' && row.mid(1, 4).toLower() == key &&
            row.mid(5, 2) == "  ")
            return QString::fromUtf8(row.mid(7)).trimmed();
        line = end + 1;
    }
    return {};
}

QString PciIdDatabase::ProductName(quint16 vendor, quint16 device) const
{
    const QString deviceName = DeviceName(vendor, device);
    if (deviceName.isEmpty())
        return {};
    const QString vendorName = BracketedOrWhole(VendorName(vendor));
    // Example: vendor "Vendor Inc. [VI]" and device "Chip 12 [Model X]" give "VI Model X".
    return CollapseSpaces((vendorName + u' ' + BracketedOrWhole(deviceName)).trimmed());
}
