/*
 * Lays out one stored line at a fixed width and answers drawing, hit testing and selection queries
 * in the line's own coordinates. The constructor settles on one of two paths for the object's
 * life: glyph rows when they can be made, else a list of text layout pieces, so the public methods
 * test Rows first. On the second path a query finds the piece by height or column, has it shaped
 * again if its layout is gone, and works relative to the piece's Start and Top. Those offsets stay
 * fixed after construction; only the layouts come and go.
 */
#include "LineLayout.h"

#include "Colours.h"
#include "LineStore.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QPalette>
#include <QTextLayout>

#include <algorithm>

namespace {

// Longer lines are shaped piece by piece: shaping one long stretch costs more than linear time.
constexpr int PieceChars = 1024;

// Sets only what differs from the view's font, so a plain style yields a format with no
// properties, which Shape leaves out.
QTextCharFormat LayoutFormat(const TCharStyle &Style)
{
    QTextCharFormat Format;
    if (Style.Size > 0)
        Format.setFontPointSize(Style.Size);
    if (Style.Bold)
        Format.setFontWeight(QFont::Bold);
    if (Style.HasColour)
        Format.setForeground(ToQColor(Style.Colour));
    if (Style.Link)
        Format.setFontUnderline(true);
    return Format;
}

// Calls Visit(From, To, Style) for each run, cut to columns From to To of the line.
template <typename TVisit>
void ForEachRun(std::span<const TRun> Runs, int From, int To, TVisit Visit)
{
    // The run found may start before From, hence the max below. With runs starting at 0, 10 and
    // 30, From 5 and To 20 give visits 5 to 10 and 10 to 20.
    auto Run = RunHolding(Runs.begin(), Runs.end(), quint32(From));
    for (; Run != Runs.end() && int(Run->Start) < To; ++Run) {
        const int End = Run + 1 == Runs.end() ? To : std::min(To, int((Run + 1)->Start));
        Visit(std::max(From, int(Run->Start)), End, Run->Style());
    }
}

} // namespace

TLineLayout::TLineLayout(const TLineStore &Lines, int Line, TFontVariants &Fonts, qreal Width)
    : Lines(Lines), Line(Line), Font(Fonts.Font()), Width(qMax<qreal>(Width, 1))
{
    // The bare name would be the constructor's parameter, which may be below 1; the member has
    // been raised to at least 1.
    Rows = TGlyphRows::Make(Lines, Line, Fonts, this->Width);
    if (Rows)
        TotalHeight = Rows->Height();
    else
        LayOutPieces();
}

// Defined here because the header only declares QTextLayout, and destroying the pieces'
// unique_ptrs needs the complete type.
TLineLayout::~TLineLayout() = default;

void TLineLayout::LayOutPieces()
{
    const int Length = Lines.LineLength(Line);
    int Start = 0;
    // The body runs once even for an empty line, which so gets a piece with one empty row and a
    // height.
    do {
        const int Take = std::min(PieceChars, Length - Start);
        const bool Last = Start + Take == Length;
        std::unique_ptr<QTextLayout> Layout = Shape(Start, Take, -1);
        TPiece Piece{Start, Take, Layout->lineCount(), TotalHeight, 0, nullptr};
        // Unless it ends the line, the last row of a piece may be cut short: the next piece
        // starts over from it.
        if (!Last && Piece.Rows > 1) {
            // With 2500 characters, the first piece takes 1024; if its last row starts at 990, it
            // keeps 990 and the next piece starts there. A piece of a single row is kept whole,
            // since dropping that row would leave Length 0 and the loop would not advance.
            --Piece.Rows;
            Piece.Length = Layout->lineAt(Piece.Rows).textStart();
        }
        const QTextLine Bottom = Layout->lineAt(Piece.Rows - 1);
        Piece.Height = Bottom.y() + Bottom.height();
        // Only a layout that covers the whole line is kept. The others served for measuring, and
        // Shaped makes them again when needed.
        if (Last && Start == 0)
            Piece.Layout = std::move(Layout);
        TotalHeight += Piece.Height;
        Start += Piece.Length;
        Pieces.push_back(std::move(Piece));
    } while (Start < Length);
}

// Columns inside the layout count from Start, so the format ranges are shifted by it. A negative
// MaxRows lays out all the text; otherwise rows stop at that number, which keeps a reshaped piece
// within the rows it was measured with.
std::unique_ptr<QTextLayout> TLineLayout::Shape(int Start, int Length, int MaxRows) const
{
    auto Layout =
        std::make_unique<QTextLayout>(Lines.Text(Line).mid(Start, Length).toString(), Font);
    QTextOption Option;
    Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Layout->setTextOption(Option);
    // Keeps the shaping results after endLayout, so that repeated draws and queries don't compute
    // them again.
    Layout->setCacheEnabled(true);
    QList<QTextLayout::FormatRange> Formats;
    ForEachRun(Lines.Runs(Line), Start, Start + Length,
               [&](int From, int To, const TCharStyle &Style) {
                   const QTextCharFormat Format = LayoutFormat(Style);
                   if (Format.propertyCount() > 0)
                       Formats.append({From - Start, To - From, Format});
               });
    Layout->setFormats(Formats);
    Layout->beginLayout();
    qreal Y = 0;
    for (int Rows = 0; MaxRows < 0 || Rows < MaxRows; ++Rows) {
        QTextLine Row = Layout->createLine();
        if (!Row.isValid())
            break;
        // The leading counts in Row.height(), and so in each next row's Y and in the piece's
        // height.
        Row.setLeadingIncluded(true);
        Row.setLineWidth(Width);
        Row.setPosition(QPointF(0, Y));
        Y += Row.height();
    }
    Layout->endLayout();
    return Layout;
}

// The reference holds until Release drops the layout.
QTextLayout &TLineLayout::Shaped(TPiece &Piece)
{
    if (!Piece.Layout)
        Piece.Layout = Shape(Piece.Start, Piece.Length, Piece.Rows);
    return *Piece.Layout;
}

void TLineLayout::Draw(QPainter &Painter, const QPointF &Origin, qreal Top, qreal Bottom,
                       const TSelectedColumns &Selected, const QPalette &Palette)
{
    if (Rows) {
        Rows->Draw(Painter, Origin, Top, Bottom, Selected, Palette);
        return;
    }
    // A piece that only touches the edge of the band is skipped; one that overlaps it is drawn
    // whole.
    for (TPiece &Piece : Pieces)
        if (Piece.Top + Piece.Height > Top && Piece.Top < Bottom)
            DrawPiece(Painter, Origin + QPointF(0, Piece.Top), Piece, Selected, Palette);
}

// Lets the layout draw the piece, the selected characters in the highlighted colours, then marks
// the selected end of the line past the text.
void TLineLayout::DrawPiece(QPainter &Painter, const QPointF &At, TPiece &Piece,
                            const TSelectedColumns &Selected, const QPalette &Palette)
{
    QTextLayout &Layout = Shaped(Piece);
    QList<QTextLayout::FormatRange> Marked;
    // For a piece of 1000 characters starting at 990, a selection from 1500 to 2500 becomes 510 to
    // 1000. A piece outside the selection ends with From not below To and gets no highlight.
    const int From = std::max(Selected.From - Piece.Start, 0);
    const int To = std::min(Selected.To - Piece.Start, Piece.Length);
    if (From < To) {
        QTextCharFormat Highlight;
        Highlight.setBackground(Palette.brush(QPalette::Highlight));
        Highlight.setForeground(Palette.brush(QPalette::HighlightedText));
        Marked.append({From, To - From, Highlight});
    }
    Painter.setPen(Palette.color(QPalette::Text));
    Layout.draw(&Painter, At, Marked);
    // The comparison is by address, so Piece must be the element of Pieces itself, not a copy.
    if (!Selected.PastEnd || &Piece != &Pieces.back())
        return;
    const QTextLine Row = Layout.lineAt(std::min(Piece.Rows, Layout.lineCount()) - 1);
    const qreal Left = Row.cursorToX(Row.textStart() + Row.textLength());
    Painter.fillRect(QRectF(At.x() + Left, At.y() + Row.y(), QFontMetricsF(Font).averageCharWidth(),
                            Row.height()),
                     Palette.brush(QPalette::Highlight));
}

TLineLayout::TPiece *TLineLayout::PieceAtY(qreal Y)
{
    // Tops ascend, so the piece wanted is the one before the first Top beyond Y. With tops 0, 300
    // and 600, a Y of 300 gives the second piece.
    const auto After = std::upper_bound(Pieces.begin(), Pieces.end(), Y,
                                        [](qreal V, const TPiece &P) { return V < P.Top; });
    if (After == Pieces.begin())
        return nullptr;
    TPiece *Piece = &*(After - 1);
    return Y < Piece->Top + Piece->Height ? Piece : nullptr;
}

// Doesn't check the piece's end: a column past the line still gives the last piece, and CharRect
// tests for that. A negative column gives null.
TLineLayout::TPiece *TLineLayout::PieceOf(int Column)
{
    const auto After = std::upper_bound(Pieces.begin(), Pieces.end(), Column,
                                        [](int C, const TPiece &P) { return C < P.Start; });
    return After == Pieces.begin() ? nullptr : &*(After - 1);
}

int TLineLayout::CharAt(const QPointF &Point)
{
    if (Rows)
        return Rows->CharAt(Point);
    TPiece *Piece = PieceAtY(Point.y());
    if (!Piece)
        return -1;
    QTextLayout &Layout = Shaped(*Piece);
    const qreal Y = Point.y() - Piece->Top;
    for (int R = 0; R < std::min(Piece->Rows, Layout.lineCount()); ++R) {
        const QTextLine Row = Layout.lineAt(R);
        if (Y < Row.y() || Y >= Row.y() + Row.height())
            continue;
        // A row's width counts the spaces where it wraps; in a row that mixes directions, its
        // logical end may stand anywhere, so the bound is where its text ends on screen.
        const int End = Row.textStart() + Row.textLength();
        if (Row.textLength() == 0 || Point.x() < Row.x() ||
            Point.x() >= std::max(Row.cursorToX(End), Row.x() + Row.horizontalAdvance()))
            return -1;
        const int Column = Row.xToCursor(Point.x(), QTextLine::CursorOnCharacter);
        // Empty rows have returned already, so the clamp's upper bound is never below its lower
        // one.
        return Piece->Start + std::clamp(Column, Row.textStart(), End - 1);
    }
    return -1;
}

int TLineLayout::CursorAt(const QPointF &Point)
{
    if (Rows)
        return Rows->CursorAt(Point);
    // A point above the line selects from its start and one below it to its end, so a drag that
    // leaves the line still gets a column.
    if (Point.y() < 0)
        return 0;
    TPiece *Piece = PieceAtY(Point.y());
    if (!Piece)
        return Lines.LineLength(Line);
    QTextLayout &Layout = Shaped(*Piece);
    const qreal Y = Point.y() - Piece->Top;
    const int Count = std::min(Piece->Rows, Layout.lineCount());
    for (int R = 0; R < Count; ++R) {
        const QTextLine Row = Layout.lineAt(R);
        // The last row also takes any Y left over below it.
        if (Y < Row.y() + Row.height() || R == Count - 1)
            return Piece->Start +
                   std::min(Row.xToCursor(Point.x(), QTextLine::CursorBetweenCharacters),
                            Piece->Length);
    }
    return Piece->Start + Piece->Length;
}

QRectF TLineLayout::CharRect(int Column)
{
    if (Rows)
        return Rows->CharRect(Column);
    TPiece *Piece = PieceOf(Column);
    if (!Piece || Column >= Piece->Start + Piece->Length)
        return QRectF();
    QTextLayout &Layout = Shaped(*Piece);
    const int At = Column - Piece->Start;
    const QTextLine Row = Layout.lineForTextPosition(At);
    if (!Row.isValid())
        return QRectF();
    // Where directions meet, the cursor between two characters stands at the edge of one of
    // them only: the character's own glyphs tell where it is.
    QRectF Glyphs;
    for (const QGlyphRun &Run : Layout.glyphRuns(At, 1))
        Glyphs |= Run.boundingRect();
    const qreal Left = Glyphs.isNull() ? Row.cursorToX(At) : Glyphs.left();
    const qreal Right = Glyphs.isNull() ? Row.cursorToX(At + 1) : Glyphs.right();
    // In right-to-left text the cursor after the character stands left of the one before it, hence
    // min and abs.
    return QRectF(std::min(Left, Right), Piece->Top + Row.y(), std::abs(Right - Left),
                  Row.height());
}

void TLineLayout::Release(qreal Top, qreal Bottom)
{
    if (Rows) {
        Rows->Release(Top, Bottom);
        return;
    }
    // A line of one piece keeps its layout even when out of sight.
    if (Pieces.size() < 2)
        return;
    // The tests are the exact opposite of those in Draw, so a piece drawn for the same band is
    // kept. Only the layout goes: the position, length and row count remain for lookups and
    // reshaping.
    for (TPiece &Piece : Pieces)
        if (Piece.Top + Piece.Height <= Top || Piece.Top >= Bottom)
            Piece.Layout.reset();
}
