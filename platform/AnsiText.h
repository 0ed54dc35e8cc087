#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QString>
#include <QStringView>

// The wire and the settings file hold 8-bit Windows-1252 text, converted by a table of our own:
// bytes 0x00-0x7F and 0xA0-0xFF are U+0000-U+007F and U+00A0-U+00FF, 0x80-0x9F the code page's
// punctuation and letters, and the five bytes it leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// U+0081 and its kin, so every byte decodes to one character and encodes back to itself.
QString FromAnsi(QByteArrayView Bytes);

// A character the code page lacks is written as "?", one for each character (a character outside
// the Basic Multilingual Plane included), as the Windows ANSI conversion does.
QByteArray ToAnsi(QStringView Text);

// The byte of Char in the code page, or -1 when the code page lacks it (a surrogate included).
int AnsiByte(QChar Char);

// True when every character of Text has a byte in the code page.
bool IsAnsi(QStringView Text);
