#include "WholeFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <unistd.h>

namespace {

// A file system that cannot sync at all does not make the write fail; one that fails to is full
// or broken.
bool Synced(int Handle)
{
    return ::fsync(Handle) == 0 || errno == EINVAL || errno == ENOTSUP || errno == ENOSYS;
}

// QSaveFile::commit() renames even when its own last flush or sync failed, and a small write
// only meets the disk at that flush: each step is therefore checked here, before the commit.
bool AllOnDisk(QSaveFile &File, const QByteArray &Bytes)
{
    return File.write(Bytes) == Bytes.size() && File.flush() && Synced(File.handle());
}

} // namespace

TWriteResult WriteWholeFile(const QString &Path, const QByteArray &Bytes)
{
    const QFileInfo Info(Path);
    if (Info.exists() && !Info.isWritable())
        return TWriteResult::NotCreated;
    QSaveFile File(Path);
    if (!File.open(QIODevice::WriteOnly))
        return TWriteResult::NotCreated;
    if (!AllOnDisk(File, Bytes)) {
        File.cancelWriting();
        return TWriteResult::NotWritten;
    }
    return File.commit() ? TWriteResult::Written : TWriteResult::NotWritten;
}
