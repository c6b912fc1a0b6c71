/*
 * Encodes form fields for gateway bodies: each byte of the text's UTF-8 form is kept, turned into
 * '+' or written as a %XX escape, and name=value lines are joined with '&'.
 */
#include "online/FormEncoding.h"

QByteArray FormEncoding::EncodeComponent(const QString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QByteArray utf8 = text.toUtf8();
    // At most three output bytes for each input byte.
    out.reserve(utf8.size() * 3);
    for (const char c : utf8) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == '*' || b == '-' ||
            b == '.' || b == '_') {
            out.append(static_cast<char>(b));
        } else if (b == ' ') {
            out.append('+');
        } else {
            out.append('%');
            // High nibble, then low: 'é' is UTF-8 C3 A9 and becomes "%C3%A9".
            out.append(hex[b >> 4]);
            out.append(hex[b & 0x0F]);
        }
    }
    return out;
}

QByteArray FormEncoding::EncodeBody(const QStringList& lines)
{
    QByteArray body;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        if (i > 0)
            body.append('&');
        const QString& line = lines[i];
        // Only the first '=' splits: "a=b=c" gives name "a" and value "b%3Dc".
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            body.append(EncodeComponent(line));
        } else {
            body.append(EncodeComponent(line.left(eq)));
            body.append('=');
            body.append(EncodeComponent(line.mid(eq + 1)));
        }
    }
    return body;
}
