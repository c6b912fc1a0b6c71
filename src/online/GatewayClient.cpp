#include "online/GatewayClient.h"

#include "online/FormEncoding.h"
#include "online/GatewayReply.h"
#include "online/ServiceTls.h"
#include "platform/WaitCursor.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

GatewayClient::GatewayClient(const ServiceSettings& settings, QObject* parent) : QObject(parent), settings_(settings)
{
    ssl_ = ServiceTls::Configuration(settings_);
    // Each redirect is checked against the service's own address (see Post).
    manager_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

void GatewayClient::SetTimeouts(int stallMs, int totalMs)
{
    stallMs_ = stallMs;
    totalMs_ = totalMs;
}

// The password hash and the token travel in these requests: never in clear.
bool GatewayClient::Usable(const QUrl& url) const
{
    return !busy_ && url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

void GatewayClient::Wait(QNetworkReply* reply)
{
    busy_ = true;
    // The user cannot do anything meanwhile: say so.
    const WaitCursor waiting;
    QEventLoop loop;
    QTimer total;
    total.setSingleShot(true);
    connect(&total, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    total.start(totalMs_);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    total.stop();
    busy_ = false;
}

std::optional<int> GatewayClient::Head(const QString& path, const QByteArray& userAgent)
{
    const QUrl url(settings_.BaseAddress + path);
    if (!Usable(url))
        return std::nullopt;
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(stallMs_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("User-Agent", userAgent);
    QNetworkReply* reply = manager_.head(request);
    Wait(reply);
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<int> result;
    if (status.isValid())
        result = status.toInt();
    reply->disconnect();
    reply->deleteLater();
    return result;
}

std::optional<QString> GatewayClient::Post(const QStringList& fields)
{
    const QUrl url(settings_.GatewayAddress());
    if (!Usable(url))
        return std::nullopt;

    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(stallMs_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", accept_);
    request.setRawHeader("User-Agent", settings_.ClientToken.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));

    QNetworkReply* reply = manager_.post(request, FormEncoding::EncodeBody(fields));
    bool tooLarge = false;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 expected) {
        if (received > MaxReplyBytes || expected > MaxReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    // The body carries the password hash: it may follow a redirect only to the same scheme, host and port.
    connect(reply, &QNetworkReply::redirected, reply, [reply, url](const QUrl& target) {
        const QUrl next = url.resolved(target);
        if (next.scheme() == url.scheme() && next.host().compare(url.host(), Qt::CaseInsensitive) == 0 &&
            next.port(443) == url.port(443))
            emit reply->redirectAllowed();
        else
            reply->abort();
    });
    Wait(reply);

    std::optional<QString> result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && !tooLarge && status >= 200 && status < 300) {
        result = GatewayReply::Decode(reply->header(QNetworkRequest::ContentTypeHeader).toByteArray(),
                                      reply->read(MaxReplyBytes + 1));
    }
    reply->disconnect();
    reply->deleteLater();
    return result;
}
