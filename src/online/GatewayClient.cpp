#include "online/GatewayClient.h"

#include "online/FormEncoding.h"
#include "online/GatewayReply.h"
#include "online/ServiceTls.h"
#include "skin/WaitCursor.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

GatewayClient::GatewayClient(const ServiceSettings& settings, QObject* parent) : QObject(parent), settings_(settings)
{
    ssl_ = ServiceTls::Configuration(settings_);
    // No request follows a redirect on its own: Post follows them itself, each one checked against the
    // service's own address, and Head reports them.
    manager_.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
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

void GatewayClient::Wait(QNetworkReply* reply, const QDeadlineTimer& deadline)
{
    busy_ = true;
    // The user cannot do anything meanwhile: say so.
    const WaitCursor waiting;
    QEventLoop loop;
    QTimer total;
    total.setSingleShot(true);
    connect(&total, &QTimer::timeout, reply, &QNetworkReply::abort);
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    total.start(std::chrono::milliseconds(deadline.remainingTime()));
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
    request.setTransferTimeout(stallMs_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("User-Agent", userAgent);
    QNetworkReply* reply = manager_.head(request);
    Wait(reply, QDeadlineTimer(totalMs_));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<int> result;
    if (status.isValid())
        result = status.toInt();
    reply->disconnect();
    reply->deleteLater();
    return result;
}

namespace
{

bool IsRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The body carries the password hash: a redirect may lead only to the same scheme, host and port.
bool SameService(const QUrl& from, const QUrl& to)
{
    return to.scheme() == from.scheme() && to.host().compare(from.host(), Qt::CaseInsensitive) == 0 &&
           to.port(443) == from.port(443);
}

} // namespace

std::optional<QString> GatewayClient::Post(const QStringList& fields)
{
    const QUrl gateway(settings_.GatewayAddress());
    if (!Usable(gateway))
        return std::nullopt;

    // Every redirect of one call shares its time limit.
    const QDeadlineTimer deadline(totalMs_);
    const QByteArray body = FormEncoding::EncodeBody(fields);
    QUrl url = gateway;
    bool post = true;
    for (int redirects = 0;; ++redirects) {
        const Hop hop = Send(url, post ? &body : nullptr, deadline);
        if (!hop.Answered)
            return std::nullopt;
        if (IsRedirect(hop.Status)) {
            if (redirects == kMaxRedirects || !hop.Location.isValid() || !SameService(gateway, hop.Location))
                return std::nullopt;
            // As browsers do: 307 and 308 repeat the POST, the others fetch the new address.
            post = post && (hop.Status == 307 || hop.Status == 308);
            url = hop.Location;
            continue;
        }
        if (hop.Status < 200 || hop.Status >= 300)
            return std::nullopt;
        return GatewayReply::Decode(hop.ContentType, hop.Body);
    }
}

GatewayClient::Hop GatewayClient::Send(const QUrl& url, const QByteArray* body, const QDeadlineTimer& deadline)
{
    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    request.setTransferTimeout(stallMs_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", accept_);
    request.setRawHeader("User-Agent", settings_.ClientToken.toLatin1());

    QNetworkReply* reply = nullptr;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));
        reply = manager_.post(request, *body);
    } else {
        reply = manager_.get(request);
    }
    bool tooLarge = false;
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply, &tooLarge](qint64 received, qint64 expected) {
        if (received > kMaxReplyBytes || expected > kMaxReplyBytes) {
            tooLarge = true;
            reply->abort();
        }
    });
    Wait(reply, deadline);

    Hop hop;
    hop.Status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Qt counts an error status (4xx, 5xx) as an error too: such a reply fails the call.
    hop.Answered = reply->error() == QNetworkReply::NoError && !tooLarge && hop.Status > 0;
    // A redirect without a Location names an empty address, which would resolve to the one just asked.
    const QUrl target = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (target.isValid())
        hop.Location = url.resolved(target);
    if (hop.Answered) {
        hop.ContentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        hop.Body = reply->read(kMaxReplyBytes + 1);
    }
    reply->disconnect();
    reply->deleteLater();
    return hop;
}
