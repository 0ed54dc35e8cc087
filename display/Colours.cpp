/*
 * Packs and unpacks colours by shifting bytes, blue highest; alpha is lost on the way.
 */
#include "Colours.h"

QColor ToQColor(TColor Colour)
{
    return QColor(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF);
}

TColor FromQColor(const QColor &Colour)
{
    const QColor Rgb = Colour.toRgb();
    return TColor(Rgb.red()) | TColor(Rgb.green()) << 8 | TColor(Rgb.blue()) << 16;
}
