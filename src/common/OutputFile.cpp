#include "common/OutputFile.h"

#include <QSaveFile>

#include <cstdio>

bool OutputFile::Replace(const QString& path, const QByteArray& data, QString* error)
{
    // Written beside the target and renamed over it.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit()) {
        if (error != nullptr)
            *error = file.errorString();
        return false;
    }
    return true;
}

bool OutputFile::Write(const QString& target, const QByteArray& data, QString* error)
{
    if (target != QLatin1String("-"))
        return Replace(target, data, error);
    const auto size = static_cast<std::size_t>(data.size());
    if (std::fwrite(data.constData(), 1, size, stdout) == size && std::fflush(stdout) == 0)
        return true;
    if (error != nullptr)
        *error = QStringLiteral("Standard output cannot be written.");
    return false;
}
