/*
 * Splits mount-table text into source, mount point and type entries, and classifies entries and
 * device names. Parse takes the first three space-separated fields of each non-empty line and
 * undoes the kernel's octal escapes in the first two. OnBlockDevice and IsVirtualDeviceName are
 * stateless checks on the results.
 */
#include "sysinfo/MountTable.h"

#include <QStringList>

namespace
{

// The kernel writes space, tab, newline and backslash in paths as \ooo.
QString Unescape(const QString& field)
{
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        // An escape is decoded only when three characters follow the backslash. For example,
        // "my\040disk" becomes "my disk".
        if (field[i] == u'\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            // Non-octal digits fail the conversion, and values of 256 and above such as \777 are
            // refused; in both cases the backslash is copied as written.
            if (ok && code >= 0 && code < 256) {
                out.append(QChar(code));
                i += 3;
                continue;
            }
        }
        out.append(field[i]);
    }
    return out;
}

} // namespace

QVector<MountTable::Entry> MountTable::Parse(const QString& text)
{
    QVector<Entry> entries;
    const QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        const QStringList fields = line.split(u' ', Qt::SkipEmptyParts);
        // Lines with fewer than three fields are skipped. The type is kept as written, without
        // unescaping.
        if (fields.size() < 3)
            continue;
        entries.append({Unescape(fields[0]), Unescape(fields[1]), fields[2]});
    }
    return entries;
}

bool MountTable::OnBlockDevice(const Entry& entry)
{
    static const QStringList networkTypes = {
        QStringLiteral("nfs"),   QStringLiteral("nfs4"),  QStringLiteral("cifs"),       QStringLiteral("smb3"),
        QStringLiteral("smbfs"), QStringLiteral("9p"),    QStringLiteral("ceph"),       QStringLiteral("glusterfs"),
        QStringLiteral("afs"),   QStringLiteral("ncpfs"), QStringLiteral("fuse.sshfs"),
    };
    // A source under /dev/ still fails when its type is one of the network types above.
    return entry.source.startsWith(QStringLiteral("/dev/")) && !networkTypes.contains(entry.type);
}

bool MountTable::IsVirtualDeviceName(const QString& name)
{
    static const QStringList prefixes = {QStringLiteral("loop"), QStringLiteral("ram"), QStringLiteral("zram"),
                                         QStringLiteral("nbd")};
    // Matching is by prefix, so "loop0" and "zram1" count, and so does any name that merely begins
    // with one of these.
    for (const QString& prefix : prefixes)
        if (name.startsWith(prefix))
            return true;
    return false;
}
