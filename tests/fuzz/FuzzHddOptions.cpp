/*
 * Fuzzes the hdd command-line parser.
 */
#include "FuzzInput.h"
#include "hdd/HddConfig.h"
#include "hdd/HddOptions.h"

#include <QCoreApplication>

// Arguments are separated by NUL bytes, as in /proc/<pid>/cmdline.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A fixed program name comes first, as in argv; an input with no NUL becomes one argument.
    QStringList arguments{QStringLiteral("hdd")};
    for (const QByteArray& part : fuzz::Bytes(data, size).split('\0'))
        arguments.append(QString::fromUtf8(part));
    const HddOptions options = HddOptions::Parse(arguments);
    // Any size the parser accepts must lie in 1..kFullSizeMiB.
    fuzz::Require(!options.error.isEmpty() || (options.sizeMiB >= 1 && options.sizeMiB <= HddConfig::kFullSizeMiB),
                  "an accepted size is within range");
    return 0;
}
