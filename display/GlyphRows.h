#pragma once

#include <QBrush>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QRectF>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QPainter;
class QPalette;
class QRegion;
class TLineStore;

// What of a line is selected: columns From to To (excluded), and whether the selection goes on
// past the line's end.
struct TSelectedColumns
{
    int From = 0;
    int To = 0;
    bool PastEnd = false;
};

// The selected columns of the row from RowStart to RowEnd; MarksEnd when the selected end of
// the line is marked past the text, as a text view marks a selected line break (only on the
// line's last row, not where a row wraps).
bool SelectedInRow(const TSelectedColumns &Selected, int RowStart, int RowEnd, bool LastRow,
                   int &From, int &To, bool &MarksEnd);
// Fills Marked with the highlight and has DrawGlyphs draw again, clipped to it, with the pen in
// the highlighted text colour.
void MarkSelection(QPainter &Painter, const QPalette &Palette, const QRegion &Marked,
                   const std::function<void()> &DrawGlyphs);

// The view's font at the sizes and weights its lines ask for, with the glyph of each character
// met so far.
class TFontVariants
{
public:
    struct TVariant
    {
        QRawFont Raw;
        qreal Ascent = 0;
        qreal Descent = 0;
        qreal Leading = 0;
        QHash<char16_t, quint32> Known;

        // 0 when the font has no glyph for Char.
        quint32 Glyph(char16_t Char);
    };

    explicit TFontVariants(const QFont &Base) : Base(Base) {}
    const QFont &Font() const { return Base; }
    // Size 0 is the view's own size.
    TVariant &Variant(int Size, bool Bold);

private:
    QFont Base;
    std::map<std::pair<int, bool>, TVariant> Variants;
};

// The rows of a line whose characters need no shaping, placed glyph by glyph: each character is
// one glyph of the view's font, Latin or common punctuation, left to right, with the font's
// kerning; only ligatures are not formed. A text layout costs many times more, most of all for a
// line of many sizes or colours, whose every few characters it shapes and draws as an item of
// their own. Rows break where a text layout breaks them: at the line breaking opportunities, with
// spaces hanging past the edge, and anywhere in a word too wide for a row.
class TGlyphRows
{
public:
    // Null when a character of the line needs the full text layout.
    static std::unique_ptr<TGlyphRows> Make(const TLineStore &Lines, int Line, TFontVariants &Fonts,
                                            qreal Width);

    qreal Height() const { return TotalHeight; }
    void Draw(QPainter &Painter, const QPointF &Origin, qreal Top, qreal Bottom,
              const TSelectedColumns &Selected, const QPalette &Palette);
    int CharAt(const QPointF &Point) const;
    int CursorAt(const QPointF &Point) const;
    QRectF CharRect(int Column) const;
    // Forgets the glyph runs of the rows that lie wholly outside Top to Bottom.
    void Release(qreal Top, qreal Bottom);

private:
    struct TRow
    {
        int Start;
        int End;
        qreal Top;
        qreal Height;
        qreal Ascent;
    };

    struct TInk
    {
        bool HasColour;
        quint32 Colour;
        // Characters of many colours (a gradient) are drawn at once, through a brush that has
        // each character's colour over its advance.
        bool ManyColours;
        QBrush Colours;
        QGlyphRun Glyphs;
        // A link is underlined from Left to Right.
        bool Link;
        qreal Left;
        qreal Right;
        qreal Baseline;
    };

    TGlyphRows(const TLineStore &Lines, int Line, qreal Width)
        : Lines(Lines), Line(Line), Width(Width)
    {
    }
    void Wrap(const QString &Text);
    void Measure();
    void Kern();
    void PlaceRow(int From, int To, qreal &X);
    const std::vector<TInk> &Inks(size_t Row);
    void DrawInk(QPainter &Painter, const QPointF &Origin, const TInk &Ink) const;
    bool Shown(const TRow &Row, qreal Top, qreal Bottom) const;
    const TRow *RowAtY(qreal Y) const;
    const TRow &RowOf(int Column) const;
    qreal RightOf(const TRow &Row) const;

    const TLineStore &Lines;
    const int Line;
    const qreal Width;
    std::vector<float> X;
    std::vector<float> Advance;
    std::vector<quint32> Glyph;
    std::vector<quint8> Font;
    std::vector<TFontVariants::TVariant *> Fonts;
    std::vector<TRow> Rows;
    qreal TotalHeight = 0;
    // How far past the text a selected line end is marked.
    qreal EndMark = 0;
    // The glyph runs of each row, made when the row is first drawn.
    std::vector<std::vector<TInk>> RowInks;
};
