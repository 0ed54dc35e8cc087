#include "WholeFile.h"

#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace {

// QSaveFile::commit() renames even when its own last flush or sync failed, and a small write
// only meets the disk at that flush: each step is therefore checked here, before the commit.
bool AllOnDisk(QSaveFile &File, const QByteArray &Bytes)
{
    return File.write(Bytes) == Bytes.size() && File.flush() && ::fsync(File.handle()) == 0;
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
