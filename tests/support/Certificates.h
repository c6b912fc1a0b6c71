#pragma once

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace TestPeers
{

// A certificate authority and a server certificate for 127.0.0.1, made with
// the openssl tool by scripts/make-test-certs.
struct Certificates {
    QTemporaryDir Folder;
    QString CaFile() const { return Folder.filePath(QStringLiteral("ca.pem")); }
    QString CertFile() const { return Folder.filePath(QStringLiteral("server.pem")); }
    QString KeyFile() const { return Folder.filePath(QStringLiteral("server.key")); }
    bool Made = false;
};
std::unique_ptr<Certificates> MakeCertificates();

} // namespace TestPeers
