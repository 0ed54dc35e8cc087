#pragma once

#include <QCollator>
#include <QFlags>
#include <QListWidget>
#include <QString>

class QPainter;
class QRect;

// Owner-draw state of one item; the program looks at odSelected only.
enum TOwnerDrawFlag : unsigned
{
    odSelected = 0x1,
    odFocused = 0x2,
};
Q_DECLARE_FLAGS(TOwnerDrawState, TOwnerDrawFlag)
Q_DECLARE_OPERATORS_FOR_FLAGS(TOwnerDrawState)

// The sorted owner-drawn list box: every added item goes to its place in ascending order of its
// whole text, letter case ignored, in the user's collation; all items are ItemHeight pixels high
// and painted by whoever handles OnDrawItem; the list has one hint for all its items.
// Adding or deleting an item never moves the selection to another item, and OnClick follows the
// user alone: a click on an item, and every selection the user moves by mouse or keyboard. As a
// list box, it selects with the left button on an item only, starts the arrows from the first
// item when nothing is selected, marks the item that has the keyboard, and gives every item its
// whole width, with no horizontal scroll bar.
class TSortedListBox : public QListWidget
{
    Q_OBJECT

public:
    static constexpr int ItemHeight = 19;

    explicit TSortedListBox(QWidget *parent = nullptr);
    ~TSortedListBox() override;

    // Inserts Text at its sorted place and returns its index.
    int Add(const QString &Text);
    // Deleting the selected item leaves nothing selected.
    void Delete(int Index);
    void Clear();
    int Count() const;
    QString ItemText(int Index) const;

    // The selected item's index, -1 when nothing is selected. Setting it raises no OnClick.
    int ItemIndex() const;
    void SetItemIndex(int Index);

    // Shown while the mouse rests anywhere over the list, as it is: never read as markup.
    QString Hint() const;
    void SetHint(const QString &Hint);

    // True while a key the user pressed moves the selection: the list keeps the keyboard.
    bool MovedByKeyboard() const { return KeyMoving; }

    // Order of two item texts as the list sorts them: negative, 0 (same text) or positive.
    int CompareTexts(const QString &A, const QString &B) const;

    // The mark of the item that has the keyboard, drawn over the item's own drawing.
    void DrawFocusMark(QPainter *Canvas, const QRect &Rect) const;

signals:
    // Paints item Index into Rect; Canvas already holds the list's font.
    void OnDrawItem(TSortedListBox *Control, int Index, QPainter *Canvas, const QRect &Rect,
                    TOwnerDrawState State);
    // The user clicked an item or moved the selection (mouse press, drag, keyboard).
    void OnClick();

protected:
    bool viewportEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    class TProgramChange;

    int InsertPlace(const QCollatorSortKey &Key, const QString &Text) const;
    bool Selects(const QMouseEvent *event) const;
    QListWidgetItem *SelectedItem() const;
    void SelectionMoved();
    void ItemClicked();

    QCollator Collator;
    QString HintText;
    // Above 0 while the program itself changes the items or the selection.
    int ProgramChanges = 0;
    bool MousePressed = false;
    // The press under way already raised OnClick by moving the selection.
    bool ClickRaised = false;
    bool KeyMoving = false;
};
