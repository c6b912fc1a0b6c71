#include "online/GatewayClient.h"

#include "online/FormEncoding.h"

#include <QEventLoop>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

GatewayClient::GatewayClient(const ServiceSettings& settings, QObject* parent) : QObject(parent), settings_(settings)
{
    ssl_ = QSslConfiguration::defaultConfiguration();
    ssl_.setProtocol(QSsl::TlsV1_2OrLater);
    ssl_.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    if (!settings_.CaFile.isEmpty())
        authorities += QSslCertificate::fromPath(settings_.CaFile, QSsl::Pem);
    ssl_.setCaCertificates(authorities);
    // Each redirect is checked against the service's own address (see Post).
    manager_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

void GatewayClient::SetTimeouts(int stallMs, int totalMs)
{
    stallMs_ = stallMs;
    totalMs_ = totalMs;
}

std::optional<QString> GatewayClient::Post(const QStringList& fields)
{
    const QUrl url(settings_.GatewayAddress());
    // The password hash and the token travel in this request: never in clear.
    if (busy_ || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return std::nullopt;

    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    request.setTransferTimeout(stallMs_);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setRawHeader("User-Agent", settings_.ClientToken.toLatin1());
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/x-www-form-urlencoded"));

    busy_ = true;
    QNetworkReply* reply = manager_.post(request, FormEncoding::EncodeBody(fields));
    bool tooLarge = false;
    QEventLoop loop;
    QTimer total;
    total.setSingleShot(true);
    connect(&total, &QTimer::timeout, reply, &QNetworkReply::abort);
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
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    total.start(totalMs_);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    total.stop();
    busy_ = false;

    std::optional<QString> result;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() == QNetworkReply::NoError && !tooLarge && status >= 200 && status < 300) {
        const QByteArray body = reply->read(MaxReplyBytes + 1);
        if (body.size() <= MaxReplyBytes) {
            QByteArray charset = "UTF-8";
            const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
            const qsizetype at = contentType.toLower().indexOf("charset=");
            if (at >= 0)
                charset = contentType.mid(at + 8).split(';').first().trimmed().replace("\"", "");
            QStringDecoder decoder(charset.constData());
            if (!decoder.isValid())
                decoder = QStringDecoder(QStringDecoder::Utf8);
            result = decoder.decode(body);
        }
    }
    reply->disconnect();
    reply->deleteLater();
    return result;
}
