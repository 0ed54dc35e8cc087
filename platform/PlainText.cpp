#include "PlainText.h"

#include <QLabel>
#include <QTextDocument>

#include <algorithm>

namespace {
// Enough for any reason or nick a server gives, a few lines of a box.
constexpr qsizetype MessageFieldMax = 300;

bool ShownAsSpace(QChar C)
{
    return C.category() == QChar::Other_Control || C == QChar::LineSeparator ||
           C == QChar::ParagraphSeparator;
}
} // namespace

QString OneLineText(const QString &Text)
{
    if (std::none_of(Text.begin(), Text.end(), ShownAsSpace))
        return Text;
    QString Line = Text;
    std::replace_if(Line.begin(), Line.end(), ShownAsSpace, QChar(u' '));
    return Line;
}

QString MessageField(const QString &Text)
{
    if (Text.size() <= MessageFieldMax)
        return OneLineText(Text);
    // A character outside the basic plane is kept whole or left out.
    const qsizetype Cut =
        Text[MessageFieldMax - 1].isHighSurrogate() ? MessageFieldMax - 1 : MessageFieldMax;
    return OneLineText(Text.left(Cut)) + QChar(0x2026);
}

void SetPlainLabel(QLabel *Label, const QString &Text)
{
    Label->setTextFormat(Qt::PlainText);
    Label->setText(OneLineText(Text));
}

// A text that does not look like markup is shown as it is: Qt lays plain text out on one line.
// One that does would be read as rich text, which Qt also wraps; it is handed over escaped, in a
// paragraph that keeps its white space and never breaks: the same characters, on one line.
QString PlainToolTip(const QString &Text)
{
    const QString Line = OneLineText(Text);
    if (!Qt::mightBeRichText(Line))
        return Line;
    return QStringLiteral("<p style='white-space:pre'>") + Line.toHtmlEscaped() +
           QStringLiteral("</p>");
}

// "[*][*]" is how a title shows "[*]" itself.
QString PlainWindowTitle(const QString &Text)
{
    return OneLineText(Text).replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
}
