#pragma once

#include <QString>

class QLabel;

// Text from the server or from another user is data: shown as it is, never read as markup, and
// one field on one line. Qt guesses rich text from the content of labels and tooltips, and reads
// "[*]" in a window title as the place of the modified mark; these routines keep the text literal.

// Every control character, line breaks included, becomes a space.
QString OneLineText(const QString &Text);

// A received field as a message box shows it: on one line, and cut with an ellipsis past a few
// hundred characters, so that no field writes paragraphs in the program's own voice or holds up
// the box while its text is laid out.
QString MessageField(const QString &Text);

// Label shows Text literally, on one line.
void SetPlainLabel(QLabel *Label, const QString &Text);

// A tooltip string that shows Text literally, on one line.
QString PlainToolTip(const QString &Text);

// A window title that shows Text literally, on one line.
QString PlainWindowTitle(const QString &Text);
