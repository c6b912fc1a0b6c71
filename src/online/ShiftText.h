#pragma once

#include <QByteArray>
#include <QString>

// The reversible scrambler of passwords stored as text by earlier versions.
// Byte p (counting from 1) is shifted by key byte (p mod n), counting from 1,
// and not at all when p mod n is 0; arithmetic is modulo 256.
class ShiftText
{
public:
    enum class Direction { Encode, Decode };

    static QByteArray Apply(const QByteArray& text, const QByteArray& key, Direction direction);
    // The same over the Windows-1250 bytes of the texts.
    static QString Apply(const QString& text, const QString& key, Direction direction);
};
