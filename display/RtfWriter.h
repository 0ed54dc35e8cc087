#pragma once

#include <QByteArray>

class QFont;
class TLineStore;

// Every line as an RTF file: one paragraph per line, each run with its size, colour and weight,
// in the view's font (font 0, at DefaultFont's size where a run has no size of its own). Runs
// without a colour of their own take the reader's automatic colour. Backslashes and braces are
// escaped, Windows-1252 characters are written as \'hh and every other character as \uN?.
QByteArray LinesToRtf(const TLineStore &Lines, const QFont &DefaultFont);
