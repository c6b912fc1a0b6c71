#pragma once

#include <QByteArray>
#include <QString>

// MD5 of the text's Windows-1250 bytes as 32 lower-case hexadecimal digits.
QString Md5Hex(const QString& text);
// MD5 of raw bytes as 32 lower-case hexadecimal digits.
QString Md5HexOfBytes(const QByteArray& bytes);
