#pragma once

#include <QByteArray>
#include <QString>

// How writing a whole file went.
enum class TWriteResult
{
    Written,
    // The file could not be created or may not be replaced (a read-only file, a missing folder,
    // something that is not a regular file).
    NotCreated,
    // The bytes could not all reach the disk (a full disk, a size limit): nothing was replaced.
    NotWritten,
};

// How reading a whole file went.
enum class TReadResult
{
    Read,
    // Nothing lies at Path (a link that names nothing included).
    Absent,
    // Something lies there that is not a regular file, or is longer than asked, or cannot be read.
    Refused,
};

// The bytes of the regular file at Path, a symbolic link to one followed, when it holds at most
// MaxBytes. Never blocks on what is not a regular file (a FIFO, a device): it is not even opened.
TReadResult ReadWholeFile(const QString &Path, qsizetype MaxBytes, QByteArray &Bytes);

// Replaces the file at Path with exactly Bytes, or leaves it as it was: the bytes go to a
// temporary file beside it, which takes the file's place only once every byte is on disk.
TWriteResult WriteWholeFile(const QString &Path, const QByteArray &Bytes);
