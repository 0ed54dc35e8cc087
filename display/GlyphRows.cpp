/*
 * Lays out one stored line as rows of positioned glyphs, then paints it and maps points to columns
 * and back. Construction runs in a fixed order: glyphs and fonts per character, kerned advances,
 * wrapping, row heights; each step reads what the one before left. One character that needs
 * shaping, or that its font lacks, makes the whole construction return null. The arrays are
 * indexed by column in the stored text. Coloured stretches for painting are built per row when
 * first drawn and can be dropped again for rows out of view.
 */
#include "GlyphRows.h"

#include "Colours.h"
#include "LineStore.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPalette>
#include <QRegion>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <cmath>

namespace {

// One glyph of its own, placed left to right with its advance.
bool NeedsNoShaping(QChar Char)
{
    // Half of a surrogate pair has no glyph of its own, and the arrays hold exactly one glyph per
    // UTF-16 unit.
    if (Char.isSurrogate())
        return false;
    switch (Char.category()) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
    case QChar::Other_Control:
    case QChar::Other_Format:
    case QChar::Other_PrivateUse:
    case QChar::Other_NotAssigned:
        return false;
    default:
        break;
    }
    // Common covers digits, spaces and punctuation shared between scripts. A precomposed "é"
    // passes, while an "e" followed by a combining accent is refused above.
    if (Char.script() != QChar::Script_Latin && Char.script() != QChar::Script_Common)
        return false;
    // Right-to-left characters end in the default case, since placement only moves x to the right.
    switch (Char.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return true;
    default:
        return false;
    }
}

} // namespace

// Clips the selection to the half-open row: columns 5 to 12 in a row 10 to 20 give From 10 and To
// 12. An empty overlap still counts on the last row when the selection goes past the end, so that
// the end mark alone can be shown.
bool SelectedInRow(const TSelectedColumns &Selected, int RowStart, int RowEnd, bool LastRow,
                   int &From, int &To, bool &MarksEnd)
{
    MarksEnd = LastRow && Selected.PastEnd;
    From = std::max(Selected.From, RowStart);
    To = std::min(Selected.To, RowEnd);
    return From < To || (From == To && MarksEnd);
}

// The highlight covers glyphs already painted, so DrawGlyphs paints them again over it. It must
// leave the pen alone, or the highlighted text colour is lost.
void MarkSelection(QPainter &Painter, const QPalette &Palette, const QRegion &Marked,
                   const std::function<void()> &DrawGlyphs)
{
    if (Marked.isEmpty())
        return;
    for (const QRect &Box : Marked)
        Painter.fillRect(Box, Palette.brush(QPalette::Highlight));
    Painter.save();
    // Intersecting keeps a clip the painter already has; the restore below takes back both clip
    // and pen.
    Painter.setClipRegion(Marked, Qt::IntersectClip);
    Painter.setPen(Palette.color(QPalette::HighlightedText));
    DrawGlyphs();
    Painter.restore();
}

// Glyph 0 stands for a character the font lacks. It is cached like the others, so the font is
// asked once per character.
quint32 TFontVariants::TVariant::Glyph(char16_t Char)
{
    const auto Found = Known.constFind(Char);
    if (Found != Known.constEnd())
        return *Found;
    quint32 Index = 0;
    const QChar Qc(Char);
    int Count = 1;
    if (!Raw.glyphIndexesForChars(&Qc, 1, &Index, &Count))
        Index = 0;
    Known.insert(Char, Index);
    return Index;
}

// Rows keep pointers to the entries returned here, so an entry must stay in place while others are
// added and for as long as such rows live.
TFontVariants::TVariant &TFontVariants::Variant(int Size, bool Bold)
{
    const auto Key = std::make_pair(Size, Bold);
    auto Found = Variants.find(Key);
    if (Found != Variants.end())
        return Found->second;
    QFont Font = Base;
    // Size 0 keeps the base font's own size.
    if (Size > 0)
        Font.setPointSize(Size);
    if (Bold)
        Font.setBold(true);
    TVariant &Added = Variants[Key];
    Added.Raw = QRawFont::fromFont(Font);
    Added.Ascent = Added.Raw.ascent();
    Added.Descent = Added.Raw.descent();
    Added.Leading = Added.Raw.leading();
    return Added;
}

// The line needs at least one run even when its text is empty, because the first run then supplies
// the font.
std::unique_ptr<TGlyphRows> TGlyphRows::Make(const TLineStore &Lines, int Line,
                                             TFontVariants &Fonts, qreal Width)
{
    const QStringView Text = Lines.Text(Line);
    const int Length = int(Text.size());
    std::unique_ptr<TGlyphRows> Rows(new TGlyphRows(Lines, Line, Width));
    Rows->X.resize(size_t(Length));
    Rows->Advance.resize(size_t(Length));
    Rows->Glyph.resize(size_t(Length));
    Rows->Font.resize(size_t(Length));
    const std::span<const TRun> Runs = Lines.Runs(Line);
    size_t Run = 0;
    TFontVariants::TVariant *Current = nullptr;
    quint8 CurrentIndex = 0;
    // No style has size -1, so the first character is sure to select a font.
    int Size = -1;
    bool Bold = false;
    for (int C = 0; C < Length; ++C) {
        // With runs starting at 0, 5 and 9, column 5 moves on to the second run. The index only
        // goes forward, which suits the ascending columns.
        while (Run + 1 < Runs.size() && int(Runs[Run + 1].Start) <= C)
            ++Run;
        // Runs change with every character of a gradient; the font only with sizes and weights.
        const TCharStyle Style = Runs[Run].Style();
        if (Style.Size != Size || Style.Bold != Bold) {
            Size = Style.Size;
            Bold = Style.Bold;
            Current = &Fonts.Variant(Size, Bold);
            // Sizes 0 to MaxSize, bold or not: a font's index fits a byte.
            static_assert((TRun::MaxSize + 1) * 2 <= 256);
            // A font that comes back gets its first index again: plain, bold, plain gives 0, 1, 0.
            const auto Known = std::find(Rows->Fonts.begin(), Rows->Fonts.end(), Current);
            CurrentIndex = quint8(Known - Rows->Fonts.begin());
            if (Known == Rows->Fonts.end())
                Rows->Fonts.push_back(Current);
        }
        const QChar Char = Text[C];
        if (!NeedsNoShaping(Char))
            return nullptr;
        const quint32 Glyph = Current->Glyph(Char.unicode());
        // A raw font has no fallback to another font, so a missing glyph ends the attempt.
        if (Glyph == 0)
            return nullptr;
        Rows->Glyph[size_t(C)] = Glyph;
        Rows->Font[size_t(C)] = CurrentIndex;
    }
    // Empty text has selected no font, yet Measure takes the height of its single row from the
    // first one.
    if (Rows->Fonts.empty())
        Rows->Fonts.push_back(&Fonts.Variant(Runs[0].Style().Size, Runs[0].Style().Bold));
    Rows->EndMark = Fonts.Variant(0, false).Raw.averageCharWidth();
    Rows->Kern();
    // The line breaking rules read the stored text in place.
    Rows->Wrap(QString::fromRawData(reinterpret_cast<const QChar *>(Text.utf16()), Text.size()));
    Rows->Measure();
    return Rows;
}

// The advances of the glyphs, kerned within each stretch of one font as a text layout kerns
// within an item.
void TGlyphRows::Kern()
{
    // Fonts 0 0 1 1 0 are handled as columns 0 to 2, 2 to 4 and 4 to 5, without kerning across the
    // joins. This happens before wrapping, so a row break does not change an advance.
    std::vector<QPointF> Advances(Glyph.size());
    for (size_t From = 0; From < Glyph.size();) {
        size_t To = From + 1;
        while (To < Glyph.size() && Font[To] == Font[From])
            ++To;
        Fonts[Font[From]]->Raw.advancesForGlyphIndexes(&Glyph[From], &Advances[From],
                                                       int(To - From), QRawFont::KernedAdvances);
        From = To;
    }
    for (size_t C = 0; C < Glyph.size(); ++C)
        Advance[C] = float(Advances[C].x());
}

// Places the characters From to To on the current row, from X on.
void TGlyphRows::PlaceRow(int From, int To, qreal &At)
{
    // At is the caller's running position and ends at the right edge of the last glyph, so
    // successive calls continue the same row.
    for (int C = From; C < To; ++C) {
        X[size_t(C)] = float(At);
        At += Advance[size_t(C)];
    }
}

// Adds pieces between line break opportunities while they fit. At width 100, "hello " with a core
// of 40 and a space of 5 leaves x at 45; "world" at 60 would reach 105, so the row ends at column
// 6 and "world" starts the next one at x 0.
void TGlyphRows::Wrap(const QString &Text)
{
    const int Length = int(Text.size());
    int RowStart = 0;
    qreal RowX = 0;
    // Each row starts where the last one ended, so the rows cover the line without gaps. The three
    // zeros are filled in by Measure.
    const auto EndRow = [&](int End) {
        Rows.push_back({RowStart, End, 0, 0, 0});
        RowStart = End;
        RowX = 0;
    };
    QTextBoundaryFinder Breaks(QTextBoundaryFinder::Line, Text);
    int Prev = 0;
    while (Prev < Length) {
        const qsizetype Next = Breaks.toNextBoundary();
        // The finder returns -1 when it has no further boundary; the rest of the text is then the
        // last piece, which ends the loop.
        const int Boundary = Next < 0 ? Length : std::min(int(Next), Length);
        if (Boundary <= Prev)
            continue;
        // Spaces ending the piece hang past the edge; the rest has to fit.
        int Core = Boundary;
        while (Core > Prev && Text.at(Core - 1).isSpace())
            --Core;
        qreal CoreWidth = 0;
        for (int C = Prev; C < Core; ++C)
            CoreWidth += Advance[size_t(C)];
        // Only a row that already holds something is ended here, otherwise an empty row would come
        // before an overlong piece.
        if (RowStart < Prev && RowX + CoreWidth > Width)
            EndRow(Prev);
        if (RowX + CoreWidth > Width) {
            // Too wide for a row of its own: broken anywhere.
            for (int C = Prev; C < Core; ++C) {
                // The first test gives each row at least one glyph, even one wider than the row.
                // Glyphs of 40 at width 100 go two to a row.
                if (C > RowStart && RowX + Advance[size_t(C)] > Width)
                    EndRow(C);
                PlaceRow(C, C + 1, RowX);
            }
        } else {
            PlaceRow(Prev, Core, RowX);
        }
        // No width test here: hanging spaces may be placed beyond Width, so a row's right edge can
        // exceed it.
        PlaceRow(Core, Boundary, RowX);
        Prev = Boundary;
    }
    // Empty text still gets one row, 0 to 0, which the lookups by point and column rely on.
    if (RowStart < Length || Rows.empty())
        EndRow(Length);
}

// A row is as high as its highest font, rounded up as a text layout rounds its lines.
void TGlyphRows::Measure()
{
    // The three maxima may come from different fonts: ascents 12.2 and 16.1 with descents 4.3 and
    // 3.9, without leading, give 20.4, rounded up to 21.
    qreal Top = 0;
    for (TRow &Row : Rows) {
        qreal Ascent = 0;
        qreal Descent = 0;
        qreal Leading = 0;
        const auto Take = [&](const TFontVariants::TVariant &Variant) {
            Ascent = std::max(Ascent, Variant.Ascent);
            Descent = std::max(Descent, Variant.Descent);
            Leading = std::max(Leading, Variant.Leading);
        };
        if (Row.Start == Row.End)
            Take(*Fonts.front());
        for (int C = Row.Start; C < Row.End; ++C)
            Take(*Fonts[Font[size_t(C)]]);
        Row.Top = Top;
        Row.Ascent = Ascent;
        Row.Height = std::ceil(Ascent + Descent + Leading);
        Top += Row.Height;
    }
    TotalHeight = Top;
}

// The glyphs of a row in stretches of one font, colour and link.
const std::vector<TGlyphRows::TInk> &TGlyphRows::Inks(size_t R)
{
    // An empty entry means not built yet, so the stretches are made at the first request and
    // reused until Release empties them.
    if (RowInks.size() < Rows.size())
        RowInks.resize(Rows.size());
    std::vector<TInk> &Inks = RowInks[R];
    const TRow &Row = Rows[R];
    if (!Inks.empty() || Row.Start == Row.End)
        return Inks;
    const std::span<const TRun> Runs = Lines.Runs(Line);
    auto Run = RunHolding(Runs.begin(), Runs.end(), quint32(Row.Start));
    // Walks forward only, so columns must be asked for in ascending order; asking for the same one
    // twice is fine.
    const auto StyleOf = [&](int Column) {
        while (Run + 1 != Runs.end() && int((Run + 1)->Start) <= Column)
            ++Run;
        return Run->Style();
    };
    for (int C = Row.Start; C < Row.End;) {
        const TCharStyle First = StyleOf(C);
        QGradientStops Stops;
        bool ManyColours = false;
        int End = C;
        const qreal Left = X[size_t(C)];
        // A change of colour alone does not end the stretch. A text with a colour per character
        // thus stays one glyph run, painted with a gradient brush.
        for (; End < Row.End; ++End) {
            const TCharStyle Style = StyleOf(End);
            if (Font[size_t(End)] != Font[size_t(C)] || Style.Link != First.Link ||
                Style.HasColour != First.HasColour)
                break;
            ManyColours = ManyColours || (Style.HasColour && Style.Colour != First.Colour);
            if (Style.HasColour)
                Stops.append({X[size_t(End)], ToQColor(Style.Colour)});
        }
        const qreal Right = X[size_t(End - 1)] + Advance[size_t(End - 1)];
        QList<quint32> Indexes(Glyph.begin() + C, Glyph.begin() + End);
        QList<QPointF> Positions;
        Positions.reserve(End - C);
        for (int K = C; K < End; ++K)
            Positions.append(QPointF(X[size_t(K)], Row.Top + Row.Ascent));
        TInk Ink{First.HasColour,     First.Colour, ManyColours, QBrush(),
                 QGlyphRun(),         First.Link,   Left,        Right,
                 Row.Top + Row.Ascent};
        if (ManyColours) {
            // Each colour from its character's left edge to just before the next one's.
            QGradientStops Hard;
            Hard.reserve(2 * Stops.size());
            const qreal Span = Right - Left;
            // Two characters 10 wide, red then blue, give red at 0 and 0.499999, blue at 0.5 and
            // 0.999999. The paired stops make a sharp edge instead of a blend.
            for (qsizetype K = 0; K < Stops.size(); ++K) {
                const qreal From = (Stops[K].first - Left) / Span;
                const qreal To = K + 1 < Stops.size() ? (Stops[K + 1].first - Left) / Span : 1.0;
                // A character without width has no span to colour, and its stops would fall out of
                // order.
                if (To <= From)
                    continue;
                Hard.append({From, Stops[K].second});
                Hard.append({std::max(From, To - 1e-6), Stops[K].second});
            }
            QLinearGradient Gradient(Left, 0, Right, 0);
            Gradient.setStops(Hard);
            Ink.Colours = QBrush(Gradient);
        }
        Ink.Glyphs.setRawFont(Fonts[Font[size_t(C)]]->Raw);
        Ink.Glyphs.setGlyphIndexes(Indexes);
        Ink.Glyphs.setPositions(Positions);
        Inks.push_back(std::move(Ink));
        C = End;
    }
    return Inks;
}

// The glyphs in the pen's colour, and a link's underline in the same colour.
void TGlyphRows::DrawInk(QPainter &Painter, const QPointF &Origin, const TInk &Ink) const
{
    // The caller sets the pen beforehand, which lets the same code serve both own colours and
    // selection.
    Painter.drawGlyphRun(Origin, Ink.Glyphs);
    if (!Ink.Link)
        return;
    const QRawFont &Raw = Ink.Glyphs.rawFont();
    const qreal Thickness = std::max<qreal>(1, std::round(Raw.lineThickness()));
    const qreal Y = std::round(Origin.y() + Ink.Baseline + Raw.underlinePosition());
    // Filling with the pen's brush carries a gradient through the underline as well.
    Painter.fillRect(QRectF(Origin.x() + Ink.Left, Y, Ink.Right - Ink.Left, Thickness),
                     Painter.pen().brush());
}

// Top and Bottom are measured from the top of the line, not in painter coordinates. A row from 20
// to 40 is not shown for a Top of 40, since touching is not enough.
bool TGlyphRows::Shown(const TRow &Row, qreal Top, qreal Bottom) const
{
    return Row.Top + Row.Height > Top && Row.Top < Bottom;
}

// Paints all shown rows in their own colours first, then the selected parts a second time through
// MarkSelection.
void TGlyphRows::Draw(QPainter &Painter, const QPointF &Origin, qreal Top, qreal Bottom,
                      const TSelectedColumns &Selected, const QPalette &Palette)
{
    const QColor Text = Palette.color(QPalette::Text);
    const auto DrawRows = [&](bool InOwnColours) {
        for (size_t R = 0; R < Rows.size(); ++R) {
            if (!Shown(Rows[R], Top, Bottom))
                continue;
            for (const TInk &Ink : Inks(R)) {
                if (InOwnColours && Ink.ManyColours) {
                    QBrush Colours = Ink.Colours;
                    // The gradient was built in the line's coordinates and has to move with the
                    // glyphs. The copy leaves the cached brush unshifted for the next origin.
                    Colours.setTransform(QTransform::fromTranslate(Origin.x(), Origin.y()));
                    Painter.setPen(QPen(Colours, 0));
                } else if (InOwnColours) {
                    Painter.setPen(Ink.HasColour ? ToQColor(Ink.Colour) : Text);
                }
                DrawInk(Painter, Origin, Ink);
            }
        }
    };
    DrawRows(true);
    // An empty column range still goes on when the selection passes the end, for the end mark.
    if (Selected.From >= Selected.To && !Selected.PastEnd)
        return;
    QRegion Marked;
    for (size_t R = 0; R < Rows.size(); ++R) {
        const TRow &Row = Rows[R];
        int From, To;
        bool MarksEnd;
        if (!Shown(Row, Top, Bottom) ||
            !SelectedInRow(Selected, Row.Start, Row.End, R + 1 == Rows.size(), From, To, MarksEnd))
            continue;
        // From equals the row's end only when the end mark alone is selected; it then starts at
        // the right edge of the text.
        const qreal Left = From < Row.End ? X[size_t(From)] : RightOf(Row);
        const qreal Right = To < Row.End ? X[size_t(To)] : RightOf(Row) + (MarksEnd ? EndMark : 0);
        // Rounds outwards to whole units, so that the edges of the selected glyphs are not cut
        // off.
        Marked += QRectF(Origin.x() + Left, Origin.y() + Row.Top, Right - Left, Row.Height)
                      .toAlignedRect();
    }
    MarkSelection(Painter, Palette, Marked, [&] { DrawRows(false); });
}

void TGlyphRows::Release(qreal Top, qreal Bottom)
{
    // Swapping with a new vector gives the memory back, which clear would not. RowInks is still
    // empty if nothing was drawn, hence its own size as the bound.
    for (size_t R = 0; R < RowInks.size(); ++R)
        if (!Shown(Rows[R], Top, Bottom))
            std::vector<TInk>().swap(RowInks[R]);
}

// With tops at 0, 20 and 40, a Y of 25 finds 40 as the first greater top and steps back to the row
// at 20. Above the first row or below the last the result is null.
const TGlyphRows::TRow *TGlyphRows::RowAtY(qreal Y) const
{
    const auto After = std::upper_bound(Rows.begin(), Rows.end(), Y,
                                        [](qreal V, const TRow &Row) { return V < Row.Top; });
    if (After == Rows.begin())
        return nullptr;
    const TRow &Row = *(After - 1);
    return Y < Row.Top + Row.Height ? &Row : nullptr;
}

// Column must not be negative: the first row starts at 0, so there is then a row to step back to.
// The line's length yields the last row.
const TGlyphRows::TRow &TGlyphRows::RowOf(int Column) const
{
    const auto After = std::upper_bound(Rows.begin(), Rows.end(), Column,
                                        [](int C, const TRow &Row) { return C < Row.Start; });
    return *(After - 1);
}

qreal TGlyphRows::RightOf(const TRow &Row) const
{
    return Row.End > Row.Start ? X[size_t(Row.End - 1)] + Advance[size_t(Row.End - 1)] : 0;
}

// Gives -1 outside the glyphs. With left edges 0, 10 and 18, an x of 12 gives the second
// character. Rows start at x 0, so stepping back by one stays inside the row.
int TGlyphRows::CharAt(const QPointF &Point) const
{
    const TRow *Row = RowAtY(Point.y());
    if (!Row || Row->Start == Row->End || Point.x() < 0 || Point.x() >= RightOf(*Row))
        return -1;
    const auto Begin = X.begin() + Row->Start;
    const auto After = std::upper_bound(Begin, X.begin() + Row->End, float(Point.x()));
    return int(After - X.begin()) - 1;
}

// Unlike CharAt this gives a column for any point, clamping above and below the text. For a glyph
// at 10 that is 8 wide, an x of 13 falls before it and 15 after it.
int TGlyphRows::CursorAt(const QPointF &Point) const
{
    if (Point.y() < 0)
        return 0;
    const TRow *Row = RowAtY(Point.y());
    if (!Row)
        return Rows.back().End;
    for (int C = Row->Start; C < Row->End; ++C)
        if (Point.x() < X[size_t(C)] + Advance[size_t(C)] / 2)
            return C;
    // On a wrapped row this column is also the start of the next row, and RowOf assigns it to that
    // next row.
    return Row->End;
}

// The box has the full height of the row, not of the glyph. The column after the last character
// has no box and gives an empty rectangle.
QRectF TGlyphRows::CharRect(int Column) const
{
    if (Column < 0 || Column >= int(X.size()))
        return QRectF();
    const TRow &Row = RowOf(Column);
    return QRectF(X[size_t(Column)], Row.Top, Advance[size_t(Column)], Row.Height);
}
