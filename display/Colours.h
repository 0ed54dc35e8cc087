#pragma once

#include <QColor>
#include <QtGlobal>

// The program's colours: 0x00BBGGRR, red in the low byte (red 0x0000FF, blue 0xFF0000).
using TColor = quint32;

// The one conversion between the program's colours and Qt's.
QColor ToQColor(TColor Colour);
TColor FromQColor(const QColor &Colour);
