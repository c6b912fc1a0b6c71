#pragma once

#include "online/GatewayReply.h"
#include "online/ServiceSettings.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Posts ordered name=value fields to the service's gateway and returns the
// reply body, or nothing on any failure (no connection, TLS, error status,
// redirect limit, a redirect to another address, time-out, oversized reply). Synchronous for the caller: a
// local event loop runs meanwhile that lets timers and painting through but
// no user input, under the wait cursor. Cookies are kept in memory for the client's life.
// Redirects within the service are followed here, not by Qt, at most kMaxRedirects per call.
class GatewayClient : public QObject
{
    Q_OBJECT
public:
    // No data for this long (connecting included) fails the request.
    static constexpr int kDefaultStallTimeoutMs = 10000;
    // The whole request may take at most this long.
    static constexpr int kDefaultTotalTimeoutMs = 15000;
    static constexpr qint64 kMaxReplyBytes = GatewayReply::kMaxBytes;
    static constexpr int kMaxRedirects = 15;

    explicit GatewayClient(const ServiceSettings& settings, QObject* parent = nullptr);

    void SetTimeouts(int stallMs, int totalMs);
    // The Accept header of gateway requests.
    void SetAccept(const QByteArray& accept) { accept_ = accept; }

    std::optional<QString> Post(const QStringList& fields);
    // A HEAD request for a path on the service, redirects not followed: the
    // status, or nothing when no reply came.
    std::optional<int> Head(const QString& path, const QByteArray& userAgent);

private:
    // One request of a gateway call: the reply to one address, redirects not followed.
    struct Hop {
        bool Answered = false; // a complete, undamaged reply within the limits came
        int Status = 0;
        QUrl Location; // where a redirect leads, resolved against the address asked
        QByteArray ContentType;
        QByteArray Body;
    };

    bool Usable(const QUrl& url) const;
    // Runs the local event loop until the reply ends or the deadline passes.
    void Wait(QNetworkReply* reply, const QDeadlineTimer& deadline);
    Hop Send(const QUrl& url, const QByteArray* body, const QDeadlineTimer& deadline);

    ServiceSettings settings_;
    QNetworkAccessManager manager_;
    QSslConfiguration ssl_;
    int stallMs_ = kDefaultStallTimeoutMs;
    int totalMs_ = kDefaultTotalTimeoutMs;
    QByteArray accept_ = "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
    bool busy_ = false;
};
