#include "Texte.h"

#include "DisplayOptions.h"
#include "PNXRichEdit.h"

#include <QScrollBar>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int LeadingSpaceSize = 11;
constexpr TColor ActionColour = 0x800080;
constexpr int RainbowChunk = 20;

struct TColourPair
{
    TColor From;
    TColor To;
};

constexpr TColourPair RainbowColours[4] = {
    {0x0000FF, 0x00A0FF}, // red to orange
    {0x00A0FF, 0x008000}, // orange to green
    {0x008000, 0xFF0000}, // green to blue
    {0xFF0000, 0x0000FF}, // blue to red
};

QChar FirstChar(const QString &Text)
{
    return Text.isEmpty() ? QChar() : Text.at(0);
}

void Select(QTextCursor &Selection, int Start, int Length)
{
    Selection.setPosition(Start);
    Selection.setPosition(Start + Length, QTextCursor::KeepAnchor);
}

void SetColour(QTextCursor &Selection, TColor Colour)
{
    QTextCharFormat Format;
    Format.setForeground(ToQColor(Colour));
    Selection.mergeCharFormat(Format);
}

void SetSize(QTextCursor &Selection, int Points)
{
    QTextCharFormat Format;
    Format.setFontPointSize(Points);
    Selection.mergeCharFormat(Format);
}

// Bold, or regular: no bold, italic, underline or strike-out.
void SetBold(QTextCursor &Selection, bool Bold)
{
    QTextCharFormat Format;
    Format.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
    Format.setFontItalic(false);
    Format.setFontUnderline(false);
    Format.setFontStrikeOut(false);
    Selection.mergeCharFormat(Format);
}

// Appends " " + Line as the new last paragraph, in the view's default format, sizes the space and
// marks the link. Returns the position of the leading space; Selection is left on the last range.
int AppendLine(QTextCursor &Selection, const QString &Line)
{
    Selection.movePosition(QTextCursor::End);
    if (!Selection.document()->isEmpty())
        Selection.insertBlock(QTextBlockFormat(), QTextCharFormat());
    // The new paragraph's own start: positions in the line count from here.
    const int LineStart = Selection.position();
    Selection.insertText(QStringLiteral(" ") + Line, QTextCharFormat());

    Select(Selection, LineStart, 1);
    SetSize(Selection, LeadingSpaceSize);

    int Start = 0;
    int Len = 0;
    if (FindURL(Line, Start, Len)) {
        Select(Selection, LineStart + Start, Len);
        TPNXRichEdit::SetSelLink(Selection);
    }
    return LineStart;
}

// Start of the piece of Length characters that ends the line of Line beginning at LineStart.
int EndPiece(int LineStart, const QString &Line, int Length)
{
    return LineStart + 1 + Line.length() - Length;
}

void ScrollToEnd(TPNXRichEdit *Edit, QTextCursor &Selection)
{
    Selection.setPosition(Selection.selectionStart());
    Edit->setTextCursor(Selection);
    Edit->ScrollToBottom();
}

// One colour component between From (T = 0) and To (T = 1), to the nearest integer, halves to
// even. With a 64-bit mantissa the product of an 8-bit difference and the double T is exact, so
// the rounding sees the true value of the recipe.
int Blend(int From, int To, double T)
{
    static_assert(std::numeric_limits<long double>::digits >= 64,
                  "the gradients need a 64-bit mantissa");
    const long double Value = static_cast<long double>(To - From) * T + From;
    return static_cast<int>(std::nearbyint(Value)); // default rounding: ties to even
}

void Gradient(QTextCursor &Selection, TColor FromColour, TColor ToColour)
{
    const int S = Selection.selectionStart();
    const int N = Selection.selectionEnd() - S;
    for (int I = 0; I < N; ++I) {
        Select(Selection, S + I, 1);
        const double T = N >= 2 ? double(I) / double(N - 1) : 0.0;
        SetColour(Selection, MakeColour(Blend(GetBlue(FromColour), GetBlue(ToColour), T),
                                        Blend(GetGreen(FromColour), GetGreen(ToColour), T),
                                        Blend(GetRed(FromColour), GetRed(ToColour), T)));
    }
}

void Rainbow(QTextCursor &Selection)
{
    int S = Selection.selectionStart();
    int R = Selection.selectionEnd() - S;
    int K = 0;
    while (R > 0) {
        const int C = std::min(R, RainbowChunk);
        Select(Selection, S, C);
        Gradient(Selection, RainbowColours[K].From, RainbowColours[K].To);
        S += C;
        R -= C;
        K = (K + 1) % 4;
    }
}

// Size of character I of N under a size effect; 0 for a letter without one.
int EffectSize(QChar StyleLetter, int I, int N)
{
    if (StyleLetter == u'+')
        return (I * 600) / (N * 100) + 7;
    if (StyleLetter == u'-')
        return 12 - (I * 600) / (N * 100);
    if (StyleLetter == u'V') {
        const long double Wave = std::fabs(std::sin(static_cast<long double>(I) / 5)) * 600;
        return static_cast<int>(std::trunc(Wave)) / 100 + 7;
    }
    return 0;
}

void Sizes(QTextCursor &Selection, QChar StyleLetter)
{
    const int S = Selection.selectionStart();
    const int N = Selection.selectionEnd() - S;
    for (int I = 0; I < N; ++I) {
        Select(Selection, S + I, 1);
        const int Size = EffectSize(StyleLetter, I, N);
        if (Size > 0)
            SetSize(Selection, Size);
    }
}

// Runs Work on the view's selection inside one edit block and hands the selection back.
template <typename TWork> void OnSelection(TPNXRichEdit *Edit, TWork Work)
{
    QTextCursor Selection = Edit->textCursor();
    Selection.beginEditBlock();
    Work(Selection);
    Selection.endEditBlock();
    Edit->setTextCursor(Selection);
}

bool SolidColour(QChar Digit, TColor &Colour)
{
    static const TColor Solid[13] = {0x000000, 0xB00000, 0xFF0000, 0xA0A000, 0x009000,
                                     0x00B000, 0x0000B0, 0x0000FF, 0x00A0FF, 0xFF00FF,
                                     0xB000B0, 0x00B0B0, 0x808080};
    const int Index = QStringLiteral("0123456789ABC").indexOf(Digit);
    if (Digit.isNull() || Index < 0)
        return false;
    Colour = Solid[Index];
    return true;
}

void ColourMessage(QTextCursor &Selection, QChar Digit)
{
    TColor Colour;
    if (SolidColour(Digit, Colour))
        SetColour(Selection, Colour);
    else if (Digit == u'D')
        Gradient(Selection, 0x0000FF, 0x00A0FF);
    else if (Digit == u'E')
        Gradient(Selection, 0x007000, 0x00C080);
    else if (Digit == u'F')
        Rainbow(Selection);
}

// What the "Brouillon" toggle shows instead: no sizes or effects, plain colours.
void DraftSubstitutions(QChar &Letter, QChar &Digit)
{
    if (Letter != u'C')
        Letter = u'P';
    if (Digit == u'D')
        Digit = u'8';
    else if (Digit == u'E')
        Digit = u'5';
    else if (Digit == u'F')
        Digit = u'0';
}

} // namespace

void AddLine(TPNXRichEdit *Edit, const QString &Line)
{
    QTextCursor Selection = Edit->textCursor();
    Selection.beginEditBlock();
    AppendLine(Selection, Line);
    Selection.endEditBlock();
    Edit->setTextCursor(Selection);
}

bool FindURL(const QString &Text, int &Start, int &Len)
{
    const QString S = QStringLiteral(" ") + Text + QStringLiteral(" ");
    int P = S.indexOf(QStringLiteral(" http://")) + 1;
    if (P == 0)
        P = S.indexOf(QStringLiteral(" www.")) + 1;
    Start = P;
    if (P == 0)
        return false;
    // P is 1-based in S and points at the space; the link starts at index P of S (0-based).
    Len = S.indexOf(u' ', P) - P;
    return true;
}

void AddInfoLine(TPNXRichEdit *Edit, const QString &Msg, TColor Colour, bool Bold)
{
    QTextCursor Selection = Edit->textCursor();
    Selection.beginEditBlock();
    const QString Line = TimePrefix() + Msg;
    const int LineStart = AppendLine(Selection, Line);
    Select(Selection, EndPiece(LineStart, Line, Msg.length()), Msg.length());
    if (Selection.hasSelection()) {
        SetColour(Selection, Colour);
        SetBold(Selection, Bold);
    }
    Selection.endEditBlock();
    ScrollToEnd(Edit, Selection);
}

QString TimeText()
{
    return TimeText(QTime::currentTime());
}

QString TimeText(const QTime &Time)
{
    return TwoDigits(Time.hour()) + QStringLiteral(":") + TwoDigits(Time.minute());
}

QString TimePrefix()
{
    return ShowTime() ? TimeText() + QStringLiteral(" ") : QString();
}

QString TwoDigits(int N)
{
    return N < 10 ? QStringLiteral("0") + QString::number(N) : QString::number(N);
}

QString PluralS(int N)
{
    return N < 2 ? QString() : QStringLiteral("s");
}

void ScrollToEnd(TPNXRichEdit *Edit)
{
    QTextCursor Selection = Edit->textCursor();
    ScrollToEnd(Edit, Selection);
}

void AddChatLine(TPNXRichEdit *Edit, const QString &Nick, const QString &Category,
                 const QString &StyleCode, const QString &Text, bool Bold)
{
    QChar Letter = StyleCode.length() >= 1 ? StyleCode.at(0) : QChar();
    QChar Digit = StyleCode.length() >= 2 ? StyleCode.at(1) : QChar();
    if (DraftMode())
        DraftSubstitutions(Letter, Digit);

    const bool Action = Letter == u'C';
    const QString Body = Action ? QStringLiteral("* ") + Nick + QStringLiteral(" ") + Text
                                : Nick + QStringLiteral("> ") + Text;
    const QString Line = TimePrefix() + Body;

    QTextCursor Selection = Edit->textCursor();
    Selection.beginEditBlock();
    const int LineStart = AppendLine(Selection, Line);
    const int BodyStart = EndPiece(LineStart, Line, Body.length());
    if (Action) {
        Select(Selection, BodyStart, Body.length());
        SetColour(Selection, ActionColour);
        SetBold(Selection, Bold);
    } else {
        Select(Selection, BodyStart, Nick.length() + 1);
        SetColour(Selection, CategoryColour(FirstChar(Category)));
        SetBold(Selection, Bold);

        const int TextStart = EndPiece(LineStart, Line, Text.length());
        Select(Selection, TextStart, Text.length());
        if (Selection.hasSelection()) {
            SetBold(Selection, Bold);
            if (Letter == u'M')
                SetSize(Selection, 7);
            else if (Letter == u'H')
                SetSize(Selection, 10);
            ColourMessage(Selection, Digit);
            if (Letter == u'+' || Letter == u'-' || Letter == u'V') {
                Select(Selection, TextStart, Text.length());
                Sizes(Selection, Letter);
            }
        }
    }
    Selection.endEditBlock();
    ScrollToEnd(Edit, Selection);
}

TColor CategoryColour(QChar Letter)
{
    switch (Letter.unicode()) {
    case u'A':
        return 0x0000FF;
    case u'M':
        return 0x40A000;
    case u'F':
        return 0xFF00FF;
    case u'H':
        return 0xFF0000;
    case u'X':
        return 0x00B0B0;
    default:
        return 0x00FFFF;
    }
}

TColor EntryColour(QChar Status, QChar Category)
{
    switch (Status.unicode()) {
    case u'I':
    case u'i':
        return 0x808080;
    case u'O':
        return 0x00B0F0;
    case u'V':
        return Category == u'A' ? 0x000070 : 0x005000;
    case u'v':
        return 0x000000;
    default:
        return CategoryColour(Category);
    }
}

int GetBlue(TColor Colour)
{
    return (Colour >> 16) & 0xFF;
}

int GetGreen(TColor Colour)
{
    return (Colour >> 8) & 0xFF;
}

int GetRed(TColor Colour)
{
    return Colour & 0xFF;
}

TColor MakeColour(int Blue, int Green, int Red)
{
    return TColor(Blue) * 65536 + TColor(Green) * 256 + TColor(Red);
}

void GradientSelection(TPNXRichEdit *Edit, TColor FromColour, TColor ToColour)
{
    OnSelection(Edit, [&](QTextCursor &Selection) { Gradient(Selection, FromColour, ToColour); });
}

void RainbowSelection(TPNXRichEdit *Edit)
{
    OnSelection(Edit, [](QTextCursor &Selection) { Rainbow(Selection); });
}

void SizeEffect(TPNXRichEdit *Edit, QChar StyleLetter)
{
    OnSelection(Edit, [&](QTextCursor &Selection) { Sizes(Selection, StyleLetter); });
}
