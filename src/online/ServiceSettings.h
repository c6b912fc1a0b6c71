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
    QString Problem;        // why the settings file was refused, naming it; empty when it was not
    // The update tool's limits: an update archive that would unpack to more
    // is refused, and a download that takes longer in all is given up.
    qint64 UpdateUnpackLimitBytes = kDefaultUpdateUnpackLimitMiB * kMiB;
    int UpdateDownloadLimitMs = kDefaultUpdateDownloadLimitSeconds * 1000;

    static constexpr qint64 kMiB = 1024 * 1024;
    static constexpr qint64 kDefaultUpdateUnpackLimitMiB = 512;
    static constexpr qint64 kMaxUpdateUnpackLimitMiB = 1024 * 1024;
    static constexpr int kDefaultUpdateDownloadLimitSeconds = 10 * 60;
    static constexpr int kMaxUpdateDownloadLimitSeconds = 24 * 60 * 60;

    static ServiceSettings Defaults();
    // The defaults overridden by the settings file, when there is one. A file
    // named by KESTROVA_CONFIG that is missing is a Problem, as in Overridden.
    static ServiceSettings Load();
    // KESTROVA_CONFIG when set, else kestrova.ini in the program folder.
    static QString ConfigPath();
    // Applies the [service] group of an INI file over base. A missing file
    // changes nothing. A file that exists but cannot be used (unreadable, not
    // a regular file, larger than kMaxFileBytes) sets Problem and clears
    // BaseAddress: the user meant another service than the built-in one, so
    // none is used. A relative CaFile is taken relative to the file's folder.
    // An UpdateUnpackLimitMiB or UpdateDownloadLimitSeconds that is not a
    // whole number from 1 to its maximum leaves base's value.
    static ServiceSettings Overridden(const ServiceSettings& base, const QString& iniPath);
    static constexpr qint64 kMaxFileBytes = 1024 * 1024;

    QString Host() const;
    QString GatewayAddress() const;
    QString FrontPageAddress() const;
    QString DownloadPageAddress() const;
    QString ResultsPageAddress(const QString& userId) const;
    QString SiblingPageAddress() const;
};
