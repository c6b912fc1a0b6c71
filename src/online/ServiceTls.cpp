/*
 * Builds the TLS configuration for service requests from Qt's defaults, requiring TLS 1.2 or later
 * and peer verification.
 */
#include "online/ServiceTls.h"

#include <QList>
#include <QSslCertificate>

QSslConfiguration ServiceTls::Configuration(const ServiceSettings& settings)
{
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setProtocol(QSsl::TlsV1_2OrLater);
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    QList<QSslCertificate> authorities = QSslConfiguration::systemCaCertificates();
    // CaFile's certificates are added to the system authorities, not put in their place.
    if (!settings.CaFile.isEmpty())
        authorities += QSslCertificate::fromPath(settings.CaFile, QSsl::Pem);
    ssl.setCaCertificates(authorities);
    return ssl;
}
