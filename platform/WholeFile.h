#pragma once

#include <QByteArray>
#include <QString>

// How writing a whole file went.
enum class TWriteResult
{
    Written,
    // The file could not be created or may not be replaced (a read-only file, a missing folder).
    NotCreated,
    // The bytes could not all reach the disk (a full disk, a size limit): nothing was replaced.
    NotWritten,
};

// Replaces the file at Path with exactly Bytes, or leaves it as it was: the bytes go to a
// temporary file beside it, which takes the file's place only once every byte is on disk.
TWriteResult WriteWholeFile(const QString &Path, const QByteArray &Bytes);
