#pragma once

#include "online/ServiceSettings.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>

class QNetworkReply;

// Fetches a file from the service into a local file, fresh from the server
// (no cache), in the background with progress on the owner's thread. The
// download is complete only when the reply was 200 with a Content-Length and
// exactly that many bytes arrived; anything else is a failure, and so is a
// download that stalls or outlasts the settings' time limit.
class ArchiveDownload : public QObject
{
    Q_OBJECT
public:
    // No data for this long (connecting included) fails the download.
    static constexpr int kStallTimeoutMs = 30000;

    ArchiveDownload(const ServiceSettings& settings, QObject* parent = nullptr);

    // Starts fetching path of the service into target, which is replaced.
    // False, with nothing started, while a download runs or when the address
    // is not HTTPS or the target cannot be created.
    bool Start(const QString& path, const QString& target, const QByteArray& userAgent);
    bool Running() const { return !reply_.isNull(); }

signals:
    void Progress(qint64 total, qint64 received);
    void Finished(bool complete);

private:
    void Receive();
    void Finish();

    QSslConfiguration ssl_;
    QString baseAddress_;
    int limitMs_;
    QNetworkAccessManager manager_;
    QPointer<QNetworkReply> reply_;
    QFile file_;
    // A server that sends a byte now and then never stalls: the whole
    // download has a limit of its own.
    QTimer deadline_;
    qint64 written_ = 0;
    bool writeFailed_ = false;
};
