#include "FuzzInput.h"
#include "archive/SevenZipExtractor.h"

// Stored entry paths: what is accepted stays below the destination.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Entry names come from the archive library as C strings: they end at the first NUL.
    const QString stored = QString::fromUtf8(fuzz::Bytes(data, size).split('\0').first());
    const QString name = SevenZipExtractor::TargetName(stored);
    fuzz::Require(!name.contains(QLatin1Char('/')) && name != QLatin1String("..") && name != QLatin1String("."),
                  "a flat name is one plain file name");
    const QString relative = SevenZipExtractor::RelativePath(stored);
    if (!relative.isEmpty()) {
        fuzz::Require(!relative.startsWith(QLatin1Char('/')), "a relative path");
        for (const QString& part : relative.split(QLatin1Char('/')))
            fuzz::Require(!part.isEmpty() && part != QLatin1String("..") && part != QLatin1String("."),
                          "every component names an entry below the destination");
    }
    return 0;
}
