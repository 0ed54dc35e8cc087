#pragma once

#include <QByteArray>

class QTextDocument;

// The whole document as an RTF file: one paragraph per block, each run with its font, size,
// colour, bold, italic, underline and strike-out. The default font of the document is font 0;
// runs without a colour of their own take the reader's automatic colour. Backslashes and braces
// are escaped, Windows-1252 characters are written as \'hh and every other character as \uN?.
QByteArray DocumentToRtf(const QTextDocument &Document);
