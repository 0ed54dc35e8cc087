/*
 * Packs a listed user into one tab-separated string, which is the item text of the list box, and
 * takes it apart again whenever a field is needed. Lookups, status changes, hints and drawing all
 * read the record back through SplitEntry, so it must stay the mirror of MakeEntry. A computed
 * digit leads the text, so that ordering items by their text gathers users into groups. Room items
 * work alike, with a name and one remainder.
 */
#include "ListeConnectes.h"

#include "Colours.h"
#include "Texte.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>

namespace {

constexpr TColor SelectedBackground = 0xFFC0C0;
constexpr int TextLeft = 4;
constexpr int TextTop = 2;

QChar FirstChar(const QString &Text)
{
    return Text.isEmpty() ? QChar() : Text.at(0);
}

// The group a user sorts in: administrators 1 ... ignored users 7.
QChar SortDigit(const QString &Status, const QString &Category)
{
    // Status is tested before category, so an ignored administrator gets 7 and an invisible one 3,
    // not 1.
    const QChar State = FirstChar(Status);
    if (State == u'I' || State == u'i')
        return u'7';
    if (State == u'V' || State == u'v')
        return u'3';
    // indexOf finds an empty string at 0, so without the guard a user with no category would count
    // as an administrator. A gives 0, hence digit 1; M gives 1, hence digit 2.
    const int Staff = Category.isEmpty() ? -1 : QStringLiteral("AM").indexOf(Category);
    if (Staff >= 0)
        return QChar(u'1' + Staff);
    const int Sex = Category.isEmpty() ? -1 : QStringLiteral("FHX").indexOf(Category);
    // F, H and X become 4, 5 and 6. Another category leaves Sex at -1, and 3 - 1 + 1 puts the user
    // in group 3 with the invisible ones.
    return QChar(u'3' + Sex + 1);
}

// Cuts the text before the first TAB off Rest; empty, with Rest unchanged, when there is no TAB.
QString TakeField(QString &Rest)
{
    const int Tab = Rest.indexOf(u'\t');
    if (Tab < 0)
        return QString();
    const QString Field = Rest.left(Tab);
    Rest.remove(0, Tab + 1);
    return Field;
}

// Compares whole nicks, case included, from the top, and returns -1 when none matches. The item's
// leading digit depends on more than the nick, so each item is split rather than searched by its
// first characters.
int FindNick(TSortedListBox *List, const QString &Nick)
{
    for (int Index = 0; Index < List->Count(); ++Index) {
        QString EntryNick, Status, Age, Category, Town, Room;
        SplitEntry(List->ItemText(Index), EntryNick, Status, Age, Category, Town, Room);
        if (EntryNick == Nick)
            return Index;
    }
    return -1;
}

struct TEntryFields
{
    QString Nick, Status, Age, Category, Town, Room;
};

// The fields of the selected item; all empty when nothing is selected.
TEntryFields SelectedFields(TSortedListBox *List)
{
    TEntryFields Fields;
    const int Index = List->ItemIndex();
    if (Index >= 0)
        SplitEntry(List->ItemText(Index), Fields.Nick, Fields.Status, Fields.Age, Fields.Category,
                   Fields.Town, Fields.Room);
    return Fields;
}

void FillBackground(TSortedListBox *List, QPainter *Canvas, const QRect &Rect,
                    TOwnerDrawState State)
{
    const QColor Brush =
        (State & odSelected) ? ToQColor(SelectedBackground) : List->palette().color(QPalette::Base);
    Canvas->fillRect(Rect, Brush);
}

// Draws Text with its top-left corner at (X, Top) and returns where the next text starts.
int DrawTextAt(QPainter *Canvas, int X, int Top, const QString &Text, TColor Colour)
{
    // drawText takes the baseline, hence the ascent added to Top.
    const QFontMetrics Metrics(Canvas->font());
    Canvas->setPen(ToQColor(Colour));
    Canvas->drawText(QPoint(X, Top + Metrics.ascent()), Text);
    return X + Metrics.horizontalAdvance(Text);
}

} // namespace

// Nick Anna with category F and an empty status starts the item with 4Anna. No field before Room
// may hold a TAB, or the fields after it would shift when split.
QString MakeEntry(const QString &Nick, const QString &Status, const QString &Age,
                  const QString &Category, const QString &Town, const QString &Room)
{
    const QChar Tab = u'\t';
    return SortDigit(Status, Category) + Nick + Tab + Status + Tab + Age + Tab + Category + Tab +
           Town + Tab + Room;
}

void SplitEntry(const QString &Entry, QString &Nick, QString &Status, QString &Age,
                QString &Category, QString &Town, QString &Room)
{
    // Drops the sort digit, then takes the fields in the order MakeEntry wrote them. Room gets
    // what is left, TABs included; with too few TABs the missing fields come out empty and the
    // leftover text lands in Room.
    QString Rest = Entry.mid(1);
    Nick = TakeField(Rest);
    Status = TakeField(Rest);
    Age = TakeField(Rest);
    Category = TakeField(Rest);
    Town = TakeField(Rest);
    Room = Rest;
}

void AddEntry(TSortedListBox *List, const QString &Nick, const QString &Status, const QString &Age,
              const QString &Category, const QString &Town, const QString &Room)
{
    List->Add(MakeEntry(Nick, Status, Age, Category, Town, Room));
}

QString RemoveEntry(TSortedListBox *List, const QString &Nick)
{
    const int Index = FindNick(List, Nick);
    if (Index < 0)
        return QString();
    QString EntryNick, Status, Age, Category, Town, Room;
    SplitEntry(List->ItemText(Index), EntryNick, Status, Age, Category, Town, Room);
    List->Delete(Index);
    return Category;
}

void ReplaceStatus(TSortedListBox *List, const QString &Nick, const QString &NewStatus)
{
    const int Index = FindNick(List, Nick);
    if (Index < 0)
        return;
    QString EntryNick, Status, Age, Category, Town, Room;
    SplitEntry(List->ItemText(Index), EntryNick, Status, Age, Category, Town, Room);
    // The sort digit depends on the status, so the item is rebuilt and added anew: an F user who
    // becomes ignored moves from 4 to 7. The fields are copied out first, since Index no longer
    // names this item after Delete.
    List->Delete(Index);
    AddEntry(List, EntryNick, NewStatus, Age, Category, Town, Room);
}

QString GetSelectedNick(TSortedListBox *List)
{
    return SelectedFields(List).Nick;
}

QString GetSelectedStatus(TSortedListBox *List)
{
    return SelectedFields(List).Status;
}

QString GetSelectedCategory(TSortedListBox *List)
{
    return SelectedFields(List).Category;
}

QString GetSelectedRoom(TSortedListBox *List)
{
    return SelectedFields(List).Room;
}

// Anna with status O, category F, age 25 and town Paris gives "Anna : Occupé, F, 25, Paris".
QString EntryHint(const QString &Nick, const QString &Status, const QString &Age,
                  const QString &Category, const QString &Town)
{
    QString Hint = Nick + QStringLiteral(" : ");

    const QChar State = FirstChar(Status);
    if (State == u'I')
        Hint += QStringLiteral("Ignoré, ");
    else if (State == u'O')
        Hint += QStringLiteral("Occupé, ");
    else if (State == u'i')
        Hint += QStringLiteral("Super-Ignoré, ");

    const QChar Kind = FirstChar(Category);
    if (Kind == u'A')
        Hint += QStringLiteral("Administrateur");
    else if (Kind == u'M')
        Hint += QStringLiteral("Modérateur");
    else
        Hint += Category;

    if (State == u'V')
        Hint += QStringLiteral(" invisible");
    else if (State == u'v')
        Hint += QStringLiteral(" super-invisible");

    if (Category != QStringLiteral("O") && Category != QStringLiteral("I")) {
        if (Age != QStringLiteral("0"))
            Hint += QStringLiteral(", ") + Age;
        if (!Town.isEmpty())
            Hint += QStringLiteral(", ") + Town;
    }
    return Hint;
}

void UpdateHint(TSortedListBox *List)
{
    // EntryHint would still return punctuation for empty fields, so no selection must clear the
    // hint here.
    if (List->ItemIndex() < 0) {
        List->SetHint(QString());
        return;
    }
    const TEntryFields Fields = SelectedFields(List);
    List->SetHint(EntryHint(Fields.Nick, Fields.Status, Fields.Age, Fields.Category, Fields.Town));
}

QString MakeRoomEntry(const QString &RoomName, const QString &RoomInfo)
{
    // The space after the TAB stays in Rest and becomes the gap before the bracket when the item
    // is drawn.
    return RoomName + QStringLiteral("\t [") + RoomInfo + QStringLiteral("]");
}

void SplitRoomEntry(const QString &Entry, QString &RoomName, QString &Rest)
{
    const int Tab = Entry.indexOf(u'\t');
    RoomName = Tab < 0 ? QString() : Entry.left(Tab);
    Rest = Tab < 0 ? Entry : Entry.mid(Tab + 1);
}

void DrawEntry(TSortedListBox *List, int Index, QPainter *Canvas, const QRect &Rect,
               TOwnerDrawState State)
{
    QString Nick, Status, Age, Category, Town, Room;
    SplitEntry(List->ItemText(Index), Nick, Status, Age, Category, Town, Room);
    FillBackground(List, Canvas, Rect, State);

    const TColor NickColour = EntryColour(FirstChar(Status), FirstChar(Category));
    const int Top = Rect.top() + TextTop;
    const int After = DrawTextAt(Canvas, Rect.left() + TextLeft, Top, Nick, NickColour);
    if (Room.isEmpty())
        return;
    // A Room of exactly "!" stands for a private conversation and is not shown as a room name.
    if (Room == QStringLiteral("!"))
        DrawTextAt(Canvas, After, Top, QStringLiteral(" - (en privé)"), clRed);
    else
        DrawTextAt(Canvas, After, Top, QStringLiteral(" - ") + Room, clBlack);
}

void DrawRoomEntry(TSortedListBox *List, int Index, QPainter *Canvas, const QRect &Rect,
                   TOwnerDrawState State)
{
    QString RoomName, Rest;
    SplitRoomEntry(List->ItemText(Index), RoomName, Rest);
    FillBackground(List, Canvas, Rect, State);

    const int Top = Rect.top() + TextTop;
    const int After = DrawTextAt(Canvas, Rect.left() + TextLeft, Top, RoomName, clBlack);
    // An item without a TAB has an empty name, so its whole text is drawn here, in red, from the
    // left edge.
    DrawTextAt(Canvas, After, Top, Rest, clRed);
}
