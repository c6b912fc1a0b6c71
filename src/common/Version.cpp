/*
 * Returns the KESTROVA_VERSION_STRING that BuildVersion.h defines.
 */
#include "common/Version.h"

#include "common/BuildVersion.h"

QString GetVersionString()
{
    return QStringLiteral(KESTROVA_VERSION_STRING);
}
