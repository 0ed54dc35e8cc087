#pragma once

#include <QString>

// The private-profile functions: text values under keys in sections of an INI file that lies in
// the user's configuration folder. Section and key names are compared without letter case and
// without the spaces around them. The file holds Windows-1252 bytes, or UTF-8 or UTF-16 text
// when it starts with that byte-order mark, which it then keeps; lines may end in CR LF, LF or CR.
// A write changes the bytes of its key's line only: every other line keeps its bytes and its end,
// and a new line takes the end the file uses most (CR LF in a new file). Reads take no lock;
// writers take turns through a lock file beside the settings file, and each write replaces the
// file whole or leaves it as it was.
//
// Only a regular file of at most ProfileFileMax bytes is read; anything else at its place (a
// FIFO, a device, a directory, a longer file) reads as no file and is never written. The settings
// file may be a link: the file it names is read, and replaced by a write only when it is a
// settings file (every line blank, a section, a comment or a key), wherever it lies; the link
// stays.

// At most this many characters of a value are read back.
constexpr int ProfileValueMax = 255;

// A settings file longer than this many bytes is not read, and no write makes one.
constexpr qsizetype ProfileFileMax = 1024 * 1024;

// The value of Key, cut to ProfileValueMax characters; Default when the file, the section or the
// key is missing. A key with nothing after "=" is present and gives the empty text.
QString GetPrivateProfileString(const QString &Section, const QString &Key, const QString &Default,
                                const QString &FileName);

// Stores Value under Key, creating the file and the section when missing. A value is one line:
// only the text before its first line break (or zero character) is stored. False, with the file
// as it was, when the file cannot be read or written whole, when it would grow past
// ProfileFileMax, when another writer keeps it locked, or when the section or key could not be
// read back as written.
bool WritePrivateProfileString(const QString &Section, const QString &Key, const QString &Value,
                               const QString &FileName);

// Where FileName lies.
QString ProfileFilePath(const QString &FileName);

// For tests only: the folder of the settings files; an empty folder restores the user's
// configuration folder.
void SetProfileFolder(const QString &Folder);
