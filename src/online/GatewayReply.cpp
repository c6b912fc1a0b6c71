/*
 * Finds the charset a Content-Type names and decodes a size-checked reply body with it.
 */
#include "online/GatewayReply.h"

#include <QList>
#include <QStringDecoder>

QByteArray GatewayReply::Charset(const QByteArray& contentType)
{
    // The search runs on a lowered copy so "Charset=" matches too; the value is cut from the
    // original, 8 being the length of "charset=".
    const qsizetype at = contentType.toLower().indexOf("charset=");
    if (at < 0)
        return QByteArrayLiteral("UTF-8");
    // For example, text/plain; charset="utf-8" yields utf-8.
    return contentType.mid(at + 8).split(';').first().trimmed().replace("\"", "");
}

std::optional<QString> GatewayReply::Decode(const QByteArray& contentType, const QByteArray& body)
{
    if (body.size() > kMaxBytes)
        return std::nullopt;
    const QByteArray charset = Charset(contentType);
    QStringDecoder decoder(charset.constData());
    // An unknown charset name falls back to UTF-8.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    return decoder.decode(body);
}
