#pragma once

#include "Colours.h"
#include "LineStore.h"

#include <QAbstractScrollArea>
#include <QString>
#include <QTimer>

#include <memory>
#include <unordered_map>

class QMenu;
class TFontVariants;
class TLineLayout;
struct TSelectedColumns;

// A read-only conversation view. It keeps every line until cleared, as text with style runs, and
// lays out and draws only the lines it shows. Nothing in it is a link unless the program marks it
// with SetSelLink; releasing the left button over a marked range raises OnLinkClicked with the
// range's text.
//
// Like a rich edit it has a selection, SelStart and SelLength, that the line writers set and
// format. Positions count the characters of every line and one between two lines. What the user
// selects with the mouse is kept apart, so that arriving lines do not take it away.
//
// The scroll bar gives every line the same number of steps, as many as its range allows: the
// first line shown and how far down it the view stands, so that a jump to any line lays out that
// line alone, and a line taller than the view is crossed in steps of a few pixels at most.
class TPNXRichEdit : public QAbstractScrollArea
{
    Q_OBJECT

public:
    explicit TPNXRichEdit(QWidget *AOwner = nullptr);
    ~TPNXRichEdit() override;

    const TLineStore &Lines() const { return Store; }
    int LineCount() const { return Store.Count(); }
    QString LineText(int Line) const { return Store.Text(Line).toString(); }
    // The text of every line, one per paragraph.
    QString PlainText() const;
    // The text from position From to To, a line break between two lines.
    QString TextBetween(qsizetype From, qsizetype To) const;

    // Appends Line as the new last line and returns the position of its first character. A
    // received line is one line: control characters and line breaks in it are shown as spaces.
    qsizetype AppendLine(const QString &Line);
    void Clear();

    qsizetype SelStart() const { return SelFrom; }
    qsizetype SelLength() const { return SelCount; }
    void SetSel(qsizetype Start, qsizetype Length);
    QString SelText() const;
    void SetSelColour(TColor Colour);
    // Gives the selected characters these colours, one each, in order.
    void SetSelColours(std::span<const TColor> Colours);
    void SetSelSize(int Points);
    // Gives the selected characters these sizes, one each, in order; 0 leaves a size as it is.
    void SetSelSizes(std::span<const int> Points);
    // Bold, or regular.
    void SetSelBold(bool Bold);
    // Marks the selection as a link; its font, size and colour stay.
    void SetSelLink();
    TCharStyle StyleAt(qsizetype Pos) const;
    // The style at Pos, with From and To set to the positions of the run of that style around
    // it; the break after a line is a run of its own in the default style.
    TCharStyle RunAt(qsizetype Pos, qsizetype &From, qsizetype &To) const;
    // The marked range that holds Pos, empty when Pos is not in a link.
    QString LinkTextAt(qsizetype Pos) const;

    // What the user has selected.
    QString SelectedText() const;
    void SelectedRange(int &From, int &To) const;
    // Selects from From to To as the user would.
    void Select(qsizetype From, qsizetype To);
    void SelectAll();
    void Copy();
    // The view's own context menu, in French; the caller owns it.
    QMenu *CreateContextMenu();

    // Brings the view to the end of its content and keeps it there until the user scrolls away.
    void ScrollToBottom();
    bool ShowsEnd() const { return FollowEnd; }
    int FirstShownLine();
    // Where the character at Pos is drawn in the viewport; empty when it is not in sight.
    QRect CharRect(qsizetype Pos);
    // The position of the character under a viewport point, -1 when there is none.
    qsizetype CharAt(const QPoint &Point);

signals:
    void OnLinkClicked(QObject *Sender, const QString &LinkClicked);
    void OnMouseEnter(QObject *Sender);
    void OnMouseLeave(QObject *Sender);

protected:
    bool event(QEvent *Event) override;
    void paintEvent(QPaintEvent *Event) override;
    void resizeEvent(QResizeEvent *Event) override;
    void showEvent(QShowEvent *Event) override;
    void changeEvent(QEvent *Event) override;
    void mousePressEvent(QMouseEvent *Event) override;
    void mouseMoveEvent(QMouseEvent *Event) override;
    void mouseReleaseEvent(QMouseEvent *Event) override;
    void mouseDoubleClickEvent(QMouseEvent *Event) override;
    void wheelEvent(QWheelEvent *Event) override;
    void keyPressEvent(QKeyEvent *Event) override;
    void contextMenuEvent(QContextMenuEvent *Event) override;
    void enterEvent(QEnterEvent *Event) override;
    void leaveEvent(QEvent *Event) override;

private:
    // A viewport point as a line and a point in that line's own coordinates.
    struct THit
    {
        int Line = -1;
        QPointF Point;
    };

    template <typename TChange> void RestyleSelection(TChange Change);
    void Changed(int Line);
    void ScheduleSync();
    void Sync();
    void EnsureSettled();
    void Settle();
    void FindEnd();
    int StepsPerLine() const;
    int BarValue(int Line, qreal Offset);
    void UpdateBar();
    void BarMoved(int Value);
    void ScrollBy(qreal Pixels);
    void ScrollTo(int Line, qreal Offset);

    TLineLayout &Layout(int Line);
    qreal HeightOf(int Line);
    qreal LayoutWidth() const;
    QPointF Origin(int Line, qreal Top) const;
    void ForgetLayouts();
    void PruneLayouts(int First, int Last);
    THit HitAt(const QPointF &Point);
    qsizetype PositionAt(const QPointF &Point);
    TSelectedColumns Columns(int Line, qsizetype From, qsizetype To) const;
    bool LinkRange(qsizetype Pos, qsizetype &From, qsizetype &To) const;
    void SetMark(qsizetype Anchor, qsizetype End);
    void SelectWordAt(qsizetype Pos);
    void ShareSelection();
    void FollowPointer(const QPoint &Point);
    void DragScroll();
    qreal StepHeight() const;

    TLineStore Store;
    // Before the layouts, which point into it: it goes after them.
    std::unique_ptr<TFontVariants> Fonts;
    std::unordered_map<int, std::unique_ptr<TLineLayout>> Layouts;
    qreal LaidOutWidth = 0;

    // The writers' selection.
    qsizetype SelFrom = 0;
    qsizetype SelCount = 0;
    // The user's selection: from its anchor to where the pointer took it.
    qsizetype MarkAnchor = 0;
    qsizetype MarkEnd = 0;

    // The first line shown and how far its top lies above the viewport's.
    int TopLine = 0;
    qreal TopOffset = 0;
    bool FollowEnd = true;
    // Where the view stands when it shows the end.
    int EndLine = 0;
    qreal EndOffset = 0;
    bool EndKnown = false;
    bool SyncPosted = false;
    bool SettingBar = false;

    bool Selecting = false;
    bool Dragged = false;
    QPoint PressPoint;
    QPoint PointerAt;
    QTimer DragTimer;
    bool OverLink = false;
};
