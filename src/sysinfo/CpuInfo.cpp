/*
 * Reads /proc/cpuinfo text line by line. Numeric "processor" lines are counted over the whole
 * text, while the named fields come only from the first block, which ends at the first blank line
 * after a processor line has been counted. Where "model name" is missing, a "Processor" or "cpu"
 * field stands in for it.
 */
#include "sysinfo/CpuInfo.h"

#include <QStringList>

namespace
{

// "key<tabs>: value" with the key trimmed.
bool SplitField(const QString& line, QString& key, QString& value)
{
    // Only the first colon splits, so a value holding colons stays whole.
    const qsizetype colon = line.indexOf(u':');
    if (colon < 0)
        return false;
    key = line.left(colon).trimmed();
    value = line.mid(colon + 1).trimmed();
    return true;
}

} // namespace

CpuInfo CpuInfo::Parse(const QString& text)
{
    CpuInfo info;
    QString fallbackName;
    bool firstBlock = true;
    const QStringList lines = text.split(u'\n');
    for (const QString& line : lines) {
        QString key, value;
        // A blank line before any processor line leaves firstBlock set, so fields printed ahead of
        // the first processor line are still read.
        if (line.trimmed().isEmpty()) {
            // Fields of later processors repeat the first one's; only the count matters there.
            if (info.processorCount > 0)
                firstBlock = false;
            continue;
        }
        if (!SplitField(line, key, value))
            continue;
        if (key == u"processor") {
            bool isNumber = false;
            value.toInt(&isNumber);
            // Only a numeric value counts a processor; any other value falls through to the field
            // checks below.
            if (isNumber) {
                ++info.processorCount;
                continue;
            }
            // Older ARM kernels put the processor's name under "Processor".
        }
        if (!firstBlock)
            continue;
        // Each field keeps the first value seen, because a later repeat finds it already filled.
        if (key == u"model name" && info.modelName.isEmpty())
            info.modelName = value;
        else if ((key == u"Processor" || key == u"cpu") && fallbackName.isEmpty())
            fallbackName = value;
        else if (key == u"vendor_id" && info.vendorId.isEmpty())
            info.vendorId = value;
        else if (key == u"cpu family" && info.family.isEmpty())
            info.family = value;
        else if (key == u"model" && info.model.isEmpty())
            info.model = value;
        else if (key == u"stepping" && info.stepping.isEmpty())
            info.stepping = value;
    }
    // The fallback name is used only when no "model name" line was found.
    if (info.modelName.isEmpty())
        info.modelName = fallbackName;
    return info;
}
