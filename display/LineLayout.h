#pragma once

#include "GlyphRows.h"

#include <QFont>
#include <QRectF>

#include <memory>
#include <vector>

class QPainter;
class QPalette;
class QTextLayout;
class TLineStore;

// One line of a TLineStore wrapped at a width: its height, its drawing, and what lies under a
// point. A line whose characters need no shaping, nearly every line of a French chat, is placed
// glyph by glyph (TGlyphRows); any other goes through a text layout, which shapes it, falls back
// on other fonts and draws it. A long line of that kind is laid out in pieces of a few hundred
// characters, each taken up where the previous one's last whole row ended, so that it wraps as
// one paragraph would while the cost stays linear in its length; pieces out of sight keep only
// their height.
class TLineLayout
{
public:
    TLineLayout(const TLineStore &Lines, int Line, TFontVariants &Fonts, qreal Width);
    ~TLineLayout();
    TLineLayout(const TLineLayout &) = delete;
    TLineLayout &operator=(const TLineLayout &) = delete;

    qreal Height() const { return TotalHeight; }

    // Draws the rows between Top and Bottom (line coordinates) with the line's top-left at Origin.
    void Draw(QPainter &Painter, const QPointF &Origin, qreal Top, qreal Bottom,
              const TSelectedColumns &Selected, const QPalette &Palette);
    // The column of the character under Point, -1 when Point is on no character.
    int CharAt(const QPointF &Point);
    // The column between the characters nearest to Point, for selecting.
    int CursorAt(const QPointF &Point);
    // Where the character at Column is drawn; empty when there is none.
    QRectF CharRect(int Column);
    // Forgets what was made for drawing the parts that lie wholly outside Top to Bottom.
    void Release(qreal Top, qreal Bottom);

private:
    struct TPiece
    {
        int Start;
        int Length;
        int Rows;
        qreal Top;
        qreal Height;
        std::unique_ptr<QTextLayout> Layout;
    };

    void LayOutPieces();
    std::unique_ptr<QTextLayout> Shape(int Start, int Length, int MaxRows) const;
    QTextLayout &Shaped(TPiece &Piece);
    void DrawPiece(QPainter &Painter, const QPointF &At, TPiece &Piece,
                   const TSelectedColumns &Selected, const QPalette &Palette);
    TPiece *PieceAtY(qreal Y);
    TPiece *PieceOf(int Column);

    const TLineStore &Lines;
    const int Line;
    const QFont Font;
    const qreal Width;
    std::unique_ptr<TGlyphRows> Rows;
    std::vector<TPiece> Pieces;
    qreal TotalHeight = 0;
};
