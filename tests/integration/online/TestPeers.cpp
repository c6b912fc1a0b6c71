/*
 * Helpers for the online tests: they create a Qt application object when none exists, build
 * service settings aimed at a loopback HTTPS port with fixed test credentials, and make blocking
 * HTTPS requests that trust only a given CA file. Each request gets its own QNetworkAccessManager
 * and waits in a local QEventLoop until the reply finishes. It then reads the status, body and
 * length, and deletes the reply. Get is GetBytes with the body decoded as UTF-8. The local event
 * loops need the application object that EnsureApplication provides.
 */
#include "TestPeers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>

namespace TestPeers
{

void EnsureApplication()
{
    // A second call must not create a second application object.
    if (QCoreApplication::instance())
        return;
    // Static because QCoreApplication keeps references to argc and argv, which must outlive it.
    static int argc = 1;
    static char name[] = "online_tests";
    static char* argv[] = {name, nullptr};
    new QCoreApplication(argc, argv);
}

ServiceSettings SettingsFor(int port, const QString& caFile)
{
    ServiceSettings s = ServiceSettings::Defaults();
    s.BaseAddress = QStringLiteral("https://127.0.0.1:%1").arg(port);
    s.ClientToken = QStringLiteral("TestToken0123456789abcdefABCDEF01");
    s.ServiceSalt = QStringLiteral("s4LtTest");
    s.StoreKey = QStringLiteral("K3y!of#twenty$chars.");
    s.SiblingAddress = QStringLiteral("https://sibling.example");
    s.CaFile = caFile;
    return s;
}

namespace
{
QNetworkRequest RequestFor(const QString& address, const QString& caFile)
{
    QNetworkRequest request{QUrl(address)};
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    // This replaces the default CA list, so a server signed by any other authority fails the
    // handshake.
    ssl.setCaCertificates(QSslCertificate::fromPath(caFile));
    request.setSslConfiguration(ssl);
    // A peer that sends nothing for 10 s ends the wait with an error instead of hanging the test.
    request.setTransferTimeout(10000);
    // Asking for no compression keeps the body read and the Content-Length describing the same
    // bytes.
    request.setRawHeader("Accept-Encoding", "identity");
    return request;
}

void WaitFor(QNetworkReply* reply)
{
    QEventLoop loop;
    // finished is also emitted on errors and timeouts, so the loop always ends.
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
}
} // namespace

std::pair<int, QString> Get(const QString& address, const QString& caFile)
{
    const auto [status, body, length] = GetBytes(address, caFile);
    return {status, QString::fromUtf8(body)};
}

std::pair<int, QString> PostForm(const QString& address, const QByteArray& body, const QString& caFile)
{
    QNetworkAccessManager manager;
    QNetworkRequest request = RequestFor(address, caFile);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QNetworkReply* reply = manager.post(request, body);
    WaitFor(reply);
    // This is 0 when no HTTP response arrived, for example after a failed TLS handshake.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString page = QString::fromUtf8(reply->readAll());
    delete reply;
    return {status, page};
}

std::tuple<int, QByteArray, qint64> GetBytes(const QString& address, const QString& caFile)
{
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(RequestFor(address, caFile));
    WaitFor(reply);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QByteArray body = reply->readAll();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    delete reply;
    // A reply without the header, such as a chunked one, gives -1.
    return {status, body, length.isValid() ? length.toLongLong() : -1};
}

} // namespace TestPeers
