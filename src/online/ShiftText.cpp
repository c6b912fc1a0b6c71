/*
 * Shifts each byte by a key byte to scramble or unscramble, over Windows-1250 bytes for strings.
 */
#include "online/ShiftText.h"

#include "common/Windows1250.h"

QByteArray ShiftText::Apply(const QByteArray& text, const QByteArray& key, Direction direction)
{
    QByteArray out(text.size(), '\0');
    const qsizetype n = key.size();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype p = i + 1;
        // An empty key shifts nothing rather than dividing by zero.
        const int k = (n == 0 || p % n == 0) ? 0 : static_cast<unsigned char>(key[p % n - 1]);
        const int c = static_cast<unsigned char>(text[i]);
        const int shifted = direction == Direction::Encode ? c + k : c - k;
        // Wraps both ways: 250 + 10 gives 4, and 4 - 10 gives -6, brought back to 250.
        out[i] = static_cast<char>(static_cast<unsigned char>((shifted % 256 + 256) % 256));
    }
    return out;
}

QString ShiftText::Apply(const QString& text, const QString& key, Direction direction)
{
    return Windows1250::Decode(Apply(Windows1250::Encode(text), Windows1250::Encode(key), direction));
}
