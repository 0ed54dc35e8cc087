#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The wire and the settings file hold 8-bit Windows-1252 text. Every byte 0-255 decodes to one
// character and encodes back to the same byte; a character the code page lacks is written as 0x1A.
QString FromAnsi(QByteArrayView Bytes);
QByteArray ToAnsi(QStringView Text);
