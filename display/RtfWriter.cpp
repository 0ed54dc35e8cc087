#include "RtfWriter.h"

#include "AnsiText.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QStringList>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// What one run of text looks like in RTF terms.
struct TRunStyle
{
    int Font = 0;
    int HalfPoints = 0;
    int Colour = 0; // 0 is the automatic colour
    bool Bold = false;
    bool Italic = false;
    bool Underline = false;
    bool StrikeOut = false;

    bool operator==(const TRunStyle &) const = default;
};

// The font and colour tables, filled in the order the runs first use their entries.
class TRtfTables
{
public:
    explicit TRtfTables(const QString &DefaultFont) : Fonts{DefaultFont} {}

    int FontIndex(const QString &Family)
    {
        const qsizetype Index = Fonts.indexOf(Family);
        if (Index >= 0)
            return int(Index);
        Fonts.append(Family);
        return int(Fonts.size() - 1);
    }

    int ColourIndex(const QColor &Colour)
    {
        const QRgb Rgb = Colour.rgb();
        qsizetype Index = Colours.indexOf(Rgb);
        if (Index < 0) {
            Colours.append(Rgb);
            Index = Colours.size() - 1;
        }
        return int(Index) + 1;
    }

    QStringList Fonts;
    QList<QRgb> Colours;
};

void AppendNumber(QByteArray &Out, const char *Word, int Value)
{
    Out += Word;
    Out += QByteArray::number(Value);
}

// One character, or one UTF-16 unit of a character outside the code page, as RTF text.
void AppendEscaped(QByteArray &Out, QChar Char)
{
    const char16_t Code = Char.unicode();
    if (Code == u'\\' || Code == u'{' || Code == u'}') {
        Out += '\\';
        Out += char(Code);
    } else if (Code == u'\t') {
        Out += "\\tab ";
    } else if (Code == QChar::LineSeparator) {
        Out += "\\line ";
    } else if (Code >= 0x20 && Code < 0x80) {
        Out += char(Code);
    } else {
        const int Byte = AnsiByte(Char);
        if (Byte >= 0) {
            Out += "\\'";
            Out += QByteArray::number(Byte, 16).rightJustified(2, '0');
        } else {
            AppendNumber(Out, "\\u", int(qint16(Code)));
            Out += '?';
        }
    }
}

QByteArray Escaped(const QString &Text)
{
    QByteArray Out;
    for (QChar Char : Text)
        AppendEscaped(Out, Char);
    return Out;
}

int HalfPointsOf(const QFont &Font)
{
    const double Points =
        Font.pointSizeF() > 0 ? Font.pointSizeF() : Font.pixelSize() * 72.0 / 96.0;
    return qRound(Points * 2);
}

TRunStyle StyleOf(const QTextCharFormat &Format, const QFont &DefaultFont, TRtfTables &Tables)
{
    const QFont Font = Format.font().resolve(DefaultFont);
    TRunStyle Style;
    Style.Font = Tables.FontIndex(Font.family());
    Style.HalfPoints = HalfPointsOf(Font);
    if (Format.foreground().style() != Qt::NoBrush)
        Style.Colour = Tables.ColourIndex(Format.foreground().color());
    Style.Bold = Font.bold();
    Style.Italic = Font.italic();
    Style.Underline = Font.underline();
    Style.StrikeOut = Font.strikeOut();
    return Style;
}

void AppendRun(QByteArray &Out, const TRunStyle &Style, const QString &Text)
{
    AppendNumber(Out, "{\\f", Style.Font);
    AppendNumber(Out, "\\fs", Style.HalfPoints);
    if (Style.Colour != 0)
        AppendNumber(Out, "\\cf", Style.Colour);
    if (Style.Bold)
        Out += "\\b";
    if (Style.Italic)
        Out += "\\i";
    if (Style.Underline)
        Out += "\\ul";
    if (Style.StrikeOut)
        Out += "\\strike";
    Out += ' ';
    Out += Escaped(Text);
    Out += '}';
}

// One block's runs; neighbouring fragments that look the same are written as one run.
QByteArray Paragraph(const QTextBlock &Block, const QFont &DefaultFont, TRtfTables &Tables)
{
    QByteArray Out;
    TRunStyle Current;
    QString Text;
    for (auto It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        const TRunStyle Style = StyleOf(Fragment.charFormat(), DefaultFont, Tables);
        if (!Text.isEmpty() && Style != Current) {
            AppendRun(Out, Current, Text);
            Text.clear();
        }
        Current = Style;
        Text += Fragment.text();
    }
    if (!Text.isEmpty())
        AppendRun(Out, Current, Text);
    return Out;
}

QByteArray FontTable(const TRtfTables &Tables)
{
    QByteArray Out = "{\\fonttbl";
    for (qsizetype Index = 0; Index < Tables.Fonts.size(); ++Index) {
        AppendNumber(Out, "{\\f", int(Index));
        Out += "\\fnil\\fcharset0 " + Escaped(Tables.Fonts.at(Index)) + ";}";
    }
    return Out + '}';
}

QByteArray ColourTable(const TRtfTables &Tables)
{
    QByteArray Out = "{\\colortbl ;";
    for (QRgb Rgb : Tables.Colours) {
        AppendNumber(Out, "\\red", qRed(Rgb));
        AppendNumber(Out, "\\green", qGreen(Rgb));
        AppendNumber(Out, "\\blue", qBlue(Rgb));
        Out += ';';
    }
    return Out + '}';
}

} // namespace

QByteArray DocumentToRtf(const QTextDocument &Document)
{
    const QFont DefaultFont = Document.defaultFont();
    TRtfTables Tables(DefaultFont.family());
    QByteArrayList Paragraphs;
    if (!Document.isEmpty())
        for (QTextBlock Block = Document.begin(); Block.isValid(); Block = Block.next())
            Paragraphs.append(Paragraph(Block, DefaultFont, Tables));

    QByteArray Out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
    Out += FontTable(Tables) + '\n';
    Out += ColourTable(Tables) + '\n';
    AppendNumber(Out, "\\pard\\f0\\fs", HalfPointsOf(DefaultFont));
    Out += '\n';
    Out += Paragraphs.join("\\par\n");
    Out += "\n}\n";
    return Out;
}
