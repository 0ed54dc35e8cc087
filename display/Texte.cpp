#include "Texte.h"

#include "DisplayOptions.h"
#include "PNXRichEdit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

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

void Select(TPNXRichEdit *Edit, qsizetype Start, qsizetype Length)
{
    Edit->SetSel(Start, Length);
}

// Appends " " + Line as the new last line, in the view's default format, sizes the space and
// marks the link. Returns the position of the leading space; the selection is left on the last
// range handled.
qsizetype AppendLine(TPNXRichEdit *Edit, const QString &Line)
{
    const qsizetype LineStart = Edit->AppendLine(QStringLiteral(" ") + Line);
    Select(Edit, LineStart, 1);
    Edit->SetSelSize(LeadingSpaceSize);

    // The link is sought in the line as the view shows it.
    int Start = 0;
    int Len = 0;
    if (FindURL(Edit->LineText(Edit->LineCount() - 1).mid(1), Start, Len)) {
        Select(Edit, LineStart + Start, Len);
        Edit->SetSelLink();
    }
    return LineStart;
}

// Start of the piece of Length characters that ends the line of Line beginning at LineStart.
qsizetype EndPiece(qsizetype LineStart, const QString &Line, qsizetype Length)
{
    return LineStart + 1 + Line.length() - Length;
}

// One colour component between From (T = 0) and To (T = 1), to the nearest integer, halves to
// even. With a 64-bit mantissa the product of an 8-bit difference and the double T is exact, so
// the rounding sees the true value of the recipe.
int Blend(int From, int To, double T)
{
    static_assert(std::numeric_limits<long double>::digits >= 64,
                  "the gradients need a 64-bit mantissa");
    const long double Value = static_cast<long double>(To - From) * T + From;
    return static_cast<int>(std::lrint(Value)); // default rounding: ties to even
}

// Every character of the selection gets its own colour, and the selection is left on the last
// one; the view takes the colours in one call.
void Gradient(TPNXRichEdit *Edit, TColor FromColour, TColor ToColour)
{
    const qsizetype S = Edit->SelStart();
    const qsizetype N = Edit->SelLength();
    std::vector<TColor> Colours(static_cast<size_t>(N));
    for (qsizetype I = 0; I < N; ++I) {
        const double T = N >= 2 ? double(I) / double(N - 1) : 0.0;
        Colours[size_t(I)] = MakeColour(Blend(GetBlue(FromColour), GetBlue(ToColour), T),
                                        Blend(GetGreen(FromColour), GetGreen(ToColour), T),
                                        Blend(GetRed(FromColour), GetRed(ToColour), T));
    }
    Edit->SetSelColours(Colours);
    if (N > 0)
        Select(Edit, S + N - 1, 1);
}

void Rainbow(TPNXRichEdit *Edit)
{
    qsizetype S = Edit->SelStart();
    qsizetype R = Edit->SelLength();
    int K = 0;
    while (R > 0) {
        const qsizetype C = std::min<qsizetype>(R, RainbowChunk);
        Select(Edit, S, C);
        Gradient(Edit, RainbowColours[K].From, RainbowColours[K].To);
        S += C;
        R -= C;
        K = (K + 1) % 4;
    }
}

int ComputedWaveSize(qsizetype I)
{
    const long double Wave = std::fabs(std::sin(static_cast<long double>(I) / 5)) * 600;
    return static_cast<int>(std::trunc(Wave)) / 100 + 7;
}

// The wave's sizes depend on the character's place alone; the sine costs more than the rest of
// a line, so the sizes of the first characters are worked out once.
int WaveSize(qsizetype I)
{
    constexpr qsizetype Known = 4096;
    static const std::array<quint8, Known> Sizes = [] {
        std::array<quint8, Known> Table;
        for (qsizetype K = 0; K < Known; ++K)
            Table[size_t(K)] = quint8(ComputedWaveSize(K));
        return Table;
    }();
    return I < Known ? Sizes[size_t(I)] : ComputedWaveSize(I);
}

// Size of character I of N under a size effect; 0 for a letter without one.
int EffectSize(QChar StyleLetter, qsizetype I, qsizetype N)
{
    if (StyleLetter == u'+')
        return int((I * 600) / (N * 100) + 7);
    if (StyleLetter == u'-')
        return int(12 - (I * 600) / (N * 100));
    if (StyleLetter == u'V')
        return WaveSize(I);
    return 0;
}

void Sizes(TPNXRichEdit *Edit, QChar StyleLetter)
{
    const qsizetype S = Edit->SelStart();
    const qsizetype N = Edit->SelLength();
    std::vector<int> Points(static_cast<size_t>(N));
    for (qsizetype I = 0; I < N; ++I)
        Points[size_t(I)] = EffectSize(StyleLetter, I, N);
    Edit->SetSelSizes(Points);
    if (N > 0)
        Select(Edit, S + N - 1, 1);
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

void ColourMessage(TPNXRichEdit *Edit, QChar Digit)
{
    TColor Colour;
    if (SolidColour(Digit, Colour))
        Edit->SetSelColour(Colour);
    else if (Digit == u'D')
        Gradient(Edit, 0x0000FF, 0x00A0FF);
    else if (Digit == u'E')
        Gradient(Edit, 0x007000, 0x00C080);
    else if (Digit == u'F')
        Rainbow(Edit);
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
    AppendLine(Edit, Line);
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
    const QString Line = TimePrefix() + Msg;
    const qsizetype LineStart = AppendLine(Edit, Line);
    Select(Edit, EndPiece(LineStart, Line, Msg.length()), Msg.length());
    Edit->SetSelColour(Colour);
    Edit->SetSelBold(Bold);
    ScrollToEnd(Edit);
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
    Select(Edit, Edit->SelStart(), 0);
    Edit->ScrollToBottom();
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

    const qsizetype LineStart = AppendLine(Edit, Line);
    const qsizetype BodyStart = EndPiece(LineStart, Line, Body.length());
    if (Action) {
        Select(Edit, BodyStart, Body.length());
        Edit->SetSelColour(ActionColour);
        Edit->SetSelBold(Bold);
    } else {
        Select(Edit, BodyStart, Nick.length() + 1);
        Edit->SetSelColour(CategoryColour(FirstChar(Category)));
        Edit->SetSelBold(Bold);

        const qsizetype TextStart = EndPiece(LineStart, Line, Text.length());
        Select(Edit, TextStart, Text.length());
        if (!Text.isEmpty()) {
            Edit->SetSelBold(Bold);
            if (Letter == u'M')
                Edit->SetSelSize(7);
            else if (Letter == u'H')
                Edit->SetSelSize(10);
            ColourMessage(Edit, Digit);
            if (Letter == u'+' || Letter == u'-' || Letter == u'V') {
                Select(Edit, TextStart, Text.length());
                Sizes(Edit, Letter);
            }
        }
    }
    ScrollToEnd(Edit);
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
    Gradient(Edit, FromColour, ToColour);
}

void RainbowSelection(TPNXRichEdit *Edit)
{
    Rainbow(Edit);
}

void SizeEffect(TPNXRichEdit *Edit, QChar StyleLetter)
{
    Sizes(Edit, StyleLetter);
}
