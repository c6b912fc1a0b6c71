#pragma once

#include <QString>

// Where the web service lives and the values that must match it. The defaults
// are compiled in; kestrova.ini in the program folder, or the file named by
// KESTROVA_CONFIG, overrides any of them in its [service] group.
struct ServiceSettings {
    QString BaseAddress;    // scheme and host, no trailing '/'
    QString ClientToken;    // sent as the User-Agent of every gateway request
    QString ServiceSalt;    // mixed into password hashes and the results-page check
    QString StoreKey;       // reads passwords scrambled by earlier versions
    QString SiblingAddress; // the optimisation product's site
    QString CaFile;         // extra certificate authorities to trust (PEM), may be empty

    static ServiceSettings Defaults();
    // The defaults overridden by the settings file, when there is one.
    static ServiceSettings Load();
    // KESTROVA_CONFIG when set, else kestrova.ini in the program folder.
    static QString ConfigPath();
    // Applies the [service] group of an INI file over base. A missing or
    // unreadable file changes nothing. A relative CaFile is taken relative to
    // the file's folder.
    static ServiceSettings Overridden(const ServiceSettings& base, const QString& iniPath);

    QString Host() const;
    QString GatewayAddress() const;
    QString FrontPageAddress() const;
    QString DownloadPageAddress() const;
    QString ResultsPageAddress(const QString& userId) const;
    QString SiblingPageAddress() const;
};
