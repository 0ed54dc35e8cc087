#include "SortedListBox.h"

#include "PlainText.h"

#include <QEvent>
#include <QHelpEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QStyledItemDelegate>
#include <QToolTip>

namespace {

// An item that keeps the collation key of its text, so that an insertion costs one key and a
// binary search, not a collation of every item.
class TSortedItem : public QListWidgetItem
{
public:
    static constexpr int Type = QListWidgetItem::UserType + 1;

    TSortedItem(const QString &Text, const QCollatorSortKey &Key)
        : QListWidgetItem(Text, nullptr, Type), Key(Key)
    {
    }

    const QCollatorSortKey Key;
};

// The C and POSIX locales collate by code point; the program speaks French, so collate as French.
QLocale CollationLocale()
{
    QLocale Locale;
    if (Locale.language() == QLocale::C)
        return QLocale(QLocale::French, QLocale::France);
    return Locale;
}

// Hands every item to the list's drawing routine, at a fixed height.
class TOwnerDrawDelegate : public QStyledItemDelegate
{
public:
    explicit TOwnerDrawDelegate(TSortedListBox *List) : QStyledItemDelegate(List), List(List) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        TOwnerDrawState State;
        if (option.state & QStyle::State_Selected)
            State |= odSelected;
        if (option.state & QStyle::State_HasFocus)
            State |= odFocused;
        painter->save();
        painter->setFont(List->font());
        painter->setClipRect(option.rect);
        emit List->OnDrawItem(List, index.row(), painter, option.rect, State);
        painter->restore();
        // Over what the program drew, as a list box marks the item that has the keyboard.
        if (State & odFocused)
            List->DrawFocusMark(painter, option.rect);
    }

    // No width of its own: the list gives every item its whole width and cuts the text there.
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        return QSize(0, TSortedListBox::ItemHeight);
    }

private:
    TSortedListBox *List;
};

} // namespace

// The program's own changes of the items or of the selection, which raise no OnClick.
class TSortedListBox::TProgramChange
{
public:
    explicit TProgramChange(TSortedListBox *List) : List(List) { ++List->ProgramChanges; }
    ~TProgramChange() { --List->ProgramChanges; }
    TProgramChange(const TProgramChange &) = delete;
    TProgramChange &operator=(const TProgramChange &) = delete;

private:
    TSortedListBox *List;
};

TSortedListBox::TSortedListBox(QWidget *parent) : QListWidget(parent), Collator(CollationLocale())
{
    Collator.setCaseSensitivity(Qt::CaseInsensitive);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setUniformItemSizes(true);
    setItemDelegate(new TOwnerDrawDelegate(this));
    connect(this, &QListWidget::itemSelectionChanged, this, &TSortedListBox::SelectionMoved);
    connect(this, &QAbstractItemView::clicked, this, &TSortedListBox::ItemClicked);
}

TSortedListBox::~TSortedListBox() = default;

int TSortedListBox::CompareTexts(const QString &A, const QString &B) const
{
    const int Order = Collator.compare(A, B);
    // Names equal but for case would otherwise fall wherever they were added.
    return Order != 0 ? Order : A.compare(B);
}

int TSortedListBox::InsertPlace(const QCollatorSortKey &Key, const QString &Text) const
{
    // After every item that sorts before or with Text: equal texts keep their order of arrival.
    int Low = 0;
    int High = count();
    while (Low < High) {
        const int Middle = (Low + High) / 2;
        const QListWidgetItem *Item = item(Middle);
        int Order;
        if (Item->type() == TSortedItem::Type)
            Order = static_cast<const TSortedItem *>(Item)->Key.compare(Key);
        else
            Order = Collator.compare(Item->text(), Text);
        if (Order == 0)
            Order = Item->text().compare(Text);
        if (Order <= 0)
            Low = Middle + 1;
        else
            High = Middle;
    }
    return Low;
}

int TSortedListBox::Add(const QString &Text)
{
    const TProgramChange Change(this);
    const QCollatorSortKey Key = Collator.sortKey(Text);
    const int Place = InsertPlace(Key, Text);
    insertItem(Place, new TSortedItem(Text, Key));
    return Place;
}

void TSortedListBox::Delete(int Index)
{
    QListWidgetItem *Item = item(Index);
    if (!Item)
        return;
    const TProgramChange Change(this);
    QListWidgetItem *Stays = SelectedItem() != Item ? SelectedItem() : nullptr;
    // Qt hands the current place of a removed item on to a neighbour and selects that one.
    const bool WasCurrent = currentItem() == Item;
    if (WasCurrent)
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    delete takeItem(Index);
    // The keyboard goes on from the item that stays selected.
    if (WasCurrent && Stays)
        setCurrentItem(Stays, QItemSelectionModel::NoUpdate);
}

void TSortedListBox::Clear()
{
    const TProgramChange Change(this);
    clear();
}

int TSortedListBox::Count() const
{
    return count();
}

QString TSortedListBox::ItemText(int Index) const
{
    const QListWidgetItem *Item = item(Index);
    return Item ? Item->text() : QString();
}

QListWidgetItem *TSortedListBox::SelectedItem() const
{
    const QList<QListWidgetItem *> Selected = selectedItems();
    return Selected.isEmpty() ? nullptr : Selected.first();
}

int TSortedListBox::ItemIndex() const
{
    const QListWidgetItem *Selected = SelectedItem();
    return Selected ? row(Selected) : -1;
}

void TSortedListBox::SetItemIndex(int Index)
{
    const TProgramChange Change(this);
    if (Index < 0 || Index >= count()) {
        clearSelection();
        return;
    }
    setCurrentRow(Index, QItemSelectionModel::ClearAndSelect);
}

QString TSortedListBox::Hint() const
{
    return HintText;
}

void TSortedListBox::SetHint(const QString &Hint)
{
    HintText = Hint;
    setToolTip(PlainToolTip(Hint));
}

bool TSortedListBox::viewportEvent(QEvent *event)
{
    // One hint for the whole list, whichever item lies under the mouse.
    if (event->type() == QEvent::ToolTip) {
        const auto *Help = static_cast<QHelpEvent *>(event);
        if (toolTip().isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(Help->globalPos(), toolTip(), this);
        return true;
    }
    return QListWidget::viewportEvent(event);
}

void TSortedListBox::SelectionMoved()
{
    if (ProgramChanges > 0)
        return;
    if (MousePressed)
        ClickRaised = true;
    emit OnClick();
}

// A click that leaves the selection where it was is a click all the same, but a press that
// already moved the selection has raised its OnClick.
void TSortedListBox::ItemClicked()
{
    if (!ClickRaised)
        emit OnClick();
}

void TSortedListBox::keyPressEvent(QKeyEvent *event)
{
    // With nothing selected the arrows start from the first item, whatever the focus made
    // current.
    const int Key = event->key();
    if ((Key == Qt::Key_Down || Key == Qt::Key_Up) && !SelectedItem() && currentIndex().isValid()) {
        const TProgramChange Change(this);
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    const QScopedValueRollback Moving(KeyMoving, true);
    QListWidget::keyPressEvent(event);
}

// Only the left button selects, and only on an item.
bool TSortedListBox::Selects(const QMouseEvent *event) const
{
    return event->button() == Qt::LeftButton && indexAt(event->position().toPoint()).isValid();
}

void TSortedListBox::mousePressEvent(QMouseEvent *event)
{
    if (!Selects(event))
        return;
    MousePressed = true;
    ClickRaised = false;
    QListWidget::mousePressEvent(event);
}

void TSortedListBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QListWidget::mouseReleaseEvent(event);
    MousePressed = false;
}

void TSortedListBox::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (!Selects(event))
        return;
    QListWidget::mouseDoubleClickEvent(event);
}

void TSortedListBox::paintEvent(QPaintEvent *event)
{
    QListWidget::paintEvent(event);
    // An empty list that has the keyboard marks the place of its first item.
    if (count() == 0 && hasFocus()) {
        QPainter Painter(viewport());
        DrawFocusMark(&Painter, QRect(0, 0, viewport()->width(), ItemHeight));
    }
}

// A dotted frame along the item's edge, as a list box draws it: the item's own colours stay.
void TSortedListBox::DrawFocusMark(QPainter *Canvas, const QRect &Rect) const
{
    Canvas->save();
    Canvas->setClipRect(Rect);
    Canvas->setPen(QPen(palette().color(QPalette::Text), 0, Qt::DotLine));
    Canvas->setBrush(Qt::NoBrush);
    Canvas->drawRect(Rect.adjusted(0, 0, -1, -1));
    Canvas->restore();
}
