#pragma once

#include <QByteArray>
#include <QString>

// The Windows-1250 (Central European) code page. The web service and values
// stored by earlier Windows versions of the program work on these bytes, so the
// same text must give the same bytes here.
class Windows1250
{
public:
    // Characters without a Windows-1250 code become '?'.
    static QByteArray Encode(const QString& text);
    // Bytes without a character (0x81, 0x83, 0x88, 0x90, 0x98) become U+FFFD.
    static QString Decode(const QByteArray& bytes);
};
