/*
 * Builds the service settings from compiled-in defaults and an optional INI file, and derives the
 * service's web addresses from them. Load starts from Defaults, applies the file at ConfigPath
 * through Overridden, then treats an environment-named file that is absent as an error. Whenever
 * the file is refused, Problem is set and BaseAddress emptied, so the derived addresses lose their
 * host and no request goes to the built-in service. The address helpers join BaseAddress with
 * fixed paths.
 */
#include "online/ServiceSettings.h"

#include "common/GatewayDigest.h"
#include "common/PolishSystemError.h"
#include "common/ProgramFolder.h"
#include "platform/SmallFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace
{
QString WithoutTrailingSlash(QString s)
{
    while (s.endsWith(QLatin1Char('/')))
        s.chop(1);
    return s;
}

// The whole file, or false: quietly when there is none, with a problem naming
// the file otherwise. A FIFO or a device is refused at once instead of holding
// up the start for ever.
bool ReadSettingsFile(const QString& path, QByteArray& content, QString& problem)
{
    SmallFile::Result file = SmallFile::Read(path, ServiceSettings::kMaxFileBytes);
    switch (file.status) {
    case SmallFile::Status::Read:
        content = std::move(file.content);
        return true;
    case SmallFile::Status::Missing:
        return false;
    case SmallFile::Status::NotRegular:
        problem = QStringLiteral("\"%1\" is not a regular file.").arg(path);
        return false;
    case SmallFile::Status::TooLarge:
        problem = QStringLiteral("\"%1\" is larger than %2 bytes.").arg(path).arg(ServiceSettings::kMaxFileBytes);
        return false;
    case SmallFile::Status::Failed:
        // Any other read error falls through to a message carrying the system's description of the
        // error code.
        break;
    }
    problem = QStringLiteral("\"%1\": %2.").arg(path, PolishSystemError::Of(file.error));
    return false;
}

// A whole number from 1 to max, or 0 for anything else.
qint64 Limit(const QString& value, qint64 max)
{
    bool ok = false;
    const qint64 n = value.toLongLong(&ok);
    // Example: "0", "-5", "12abc" or a number above max all give 0, which callers take as leave
    // the value alone.
    return ok && n >= 1 && n <= max ? n : 0;
}

} // namespace

ServiceSettings ServiceSettings::Defaults()
{
    ServiceSettings s;
    s.BaseAddress = WithoutTrailingSlash(QStringLiteral(KESTROVA_SERVICE_BASE_ADDRESS));
    s.ClientToken = QStringLiteral(KESTROVA_CLIENT_TOKEN);
    s.ServiceSalt = QStringLiteral(KESTROVA_SERVICE_SALT);
    s.StoreKey = QStringLiteral(KESTROVA_STORE_KEY);
    s.SiblingAddress = WithoutTrailingSlash(QStringLiteral(KESTROVA_SIBLING_ADDRESS));
    return s;
}

ServiceSettings ServiceSettings::Load()
{
    ServiceSettings s = Overridden(Defaults(), ConfigPath());
    // Only the file beside the program may be missing: one named on purpose
    // that is not there must not quietly give the built-in service.
    const QString named = qEnvironmentVariable("KESTROVA_CONFIG");
    // Overridden treats a missing file as no file, so only here does an absent named file become a
    // Problem; an earlier Problem is kept rather than replaced.
    if (!named.isEmpty() && s.Problem.isEmpty() && !QFileInfo::exists(named)) {
        s.Problem = QStringLiteral("\"%1\" (KESTROVA_CONFIG) does not exist.").arg(named);
        s.BaseAddress.clear();
    }
    return s;
}

QString ServiceSettings::ConfigPath()
{
    const QString fromEnvironment = qEnvironmentVariable("KESTROVA_CONFIG");
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return ProgramFolder() + QStringLiteral("kestrova.ini");
}

// A plain reader rather than QSettings: QSettings turns values with commas into
// lists and interprets quotes and backslashes, and StoreKey may hold any of them.
ServiceSettings ServiceSettings::Overridden(const ServiceSettings& base, const QString& iniPath)
{
    ServiceSettings s = base;
    if (iniPath.isEmpty())
        return s;
    QByteArray content;
    QString problem;
    // A missing file returns false with no problem, so base comes back unchanged.
    if (!ReadSettingsFile(iniPath, content, problem)) {
        if (!problem.isEmpty()) {
            s.Problem = problem;
            s.BaseAddress.clear();
        }
        return s;
    }
    bool inService = false;
    // Lines are split at LF and trimmed, so CRLF files work too; a key given twice keeps its last
    // value.
    for (const QByteArray& rawLine : content.split('\n')) {
        const QString line = QString::fromUtf8(rawLine).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Any header other than [service], compared without regard to case, switches reading
            // off until the next [service].
            inService =
                line.mid(1, line.size() - 2).trimmed().compare(QLatin1String("service"), Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Lines before the first header, lines without '=' and lines starting with '=' are
        // skipped.
        if (!inService || eq <= 0)
            continue;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key == QLatin1String("BaseAddress"))
            s.BaseAddress = WithoutTrailingSlash(value);
        else if (key == QLatin1String("ClientToken"))
            s.ClientToken = value;
        else if (key == QLatin1String("ServiceSalt"))
            s.ServiceSalt = value;
        else if (key == QLatin1String("StoreKey"))
            s.StoreKey = value;
        else if (key == QLatin1String("SiblingAddress"))
            s.SiblingAddress = WithoutTrailingSlash(value);
        else if (key == QLatin1String("CaFile"))
            s.CaFile = value.isEmpty() ? QString() : QFileInfo(iniPath).dir().absoluteFilePath(value);
        else if (key == QLatin1String("UpdateUnpackLimitMiB")) {
            // Example: UpdateUnpackLimitMiB=64 gives 64 × 1 048 576 = 67 108 864 bytes; even the
            // maximum of 1 048 576 MiB fits a qint64.
            if (const qint64 mib = Limit(value, kMaxUpdateUnpackLimitMiB))
                s.UpdateUnpackLimitBytes = mib * kMiB;
        } else if (key == QLatin1String("UpdateDownloadLimitSeconds")) {
            // At most 86 400 seconds, so 86 400 000 ms fits an int.
            if (const qint64 seconds = Limit(value, kMaxUpdateDownloadLimitSeconds))
                s.UpdateDownloadLimitMs = static_cast<int>(seconds * 1000);
        }
    }
    return s;
}

QString ServiceSettings::Host() const
{
    // Empty when BaseAddress is empty or has no host part.
    return QUrl(BaseAddress).host();
}

QString ServiceSettings::GatewayAddress() const
{
    return BaseAddress + QStringLiteral("/api/gateway");
}

QString ServiceSettings::FrontPageAddress() const
{
    return BaseAddress;
}

QString ServiceSettings::DownloadPageAddress() const
{
    return BaseAddress + QStringLiteral("/pobierz");
}

QString ServiceSettings::ResultsPageAddress(const QString& userId) const
{
    // The last segment is a check computed from the user id and ServiceSalt, so the address
    // depends on both.
    return BaseAddress + QStringLiteral("/api/gateway/results/") + userId + QLatin1Char('/') +
           GatewayDigest::ResultsCheck(userId, ServiceSalt);
}

QString ServiceSettings::SiblingPageAddress() const
{
    return SiblingAddress + QStringLiteral("/p/777");
}
