#include "platform/Shell.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

bool Shell::OpenUrl(const QString& address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")))
        return false;
    return QDesktopServices::openUrl(url);
}

bool Shell::StartProgram(const QString& path, const QStringList& arguments)
{
    return QProcess::startDetached(path, arguments);
}
