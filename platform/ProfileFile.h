#pragma once

#include <QString>

// The private-profile functions: text values under keys in sections of an INI file that lies in
// the user's configuration folder. Sections and keys are compared without letter case; the file
// holds Windows-1252 bytes and CR LF line ends, and every write replaces it atomically.

// At most this many characters of a value are read back.
constexpr int ProfileValueMax = 255;

// The value of Key, cut to ProfileValueMax characters; Default when the file, the section or the
// key is missing. A key with nothing after "=" is present and gives the empty text.
QString GetPrivateProfileString(const QString &Section, const QString &Key, const QString &Default,
                                const QString &FileName);

// Stores Value under Key, creating the file and the section when missing. A value is one line:
// only the text before its first line break (or zero character) is stored. False when the file
// cannot be read or written, or when the section or key could not be one line of the file.
bool WritePrivateProfileString(const QString &Section, const QString &Key, const QString &Value,
                               const QString &FileName);

// Where FileName lies.
QString ProfileFilePath(const QString &FileName);

// For tests only: the folder of the settings files; an empty folder restores the user's
// configuration folder.
void SetProfileFolder(const QString &Folder);
