/*
 * Downloads one file from the service over HTTPS into a freshly created local file. Start checks
 * the address and creates the file, then issues a GET with manual redirects, no caching and no
 * compression, and arms the overall deadline. Receive writes each arriving chunk and reports
 * progress. Finish drains the rest, decides whether the download is complete, and releases the
 * reply before emitting Finished, so a handler may start another download.
 */
#include "updater/ArchiveDownload.h"

#include "online/ServiceTls.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

ArchiveDownload::ArchiveDownload(const ServiceSettings& settings, QObject* parent)
    : QObject(parent), ssl_(ServiceTls::Configuration(settings)), baseAddress_(settings.BaseAddress),
      limitMs_(settings.UpdateDownloadLimitMs)
{
    deadline_.setSingleShot(true);
    // Aborting makes the reply finish with an error, so Finish reports the overrun as a failure.
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (reply_)
            reply_->abort();
    });
}

bool ArchiveDownload::Start(const QString& path, const QString& target, const QByteArray& userAgent)
{
    const QUrl url(baseAddress_ + path);
    // What arrives here is unpacked over the program: never over plain HTTP.
    if (Running() || !url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty())
        return false;
    // A fresh file: whatever stood at the name (a left-over, a link) is not
    // written through.
    QFile::remove(target);
    file_.setFileName(target);
    // NewOnly fails if something has reappeared at the name since the remove.
    if (!file_.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    written_ = 0;
    writeFailed_ = false;

    QNetworkRequest request(url);
    request.setSslConfiguration(ssl_);
    // A redirect is not followed: its 3xx status fails the 200 check in Finish.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    request.setRawHeader("Cache-Control", "no-cache");
    request.setRawHeader("Accept", "*/*");
    // The length sent must be the length of the file, not of a packed form.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("User-Agent", userAgent);
    request.setTransferTimeout(kStallTimeoutMs);
    reply_ = manager_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &ArchiveDownload::Receive);
    connect(reply_, &QNetworkReply::finished, this, &ArchiveDownload::Finish);
    deadline_.start(limitMs_);
    return true;
}

void ArchiveDownload::Receive()
{
    if (!reply_)
        return;
    // The data is read even after a write failure, so the reply's buffer does not keep growing.
    const QByteArray piece = reply_->readAll();
    if (writeFailed_)
        return;
    if (file_.write(piece) != piece.size()) {
        writeFailed_ = true;
        reply_->abort();
        return;
    }
    written_ += piece.size();
    const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
    // Total is -1 when the server sent no Content-Length.
    emit Progress(length.isValid() ? length.toLongLong() : -1, written_);
}

void ArchiveDownload::Finish()
{
    QNetworkReply* reply = reply_;
    if (!reply)
        return;
    deadline_.stop();
    // Picks up bytes that arrived after the last readyRead.
    Receive();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    const bool complete = reply->error() == QNetworkReply::NoError && status == 200 && length.isValid() &&
                          length.toLongLong() == written_ && !writeFailed_ && file_.flush();
    file_.close();
    // Cleared before the emit, so Running() is false inside Finished handlers.
    reply_ = nullptr;
    reply->disconnect(this);
    reply->deleteLater();
    emit Finished(complete);
}
