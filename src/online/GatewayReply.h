#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The text of a gateway reply body: decoded with the charset its Content-Type
// names (UTF-8 when it names none or one we do not know). Nothing when the body
// is larger than a gateway reply may be.
class GatewayReply
{
public:
    static constexpr qint64 kMaxBytes = 64 * 1024;

    static std::optional<QString> Decode(const QByteArray& contentType, const QByteArray& body);
    // The charset parameter of a Content-Type value, without quotes; "UTF-8" when absent.
    static QByteArray Charset(const QByteArray& contentType);
};
