/*
 * Copies the text one character at a time, dropping each space that follows a space.
 */
#include "sysinfo/CollapseSpaces.h"

QString CollapseSpaces(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == u' ' && out.endsWith(u' '))
            continue;
        out.append(c);
    }
    return out;
}
