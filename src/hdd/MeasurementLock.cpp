#include "hdd/MeasurementLock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

MeasurementLock::MeasurementLock(const HddConfig& config)
{
    config.data.MakeFolders(config.folder);
    QString folder = config.folder;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    // Not through a link: a planted one is refused by the measurement.
    fd_ = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd_ < 0)
        return;
    int result;
    do
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        state_ = State::Held;
    else if (errno == EWOULDBLOCK)
        state_ = State::Busy;
}

MeasurementLock::~MeasurementLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}
