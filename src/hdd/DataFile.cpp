/*
 * Opens through DataFolder::Open. When direct I/O is asked for, O_DIRECT is tried first and a
 * buffered open follows only on EINVAL. The FileHandle then serves every transfer.
 */
#include "hdd/DataFile.h"

#include "common/DataFolder.h"

#include <cerrno>
#include <fcntl.h>

DataFile::~DataFile()
{
    Close();
}

bool DataFile::Open(const DataFolder& folder, const QString& path, Access access, bool direct)
{
    // Closing first lets one object be reopened, and direct_ is cleared with it.
    Close();
    const int flags = access == Access::Write ? O_WRONLY | O_CREAT | O_TRUNC : O_RDONLY;
    if (direct) {
        file_.Reset(folder.Open(path, flags | O_DIRECT, &openError_));
        if (file_.IsOpen()) {
            direct_ = true;
            return true;
        }
        // tmpfs and some network file systems answer EINVAL to O_DIRECT.
        if (errno != EINVAL) {
            // Kept because Error() reports openErrno_ while no file is open.
            openErrno_ = errno;
            return false;
        }
    }
    direct_ = false;
    file_.Reset(folder.Open(path, flags, &openError_));
    if (!file_.IsOpen()) {
        openErrno_ = errno;
        return false;
    }
    return true;
}

void DataFile::Close()
{
    file_.Reset();
    direct_ = false;
}
