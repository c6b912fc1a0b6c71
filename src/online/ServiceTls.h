#pragma once

#include "online/ServiceSettings.h"

#include <QSslConfiguration>

// The TLS rules of every request to the service: TLS 1.2 or later, the
// server's certificate verified against the system's authorities and those
// of the settings' CaFile.
class ServiceTls
{
public:
    static QSslConfiguration Configuration(const ServiceSettings& settings);
};
