/*
 * Makes a fresh certificate set in a temporary folder by running the make-test-certs script; Made
 * stays false if either step fails.
 */
#include "support/Certificates.h"

#include <QProcess>

namespace TestPeers
{

std::unique_ptr<Certificates> MakeCertificates()
{
    auto certs = std::make_unique<Certificates>();
    if (!certs->Folder.isValid())
        return certs;
    const int rc =
        QProcess::execute(QStringLiteral(KESTROVA_SOURCE_DIR "/scripts/make-test-certs"), {certs->Folder.path()});
    certs->Made = rc == 0;
    return certs;
}

} // namespace TestPeers
