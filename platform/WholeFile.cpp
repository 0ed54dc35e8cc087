#include "WholeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class TDescriptor
{
public:
    explicit TDescriptor(int Handle) : m_handle(Handle) {}
    ~TDescriptor()
    {
        if (m_handle >= 0)
            ::close(m_handle);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int handle() const { return m_handle; }

private:
    int m_handle;
};

bool IsRegularWithin(const struct stat &Info, qsizetype MaxBytes)
{
    return S_ISREG(Info.st_mode) && Info.st_size <= MaxBytes;
}

// Up to MaxBytes + 1 bytes, so that a file grown past the limit since its size was looked at
// is seen to be too long.
bool ReadAtMost(int Handle, qsizetype MaxBytes, QByteArray &Bytes)
{
    QByteArray Read;
    char Chunk[64 * 1024];
    while (Read.size() <= MaxBytes) {
        const qsizetype Wanted = qMin<qsizetype>(sizeof Chunk, MaxBytes + 1 - Read.size());
        const ssize_t Got = ::read(Handle, Chunk, size_t(Wanted));
        if (Got < 0 && errno == EINTR)
            continue;
        if (Got < 0)
            return false;
        if (Got == 0) {
            Bytes = Read;
            return true;
        }
        Read.append(Chunk, Got);
    }
    return false;
}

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

TReadResult ReadWholeFile(const QString &Path, qsizetype MaxBytes, QByteArray &Bytes)
{
    const QByteArray Native = QFile::encodeName(Path);
    struct stat Before;
    if (::stat(Native.constData(), &Before) != 0)
        return errno == ENOENT ? TReadResult::Absent : TReadResult::Refused;
    // Opening a FIFO could wait for a writer, a device could do anything: only a regular file is
    // opened, and without waiting in case it was replaced by something else meanwhile.
    if (!IsRegularWithin(Before, MaxBytes))
        return TReadResult::Refused;
    const TDescriptor File(
        ::open(Native.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat Opened;
    if (File.handle() < 0 || ::fstat(File.handle(), &Opened) != 0 ||
        !IsRegularWithin(Opened, MaxBytes))
        return TReadResult::Refused;
    return ReadAtMost(File.handle(), MaxBytes, Bytes) ? TReadResult::Read : TReadResult::Refused;
}

TWriteResult WriteWholeFile(const QString &Path, const QByteArray &Bytes)
{
    // A FIFO or a device is no file to replace: the new file would take its place.
    const QFileInfo Info(Path);
    if (Info.exists() && (!Info.isFile() || !Info.isWritable()))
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
