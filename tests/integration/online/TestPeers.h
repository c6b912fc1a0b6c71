#pragma once

#include "ScriptedGateway.h"
#include "ServiceProcess.h"
#include "SilentPort.h"
#include "online/ServiceSettings.h"
#include "support/Certificates.h"

#include <QByteArray>
#include <QString>

#include <tuple>
#include <utility>

// Peers for the online tests: test certificates, an in-process HTTPS gateway
// with scripted replies, the real kestrova-service, and ports nobody serves.
namespace TestPeers
{

// The Qt application object for tests that have none yet.
void EnsureApplication();

// Settings pointing at https://127.0.0.1:port and trusting the test CA.
ServiceSettings SettingsFor(int port, const QString& caFile);

// HTTPS GET through Qt with the test CA; the status and body.
std::pair<int, QString> Get(const QString& address, const QString& caFile);
// The same with the raw body and the Content-Length header (-1 without one).
std::tuple<int, QByteArray, qint64> GetBytes(const QString& address, const QString& caFile);
// HTTPS POST of a form (body already form-encoded), as a browser sends one; the status and body.
std::pair<int, QString> PostForm(const QString& address, const QByteArray& body, const QString& caFile);

} // namespace TestPeers
