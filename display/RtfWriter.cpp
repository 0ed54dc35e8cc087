/*
 * Turns a line store into one RTF document held in a byte array. LinesToRtf converts the lines
 * first: each line's runs are reduced to size, colour number and weight, equal neighbours are
 * merged, and each merged run becomes a braced group of escaped text. Along the way the runs fill
 * one shared TColourTable, so the header, which has to list the colours ahead of the text, is put
 * together only afterwards.
 */
#include "RtfWriter.h"

#include "AnsiText.h"
#include "Colours.h"
#include "LineStore.h"

#include <QFont>
#include <QList>

namespace {

// What one run of text looks like in RTF terms.
struct TRunStyle
{
    int HalfPoints = 0;
    int Colour = 0; // 0 is the automatic colour
    bool Bold = false;

    bool operator==(const TRunStyle &) const = default;
};

// The colour table, filled in the order the runs first use its entries.
class TColourTable
{
public:
    // Numbers start at 1 because the written table opens with an empty entry, number 0, for the
    // automatic colour. The first colour stored sits at list index 0 and is returned as 1.
    int Index(TColor Colour)
    {
        qsizetype Index = Colours.indexOf(Colour);
        if (Index < 0) {
            Colours.append(Colour);
            Index = Colours.size() - 1;
        }
        return int(Index) + 1;
    }

    QList<TColor> Colours;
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
        // The space ends the control word and is swallowed by the reader.
        Out += "\\tab ";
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

QByteArray Escaped(QStringView Text)
{
    QByteArray Out;
    for (QChar Char : Text)
        AppendEscaped(Out, Char);
    return Out;
}

int HalfPointsOf(const QFont &Font)
{
    // A font sized in pixels reports no point size; at 96 pixels per inch, 16 pixels give 12
    // points, hence 24 half-points.
    const double Points =
        Font.pointSizeF() > 0 ? Font.pointSizeF() : Font.pixelSize() * 72.0 / 96.0;
    return qRound(Points * 2);
}

TRunStyle StyleOf(const TCharStyle &Style, int DefaultHalfPoints, TColourTable &Colours)
{
    TRunStyle Run;
    Run.HalfPoints = Style.Size > 0 ? Style.Size * 2 : DefaultHalfPoints;
    if (Style.HasColour)
        Run.Colour = Colours.Index(Style.Colour);
    Run.Bold = Style.Bold;
    return Run;
}

void AppendRun(QByteArray &Out, const TRunStyle &Style, QStringView Text)
{
    AppendNumber(Out, "{\\f0\\fs", Style.HalfPoints);
    if (Style.Colour != 0)
        AppendNumber(Out, "\\cf", Style.Colour);
    if (Style.Bold)
        Out += "\\b";
    // Ends the last control word; without it, text starting with a digit would be read as part of
    // the number before it.
    Out += ' ';
    Out += Escaped(Text);
    Out += '}';
}

// One line's runs; neighbouring runs that look the same in RTF (a link is not kept) are one.
QByteArray Paragraph(const TLineStore &Lines, int Line, int DefaultHalfPoints,
                     TColourTable &Colours)
{
    QByteArray Out;
    const QStringView Text = Lines.Text(Line);
    const std::span<const TRun> Runs = Lines.Runs(Line);
    qsizetype From = 0;
    TRunStyle Current;
    for (size_t K = 0; K < Runs.size(); ++K) {
        const TRunStyle Style = StyleOf(Runs[K].Style(), DefaultHalfPoints, Colours);
        // At the first run Current holds no real style yet, so nothing is written.
        if (K > 0 && Style != Current) {
            AppendRun(Out, Current, Text.mid(From, Runs[K].Start - From));
            From = Runs[K].Start;
        }
        Current = Style;
    }
    // Writes the last pending run; an empty line yields an empty paragraph.
    if (From < Text.size())
        AppendRun(Out, Current, Text.mid(From));
    return Out;
}

QByteArray FontTable(const QFont &Font)
{
    return "{\\fonttbl{\\f0\\fnil\\fcharset0 " + Escaped(Font.family()) + ";}}";
}

QByteArray ColourTable(const TColourTable &Colours)
{
    QByteArray Out = "{\\colortbl ;";
    for (TColor Colour : Colours.Colours) {
        const QColor Rgb = ToQColor(Colour);
        AppendNumber(Out, "\\red", Rgb.red());
        AppendNumber(Out, "\\green", Rgb.green());
        AppendNumber(Out, "\\blue", Rgb.blue());
        Out += ';';
    }
    return Out + '}';
}

} // namespace

QByteArray LinesToRtf(const TLineStore &Lines, const QFont &DefaultFont)
{
    const int DefaultHalfPoints = HalfPointsOf(DefaultFont);
    TColourTable Colours;
    QByteArrayList Paragraphs;
    for (int Line = 0; Line < Lines.Count(); ++Line)
        Paragraphs.append(Paragraph(Lines, Line, DefaultHalfPoints, Colours));

    QByteArray Out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
    Out += FontTable(DefaultFont) + '\n';
    Out += ColourTable(Colours) + '\n';
    AppendNumber(Out, "\\pard\\f0\\fs", DefaultHalfPoints);
    Out += '\n';
    // \par goes between paragraphs only, so no extra empty one follows the last line.
    Out += Paragraphs.join("\\par\n");
    Out += "\n}\n";
    return Out;
}
