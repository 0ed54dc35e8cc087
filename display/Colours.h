#pragma once

#include <QColor>
#include <QtGlobal>

// The program's colours: 0x00BBGGRR, red in the low byte (red 0x0000FF, blue 0xFF0000).
using TColor = quint32;

// The plain colours of notices and list texts: red for trouble, blue for progress, green for
// success.
constexpr TColor clBlack = 0x000000;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clGreen = 0x008000;
constexpr TColor clBlue = 0xFF0000;

// The one conversion between the program's colours and Qt's.
QColor ToQColor(TColor Colour);
TColor FromQColor(const QColor &Colour);
