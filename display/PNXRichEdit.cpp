/*
 * Shows a growing list of styled lines, read-only, and builds a layout only for a line whose
 * height, hit test or drawing is asked for. A change to the text drops what went stale, clears
 * EndKnown and posts one SyncEvent. Settle then finds where the end stands, moves the view there
 * if it follows the end, and sets the scroll bar. The view stands at TopLine and TopOffset, which
 * the bar, wheel, keys and drags change through ScrollTo. Layouts are a cache over Store and can
 * be rebuilt from it at any time. An accessible interface gives screen readers the same text,
 * selection and geometry.
 */
#include "PNXRichEdit.h"

#include "LineLayout.h"
#include "PageBlock.h"
#include "PlainText.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QScrollBar>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <limits>
#include <type_traits>

namespace {

// Space between the text and the viewport's edges, as a rich-text document keeps it.
constexpr qreal Margin = 4;
// Layouts kept beyond those of the lines in sight before the far ones are forgotten.
constexpr size_t SpareLayouts = 128;
// Steps of the scroll bar to a line while there are few lines.
constexpr qint64 MaxStepsPerLine = qint64(1) << 20;

// The type is reserved once at start-up, so event() can tell the posted sync from other events by
// its type alone.
const QEvent::Type SyncEvent = static_cast<QEvent::Type>(QEvent::registerEventType());

// What assistive technologies read of a view: its text, the user's selection and where each
// character is, as they would of a read-only text edit.
class TAccessiblePane : public QAccessibleWidget, public QAccessibleTextInterface
{
public:
    explicit TAccessiblePane(TPNXRichEdit *Pane)
        : QAccessibleWidget(Pane, QAccessible::EditableText)
    {
    }

    void *interface_cast(QAccessible::InterfaceType Type) override
    {
        // Qt takes the result as a plain void pointer, so the cast to the text interface must come
        // first: as a second base it lies at another address than the object itself.
        if (Type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(Type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State State = QAccessibleWidget::state();
        State.readOnly = true;
        State.multiLine = true;
        State.selectableText = true;
        return State;
    }

    QString text(QAccessible::Text Kind) const override
    {
        return Kind == QAccessible::Value ? Pane()->PlainText() : QAccessibleWidget::text(Kind);
    }

    void selection(int Index, int *Start, int *End) const override
    {
        *Start = *End = 0;
        // There is at most one selection, index 0. Any other index, or a mark without width,
        // answers 0 and 0.
        if (Index == 0 && selectionCount() == 1)
            Pane()->SelectedRange(*Start, *End);
    }

    int selectionCount() const override
    {
        int Start, End;
        Pane()->SelectedRange(Start, End);
        return Start < End ? 1 : 0;
    }

    // One mark is all the view has, so adding a selection replaces the current one, and removing
    // it puts the cursor at 0.
    void addSelection(int Start, int End) override { Pane()->Select(Start, End); }
    void removeSelection(int) override { Pane()->Select(0, 0); }
    void setSelection(int, int Start, int End) override { Pane()->Select(Start, End); }

    int cursorPosition() const override
    {
        // SelectedRange sorts its ends, so the cursor is reported at the larger one: after a drag
        // from 9 back to 4 it is 9.
        int Start, End;
        Pane()->SelectedRange(Start, End);
        return End;
    }

    void setCursorPosition(int Position) override { Pane()->Select(Position, Position); }
    QString text(int Start, int End) const override { return Pane()->TextBetween(Start, End); }
    int characterCount() const override { return int(Pane()->Lines().Length()); }

    QRect characterRect(int Offset) const override
    {
        // CharRect answers in viewport coordinates and screen readers want the screen's. An empty
        // box is passed on unmoved, so that it still reads as out of sight.
        const QRect Box = Pane()->CharRect(Offset);
        return Box.isEmpty() ? Box
                             : QRect(Pane()->viewport()->mapToGlobal(Box.topLeft()), Box.size());
    }

    int offsetAtPoint(const QPoint &Point) const override
    {
        return int(Pane()->CharAt(Pane()->viewport()->mapFromGlobal(Point)));
    }

    void scrollToSubstring(int, int) override {}

    // The attributes of the run that holds Offset, in the names and forms of the text
    // attributes that screen readers know, as a rich-text control gives them.
    QString attributes(int Offset, int *Start, int *End) const override
    {
        // Two negative offsets are special: -2 stands for the cursor and -1 for the end. With 10
        // characters and the cursor behind the last, -2 becomes 10 and then 9.
        const int Count = characterCount();
        if (Offset == -2)
            Offset = cursorPosition();
        // Asked at the end, which screen readers do at the cursor, the last character answers.
        if (Offset == -1 || Offset == Count)
            Offset = Count - 1;
        // An empty view ends here too: Count is 0, so offset 0 has become -1.
        if (Offset < 0 || Offset > Count) {
            *Start = *End = -1;
            return QString();
        }
        qsizetype From, To;
        const TCharStyle Style = Pane()->RunAt(Offset, From, To);
        *Start = int(From);
        *End = int(To);
        return Attributes(Style);
    }

private:
    TPNXRichEdit *Pane() const { return static_cast<TPNXRichEdit *>(widget()); }

    QString Attributes(const TCharStyle &Style) const
    {
        // What a style leaves unset comes from the widget: its palette for the colour, its font
        // for the size. Bold in either of the two makes the text bold.
        const QFont Font = Pane()->font();
        const QColor Colour =
            Style.HasColour ? ToQColor(Style.Colour) : Pane()->palette().color(QPalette::Text);
        QString Family = Font.families().value(0);
        // Backslashes are doubled first. In the other order, the backslash put before a quote
        // would be doubled as well.
        Family.replace(u'\\', QLatin1String("\\\\")).replace(u'"', QLatin1String("\\\""));
        QString Text = QStringLiteral("font-family:\"%1\";").arg(Family);
        // A font set in pixels has no point size and reports -1. The factor is that of 96 dots per
        // inch, where 16 pixels make 12 points.
        const int Points =
            Font.pointSize() > 0 ? Font.pointSize() : qRound(Font.pixelSize() * 0.75);
        Text += QStringLiteral("font-size:%1pt;").arg(Style.Size > 0 ? Style.Size : Points);
        Text +=
            QStringLiteral("font-weight:%1;")
                .arg(Style.Bold || Font.bold() ? QLatin1String("bold") : QLatin1String("normal"));
        // A link is drawn underlined.
        if (Style.Link)
            Text += QStringLiteral("text-underline-style:solid;text-underline-type:single;");
        Text += QStringLiteral("color:rgb(%1,%2,%3);")
                    .arg(Colour.red())
                    .arg(Colour.green())
                    .arg(Colour.blue());
        return Text;
    }
};

// Qt asks its factories by class name, and nullptr leaves the object to the others. The name is
// the one Q_OBJECT records for the class.
QAccessibleInterface *AccessiblePane(const QString &ClassName, QObject *Object)
{
    if (ClassName == QLatin1String("TPNXRichEdit") && Object && Object->isWidgetType())
        return new TAccessiblePane(static_cast<TPNXRichEdit *>(Object));
    return nullptr;
}

} // namespace

TPNXRichEdit::TPNXRichEdit(QWidget *AOwner) : QAbstractScrollArea(AOwner)
{
    // The static's initialiser runs for the first view alone, so the factory is installed once
    // however many views are made.
    static const bool Readable = [] {
        QAccessible::installFactory(AccessiblePane);
        return true;
    }();
    Q_UNUSED(Readable);
    // A bar that came and went would change the viewport's width, and with it LayoutWidth and the
    // layout of every line.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    // Without tracking, moves arrive only while a button is held, and FollowPointer could not
    // change the cursor over a link.
    viewport()->setMouseTracking(true);
    viewport()->setCursor(Qt::IBeamCursor);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, &TPNXRichEdit::BarMoved);
    // While the timer runs, DragScroll moves the view one text line every 50 ms, about 20 a
    // second.
    DragTimer.setInterval(50);
    connect(&DragTimer, &QTimer::timeout, this, &TPNXRichEdit::DragScroll);
}

// Defined here, where TFontVariants and TLineLayout are complete: the header only declares them,
// and unique_ptr needs the full type to delete its object.
TPNXRichEdit::~TPNXRichEdit() = default;

QString TPNXRichEdit::PlainText() const
{
    return TextBetween(0, Store.Length());
}

qsizetype TPNXRichEdit::AppendLine(const QString &Line)
{
    // Control characters would show as boxes and the two separators would break the line.
    const int Added = Store.Append(OneLineText(Line));
    EndKnown = false;
    ScheduleSync();
    if (QAccessible::isActive()) {
        // The line break before the new line is part of what was inserted. A line that starts at
        // position 10 is reported as text inserted at 9, beginning with the break; the first line
        // has no break before it.
        const qsizetype Start = Store.LineStart(Added);
        QAccessibleTextInsertEvent Inserted(this, int(Added == 0 ? 0 : Start - 1),
                                            (Added == 0 ? QString() : QStringLiteral("\n")) +
                                                Store.Text(Added).toString());
        QAccessible::updateAccessibility(&Inserted);
    }
    return Store.LineStart(Added);
}

void TPNXRichEdit::Clear()
{
    if (QAccessible::isActive()) {
        // Sent before the store is emptied, as the event carries the text that goes away.
        QAccessibleTextRemoveEvent Removed(this, 0, PlainText());
        QAccessible::updateAccessibility(&Removed);
    }
    Store.Clear();
    // The fonts and their glyphs serve the lines to come.
    Layouts.clear();
    GiveBackFreePages();
    EndKnown = false;
    // Both selections are positions in the old text and would point past the end of the empty one.
    SelFrom = SelCount = 0;
    MarkAnchor = MarkEnd = 0;
    TopLine = 0;
    TopOffset = 0;
    FollowEnd = true;
    ScheduleSync();
}

void TPNXRichEdit::SetSel(qsizetype Start, qsizetype Length)
{
    // The start is clamped first and the length then counts from it. In a text of 12, start 8 with
    // length 10 selects 4 characters.
    SelFrom = std::clamp<qsizetype>(Start, 0, Store.Length());
    SelCount = std::clamp<qsizetype>(Length, 0, Store.Length() - SelFrom);
}

QString TPNXRichEdit::SelText() const
{
    return TextBetween(SelFrom, SelFrom + SelCount);
}

// Change(Style) restyles the whole selection alike, Change(Style, Offset) each character by its
// offset in the selection.
template <typename TChange> void TPNXRichEdit::RestyleSelection(TChange Change)
{
    // An empty selection has no last character, so To - 1 below would name a position in front of
    // it.
    if (SelCount == 0)
        return;
    const qsizetype To = SelFrom + SelCount;
    const int Last = Store.LineAt(To - 1);
    for (int Line = Store.LineAt(SelFrom); Line <= Last; ++Line) {
        const qsizetype Start = Store.LineStart(Line);
        // The selection is cut to the columns of this line. With "abc" and "de", whose lines start
        // at 0 and 4, a selection from 1 to 6 gives columns 1 to 3 of the first and 0 to 2 of the
        // second.
        const int From = int(std::max<qsizetype>(SelFrom - Start, 0));
        const int End = int(std::min<qsizetype>(To - Start, Store.LineLength(Line)));
        // The form of Change is chosen at compile time by whether it accepts an offset.
        if constexpr (std::is_invocable_v<TChange, TCharStyle &, qsizetype>)
            Store.RestyleEach(Line, From, End, [&](TCharStyle &Style, int Column) {
                // Offsets count line breaks too. In the selection from 1 to 6 above, "d" has
                // offset 4 + 0 - 1 = 3, and offset 2 belongs to the break and is passed to nobody.
                // Callers that give one value per character must leave a place for each break.
                Change(Style, Start + Column - SelFrom);
            });
        else
            Store.Restyle(Line, From, End, Change);
        Changed(Line);
    }
}

void TPNXRichEdit::SetSelColour(TColor Colour)
{
    RestyleSelection([Colour](TCharStyle &Style) {
        Style.HasColour = true;
        Style.Colour = Colour;
    });
}

void TPNXRichEdit::SetSelColours(std::span<const TColor> Colours)
{
    RestyleSelection([Colours](TCharStyle &Style, qsizetype Offset) {
        // Characters beyond the end of the list keep the colour they have.
        if (size_t(Offset) >= Colours.size())
            return;
        Style.HasColour = true;
        Style.Colour = Colours[size_t(Offset)];
    });
}

void TPNXRichEdit::SetSelSize(int Points)
{
    RestyleSelection([Points](TCharStyle &Style) { Style.Size = Points; });
}

void TPNXRichEdit::SetSelSizes(std::span<const int> Points)
{
    RestyleSelection([Points](TCharStyle &Style, qsizetype Offset) {
        if (size_t(Offset) < Points.size() && Points[size_t(Offset)] > 0)
            Style.Size = Points[size_t(Offset)];
    });
}

void TPNXRichEdit::SetSelBold(bool Bold)
{
    RestyleSelection([Bold](TCharStyle &Style) { Style.Bold = Bold; });
}

void TPNXRichEdit::SetSelLink()
{
    RestyleSelection([](TCharStyle &Style) { Style.Link = true; });
}

TCharStyle TPNXRichEdit::StyleAt(qsizetype Pos) const
{
    if (Pos < 0 || Pos >= Store.Length())
        return TCharStyle();
    const int Line = Store.LineAt(Pos);
    const qsizetype Column = Pos - Store.LineStart(Line);
    // A column equal to the line's length is the break after the line, which has no style of its
    // own.
    return Column < Store.LineLength(Line) ? Store.StyleAt(Line, int(Column)) : TCharStyle();
}

TCharStyle TPNXRichEdit::RunAt(qsizetype Pos, qsizetype &From, qsizetype &To) const
{
    // Outside the text the run stays empty, From and To both at Pos.
    From = To = Pos;
    if (Pos < 0 || Pos >= Store.Length())
        return TCharStyle();
    const int Line = Store.LineAt(Pos);
    const qsizetype Start = Store.LineStart(Line);
    const qsizetype Length = Store.LineLength(Line);
    if (Pos - Start >= Length) {
        To = Pos + 1;
        return TCharStyle();
    }
    const std::span<const TRun> Runs = Store.Runs(Line);
    const auto At = RunHolding(Runs.begin(), Runs.end(), quint32(Pos - Start));
    From = Start + At->Start;
    // A run records only its start, so it ends where the next one begins or, for the last, at the
    // line's end. In a line that starts at 20 with 8 characters and runs at 0 and 3, position 24
    // gives 23 to 28.
    To = Start + (At + 1 == Runs.end() ? Length : (At + 1)->Start);
    return At->Style();
}

bool TPNXRichEdit::LinkRange(qsizetype Pos, qsizetype &From, qsizetype &To) const
{
    // A link style proves that Pos is a character inside a line, so the search below has a run to
    // find.
    if (!StyleAt(Pos).Link)
        return false;
    const int Line = Store.LineAt(Pos);
    const qsizetype Start = Store.LineStart(Line);
    const std::span<const TRun> Runs = Store.Runs(Line);
    const auto At = RunHolding(Runs.begin(), Runs.end(), quint32(Pos - Start));
    // A marked range may be many runs, one per character under a gradient.
    auto First = At;
    // Runs are joined as long as they are links, whatever their colour or size. Two ranges marked
    // with nothing between them therefore count as one link, while a link never reaches past its
    // line.
    while (First != Runs.begin() && (First - 1)->Style().Link)
        --First;
    auto End = At + 1;
    while (End != Runs.end() && End->Style().Link)
        ++End;
    From = Start + First->Start;
    To = Start + (End == Runs.end() ? Store.LineLength(Line) : End->Start);
    return true;
}

QString TPNXRichEdit::LinkTextAt(qsizetype Pos) const
{
    qsizetype From, To;
    return LinkRange(Pos, From, To) ? TextBetween(From, To) : QString();
}

QString TPNXRichEdit::TextBetween(qsizetype From, qsizetype To) const
{
    From = std::clamp<qsizetype>(From, 0, Store.Length());
    // To is clamped from From upwards, so a reversed range gives an empty text.
    To = std::clamp<qsizetype>(To, From, Store.Length());
    QString Text;
    if (From == To)
        return Text;
    Text.reserve(To - From);
    // From moves on as text is taken. With "abc" and "de", the range 1 to 5 takes "bc" and stands
    // at 3, adds the break and stands at 4, then takes "d" and stops at 5. A range that starts on
    // a break skips the text and adds the break alone.
    for (int Line = Store.LineAt(From); From < To; ++Line) {
        const qsizetype Start = Store.LineStart(Line);
        const qsizetype End = Start + Store.LineLength(Line);
        if (From < End) {
            Text += Store.Text(Line).mid(From - Start, std::min(To, End) - From);
            From = std::min(To, End);
        }
        if (From < To) {
            Text += u'\n';
            From = End + 1;
        }
    }
    return Text;
}

QString TPNXRichEdit::SelectedText() const
{
    return TextBetween(std::min(MarkAnchor, MarkEnd), std::max(MarkAnchor, MarkEnd));
}

void TPNXRichEdit::SelectAll()
{
    SetMark(0, Store.Length());
    ShareSelection();
}

void TPNXRichEdit::Copy()
{
    const QString Text = SelectedText();
    // With nothing selected, the clipboard keeps what it holds.
    if (!Text.isEmpty())
        QGuiApplication::clipboard()->setText(Text);
}

QMenu *TPNXRichEdit::CreateContextMenu()
{
    auto *Menu = new QMenu(this);
    QAction *CopyAction = Menu->addAction(QStringLiteral("Copier"), this, &TPNXRichEdit::Copy);
    CopyAction->setShortcut(QKeySequence::Copy);
    // Whether the actions are enabled is settled now, so the menu has to be made anew for each
    // opening.
    CopyAction->setEnabled(MarkAnchor != MarkEnd);
    QAction *AllAction =
        Menu->addAction(QStringLiteral("Tout sélectionner"), this, &TPNXRichEdit::SelectAll);
    AllAction->setShortcut(QKeySequence::SelectAll);
    AllAction->setEnabled(!Store.IsEmpty());
    return Menu;
}

void TPNXRichEdit::ScrollToBottom()
{
    // Only the wish is noted here. Settle moves the view, once the end is known.
    FollowEnd = true;
    ScheduleSync();
}

int TPNXRichEdit::FirstShownLine()
{
    EnsureSettled();
    return TopLine;
}

QRect TPNXRichEdit::CharRect(qsizetype Pos)
{
    EnsureSettled();
    if (Pos < 0 || Pos >= Store.Length())
        return QRect();
    const int Line = Store.LineAt(Pos);
    const int Column = int(Pos - Store.LineStart(Line));
    // The top of TopLine lies TopOffset above the viewport. Heights are added from there down, and
    // the walk gives up at the lower edge, so that a position far below does not have every line
    // before it laid out.
    qreal Y = -TopOffset;
    for (int Shown = TopLine; Shown < Line; ++Shown) {
        Y += HeightOf(Shown);
        if (Y >= viewport()->height())
            return QRect();
    }
    // Lines above the view and the break after a line have no box.
    if (Line < TopLine || Column >= Store.LineLength(Line))
        return QRect();
    const QRect Box = Layout(Line).CharRect(Column).translated(Origin(Line, Y)).toAlignedRect();
    return Box.intersects(viewport()->rect()) ? Box : QRect();
}

qsizetype TPNXRichEdit::CharAt(const QPoint &Point)
{
    const THit Hit = HitAt(Point);
    if (Hit.Line < 0)
        return -1;
    const int Column = Layout(Hit.Line).CharAt(Hit.Point);
    return Column < 0 ? -1 : Store.LineStart(Hit.Line) + Column;
}

// ---- Keeping the view in step

void TPNXRichEdit::Changed(int Line)
{
    // The layout was made from the old style runs. Layout builds a new one when the line is next
    // asked for.
    Layouts.erase(Line);
    EndKnown = false;
    ScheduleSync();
}

// One settling per pass of the event loop, however many lines came in it.
void TPNXRichEdit::ScheduleSync()
{
    // While the flag is set, EnsureSettled and paintEvent also know that the view's place may be
    // out of date.
    if (SyncPosted)
        return;
    SyncPosted = true;
    QCoreApplication::postEvent(this, new QEvent(SyncEvent));
    // Asked now, the paint comes in this same pass, after the settling.
    if (isVisible())
        viewport()->update();
}

void TPNXRichEdit::Sync()
{
    // Cleared for a hidden view as well, or ScheduleSync would never post again.
    SyncPosted = false;
    // A hidden view settles when it is shown, at its size then.
    if (!isVisible())
        return;
    Settle();
    viewport()->update();
}

void TPNXRichEdit::EnsureSettled()
{
    // For callers that need the view's place before the posted event arrives. The event still
    // comes and settles again, which is cheap as the end is then known. A hidden view answers from
    // its last state.
    if (isVisible() && (!EndKnown || SyncPosted))
        Settle();
}

void TPNXRichEdit::Settle()
{
    if (!EndKnown)
        FindEnd();
    // The end can move up past the view, for instance when a wider viewport makes lines shorter.
    // The view then returns to the end and follows it from there on.
    const bool PastEnd = TopLine > EndLine || (TopLine == EndLine && TopOffset > EndOffset);
    if (FollowEnd || PastEnd) {
        FollowEnd = true;
        TopLine = EndLine;
        TopOffset = EndOffset;
    }
    UpdateBar();
}

// The first line shown at the end, and how far its top is then above the viewport's: the lines
// from the last one up until they fill the viewport.
void TPNXRichEdit::FindEnd()
{
    // With a viewport of 100 and heights 40, 30 and 50 from the last line up, the sums are 40, 70
    // and 120, so the third line from the end is EndLine and EndOffset is 20. Content shorter than
    // the viewport leaves both at 0. Lines above EndLine are not laid out.
    const qreal Height = viewport()->height();
    qreal Sum = 0;
    EndLine = 0;
    EndOffset = 0;
    for (int Line = Store.Count() - 1; Line >= 0; --Line) {
        Sum += HeightOf(Line);
        if (Sum >= Height) {
            EndLine = Line;
            EndOffset = Sum - Height;
            break;
        }
    }
    EndKnown = true;
}

// A power of two, the largest that keeps every line's steps within the bar's range.
int TPNXRichEdit::StepsPerLine() const
{
    // Up to 2047 lines get 1048576 steps each. With 2048 the product is 2147483648, one more than
    // an int holds, so the steps are halved to 524288.
    const qint64 Lines = std::max(Store.Count(), 1);
    qint64 Steps = MaxStepsPerLine;
    while (Steps > 1 && Lines * Steps > std::numeric_limits<int>::max())
        Steps /= 2;
    return int(Steps);
}

// The bar's value that stands for Line shown from Offset pixels below its top.
int TPNXRichEdit::BarValue(int Line, qreal Offset)
{
    const int Steps = StepsPerLine();
    const qreal Height = HeightOf(Line);
    const qint64 Within = Height > 0 ? qRound64(Offset / Height * Steps) : 0;
    return int(qint64(Line) * Steps + std::clamp<qint64>(Within, 0, Steps - 1));
}

void TPNXRichEdit::UpdateBar()
{
    QScrollBar *Bar = verticalScrollBar();
    const int Steps = StepsPerLine();
    const int Maximum = Store.IsEmpty() ? 0 : BarValue(EndLine, EndOffset);
    const qint64 All = qint64(std::max(Store.Count(), 1)) * Steps;
    // A line shorter than the view is one step of the arrows, a taller one a text line's height.
    int Single = Steps;
    // A line of 2000 pixels with text lines of 20 gets a hundredth of its steps per arrow click,
    // and never less than one.
    if (!Store.IsEmpty() && HeightOf(TopLine) > viewport()->height())
        Single = int(std::clamp<qreal>(Steps * StepHeight() / HeightOf(TopLine), 1, Steps));
    // The calls below emit valueChanged. Without the flag BarMoved would take that for the user's
    // doing and scroll to the value, losing the part of TopOffset that rounding dropped.
    SettingBar = true;
    Bar->setRange(0, Maximum);
    // Qt sizes the slider by the page step against range plus page step. That sum is All here, so
    // the slider shows the share of steps lying beyond the end position.
    Bar->setPageStep(int(std::max<qint64>(1, All - Maximum)));
    Bar->setSingleStep(Single);
    Bar->setValue(FollowEnd || Store.IsEmpty() ? Maximum
                                               : std::min(BarValue(TopLine, TopOffset), Maximum));
    SettingBar = false;
}

void TPNXRichEdit::BarMoved(int Value)
{
    if (SettingBar)
        return;
    // The end is taken from EndLine and EndOffset, not worked out from the rounded value, so that
    // ScrollTo sees it as the end and follows it. An empty store also leaves here, as its maximum
    // is 0, before a line of -1 could be computed below.
    if (Value >= verticalScrollBar()->maximum()) {
        ScrollTo(EndLine, EndOffset);
        return;
    }
    const int Steps = StepsPerLine();
    const int Line = std::min(Value / Steps, Store.Count() - 1);
    ScrollTo(Line, HeightOf(Line) * (Value % Steps) / Steps);
}

void TPNXRichEdit::ScrollBy(qreal Pixels)
{
    if (Store.IsEmpty())
        return;
    EnsureSettled();
    int Line = TopLine;
    qreal Offset = TopOffset + Pixels;
    // Going up adds the height of each line entered. From offset 10, a move of -50 gives -40;
    // lines of 30 and 40 above make it -10 and then 30, so the view starts 30 pixels into the
    // second line up.
    while (Offset < 0 && Line > 0)
        Offset += HeightOf(--Line);
    // Still negative means the first line was reached, and the view stops at its top.
    Offset = std::max<qreal>(Offset, 0);
    while (Line < Store.Count() - 1 && Offset >= HeightOf(Line))
        Offset -= HeightOf(Line++);
    ScrollTo(Line, Offset);
}

// Shows Line from Offset pixels below its top; at or past the end the view follows the end.
void TPNXRichEdit::ScrollTo(int Line, qreal Offset)
{
    if (!EndKnown)
        FindEnd();
    FollowEnd = Line > EndLine || (Line == EndLine && Offset >= EndOffset);
    TopLine = FollowEnd ? EndLine : Line;
    TopOffset = FollowEnd ? EndOffset : Offset;
    UpdateBar();
    viewport()->update();
}

// ---- Layouts of the lines in sight

TLineLayout &TPNXRichEdit::Layout(int Line)
{
    // The map holds an empty pointer for a line first asked for, filled just below. The layout
    // itself lives on the heap, so a reference to it survives other lines being added, until its
    // own entry is erased.
    std::unique_ptr<TLineLayout> &Slot = Layouts[Line];
    if (!Slot) {
        if (!Fonts)
            Fonts = std::make_unique<TFontVariants>(font());
        Slot = std::make_unique<TLineLayout>(Store, Line, *Fonts, LayoutWidth());
    }
    return *Slot;
}

qreal TPNXRichEdit::LayoutWidth() const
{
    return viewport()->width() - 2 * Margin;
}

// The first line has the margin above it, the last one the margin below.
qreal TPNXRichEdit::HeightOf(int Line)
{
    // Margins are added here, not in the layout, so the layout of a line that stops being the last
    // one stays valid.
    return Layout(Line).Height() + (Line == 0 ? Margin : 0) +
           (Line == Store.Count() - 1 ? Margin : 0);
}

QPointF TPNXRichEdit::Origin(int Line, qreal Top) const
{
    return QPointF(Margin, Top + (Line == 0 ? Margin : 0));
}

void TPNXRichEdit::ForgetLayouts()
{
    // Layouts go before the fonts they point into.
    Layouts.clear();
    Fonts.reset();
    EndKnown = false;
}

// Keeps the layouts of the lines from First to Last and of those at the end.
void TPNXRichEdit::PruneLayouts(int First, int Last)
{
    if (Layouts.size() <= size_t(Last - First + 1) + SpareLayouts)
        return;
    std::erase_if(Layouts, [&](const auto &Entry) {
        // From EndLine on they are kept wherever the view stands, because FindEnd asks for their
        // heights again after each new line.
        return (Entry.first < First || Entry.first > Last) && Entry.first < EndLine;
    });
}

TPNXRichEdit::THit TPNXRichEdit::HitAt(const QPointF &Point)
{
    EnsureSettled();
    qreal Y = -TopOffset;
    for (int Line = TopLine; Line < Store.Count(); ++Line) {
        const qreal Height = HeightOf(Line);
        // The last line takes every point below it, and TopLine those above the viewport, with a
        // negative height in its coordinates. A drag beyond the edges thus still finds a line.
        // With no lines the result keeps its line of -1.
        if (Point.y() < Y + Height || Line == Store.Count() - 1)
            return {Line, Point - Origin(Line, Y)};
        Y += Height;
    }
    return {};
}

qsizetype TPNXRichEdit::PositionAt(const QPointF &Point)
{
    // Used for selecting, so a point beside the text still gives a position, where CharAt may
    // answer -1. An empty view gives 0.
    const THit Hit = HitAt(Point);
    return Hit.Line < 0 ? 0 : Store.LineStart(Hit.Line) + Layout(Hit.Line).CursorAt(Hit.Point);
}

// What of Line lies between the positions From and To.
TSelectedColumns TPNXRichEdit::Columns(int Line, qsizetype From, qsizetype To) const
{
    const qsizetype Start = Store.LineStart(Line);
    const qsizetype Length = Store.LineLength(Line);
    // A selection that begins exactly at the line's end still holds its break. For a line at 10
    // with 5 characters, 12 to 20 gives columns 2 to 5 with the break, and 15 to 20 gives an empty
    // span with the break.
    if (From >= To || To <= Start || From > Start + Length)
        return {};
    return {int(std::max<qsizetype>(From - Start, 0)), int(std::min(To - Start, Length)),
            To > Start + Length};
}

// ---- Events

bool TPNXRichEdit::event(QEvent *Event)
{
    if (Event->type() == SyncEvent) {
        Sync();
        return true;
    }
    return QAbstractScrollArea::event(Event);
}

void TPNXRichEdit::paintEvent(QPaintEvent *Event)
{
    // A paint can come before the posted sync, and would then draw from an outdated TopLine and
    // TopOffset.
    if (!EndKnown || SyncPosted)
        Settle();
    QPainter Painter(viewport());
    const QRect Area = Event->rect();
    const qreal Height = viewport()->height();
    const qsizetype From = std::min(MarkAnchor, MarkEnd);
    const qsizetype To = std::max(MarkAnchor, MarkEnd);
    qreal Y = -TopOffset;
    int Line = TopLine;
    for (; Line < Store.Count() && Y < Height; ++Line) {
        const qreal LineHeight = HeightOf(Line);
        const QPointF At = Origin(Line, Y);
        TLineLayout &Shown = Layout(Line);
        // The loop walks all the lines in the viewport to add up their heights, but draws just
        // those that touch the area to repaint. QRect's bottom is the last row inside, hence the 1
        // added to get the edge below it.
        if (Y + LineHeight > Area.top() && Y <= Area.bottom())
            Shown.Draw(Painter, At, Area.top() - At.y(), Area.bottom() + 1 - At.y(),
                       Columns(Line, From, To), palette());
        Shown.Release(-At.y(), Height - At.y());
        Y += LineHeight;
    }
    // Line has stopped one past the last line walked.
    PruneLayouts(TopLine, Line - 1);
}

void TPNXRichEdit::resizeEvent(QResizeEvent *Event)
{
    QAbstractScrollArea::resizeEvent(Event);
    // Wrapping depends on the width alone, so a change of height keeps the layouts. The end
    // depends on both and is looked for again in either case.
    if (!Layouts.empty() && LaidOutWidth != LayoutWidth())
        Layouts.clear();
    LaidOutWidth = LayoutWidth();
    EndKnown = false;
    Sync();
}

void TPNXRichEdit::showEvent(QShowEvent *Event)
{
    QAbstractScrollArea::showEvent(Event);
    Sync();
}

void TPNXRichEdit::changeEvent(QEvent *Event)
{
    QAbstractScrollArea::changeEvent(Event);
    // Fonts are derived from the widget's font, and the layouts from them, so both are made anew.
    if (Event->type() == QEvent::FontChange) {
        ForgetLayouts();
        ScheduleSync();
    }
}

void TPNXRichEdit::mousePressEvent(QMouseEvent *Event)
{
    // The right button's menu comes with its own event.
    if (Event->button() != Qt::LeftButton)
        return;
    const qsizetype Pos = PositionAt(Event->position());
    // Shift keeps the old anchor and extends the selection to Pos.
    SetMark(Event->modifiers() & Qt::ShiftModifier ? MarkAnchor : Pos, Pos);
    Selecting = true;
    Dragged = false;
    PressPoint = Event->position().toPoint();
}

void TPNXRichEdit::mouseMoveEvent(QMouseEvent *Event)
{
    // Kept for DragScroll, which the timer calls without an event to read the pointer from.
    PointerAt = Event->position().toPoint();
    FollowPointer(PointerAt);
    if (!Selecting || !(Event->buttons() & Qt::LeftButton))
        return;
    // Small movements during a press do not count, so a slightly unsteady click on a link stays a
    // click. Once dragging has begun the distance no longer matters.
    if (!Dragged && (PointerAt - PressPoint).manhattanLength() < QApplication::startDragDistance())
        return;
    Dragged = true;
    SetMark(MarkAnchor, PositionAt(PointerAt));
    if (PointerAt.y() < 0 || PointerAt.y() >= viewport()->height())
        DragTimer.start();
    else
        DragTimer.stop();
}

void TPNXRichEdit::mouseReleaseEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    // Read before the reset below, as it decides whether this release can be a click.
    const bool WasDrag = Dragged;
    Selecting = false;
    Dragged = false;
    DragTimer.stop();
    ShareSelection();
    // A release that ends a selection by dragging is no click on a link.
    if (WasDrag)
        return;
    qsizetype From, To;
    const qsizetype Pos = CharAt(Event->position().toPoint());
    if (Pos >= 0 && LinkRange(Pos, From, To))
        emit OnLinkClicked(this, TextBetween(From, To));
}

void TPNXRichEdit::mouseDoubleClickEvent(QMouseEvent *Event)
{
    if (Event->button() != Qt::LeftButton)
        return;
    const qsizetype Pos = CharAt(Event->position().toPoint());
    if (Pos >= 0)
        SelectWordAt(Pos);
    // The button is still down. Left on, Selecting would let the next drag replace the word just
    // selected.
    Selecting = false;
    ShareSelection();
}

void TPNXRichEdit::wheelEvent(QWheelEvent *Event)
{
    // Touchpads can report exact pixels. A wheel reports angles, 120 to a notch, so one notch at 3
    // lines scrolls three text lines. Turning up is positive and scrolling up negative, hence the
    // minus signs.
    const QPoint Pixels = Event->pixelDelta();
    if (!Pixels.isNull())
        ScrollBy(-Pixels.y());
    else
        ScrollBy(-Event->angleDelta().y() / 120.0 * QApplication::wheelScrollLines() *
                 StepHeight());
    Event->accept();
}

void TPNXRichEdit::keyPressEvent(QKeyEvent *Event)
{
    // A page leaves one text line of the old view in sight, and moves at least one line in a very
    // low viewport.
    const qreal Page = std::max(viewport()->height() - StepHeight(), StepHeight());
    if (Event == QKeySequence::Copy)
        Copy();
    else if (Event == QKeySequence::SelectAll)
        SelectAll();
    else if (Event == QKeySequence::MoveToStartOfDocument)
        ScrollTo(0, 0);
    else if (Event == QKeySequence::MoveToEndOfDocument)
        ScrollTo(Store.Count(), 0);
    else if (Event->key() == Qt::Key_Up)
        ScrollBy(-StepHeight());
    else if (Event->key() == Qt::Key_Down)
        ScrollBy(StepHeight());
    else if (Event->key() == Qt::Key_PageUp)
        ScrollBy(-Page);
    else if (Event->key() == Qt::Key_PageDown)
        ScrollBy(Page);
    else
        QAbstractScrollArea::keyPressEvent(Event);
}

void TPNXRichEdit::contextMenuEvent(QContextMenuEvent *Event)
{
    // The menu is a child of the view and would otherwise live as long as it does, one more for
    // each opening.
    std::unique_ptr<QMenu> Menu(CreateContextMenu());
    Menu->exec(Event->globalPos());
}

void TPNXRichEdit::enterEvent(QEnterEvent *)
{
    if (isEnabled())
        emit OnMouseEnter(this);
}

void TPNXRichEdit::leaveEvent(QEvent *)
{
    if (isEnabled())
        emit OnMouseLeave(this);
}

// ---- The user's selection

void TPNXRichEdit::SetMark(qsizetype Anchor, qsizetype End)
{
    // An unchanged mark causes no repaint and no announcement, which matters as each mouse move of
    // a drag comes here.
    if (Anchor == MarkAnchor && End == MarkEnd)
        return;
    MarkAnchor = Anchor;
    MarkEnd = End;
    viewport()->update();
    if (QAccessible::isActive()) {
        int From, To;
        SelectedRange(From, To);
        QAccessibleTextSelectionEvent Selected(this, From, To);
        QAccessible::updateAccessibility(&Selected);
    }
}

void TPNXRichEdit::SelectedRange(int &From, int &To) const
{
    From = int(std::min(MarkAnchor, MarkEnd));
    To = int(std::max(MarkAnchor, MarkEnd));
}

void TPNXRichEdit::Select(qsizetype From, qsizetype To)
{
    // Positions may come from outside, so both are held within the text. To may lie before From,
    // which stays the anchor.
    From = std::clamp<qsizetype>(From, 0, Store.Length());
    SetMark(From, std::clamp<qsizetype>(To, 0, Store.Length()));
}

void TPNXRichEdit::SelectWordAt(qsizetype Pos)
{
    const int Line = Store.LineAt(Pos);
    const qsizetype Start = Store.LineStart(Line);
    QTextBoundaryFinder Words(QTextBoundaryFinder::Word, Store.Text(Line).toString());
    Words.setPosition(Pos - Start);
    // On the first character of a word, going back would land in what precedes it. In "ab cd",
    // position 3 is such a start and stays, while position 4 goes back to 3; both then run on to
    // 5.
    const bool AtStart =
        Words.isAtBoundary() && (Words.boundaryReasons() & QTextBoundaryFinder::StartOfItem);
    const qsizetype From = AtStart ? Pos - Start : Words.toPreviousBoundary();
    // Looking for the start has moved the finder, so it is put back before the end is sought.
    Words.setPosition(Pos - Start);
    const qsizetype To = Words.toNextBoundary();
    // The finder answers -1 when it has no further boundary, and the line's own start or end then
    // serves.
    SetMark(Start + std::max<qsizetype>(From, 0), Start + (To < 0 ? Store.LineLength(Line) : To));
}

// What is selected goes to the primary selection where the system has one.
void TPNXRichEdit::ShareSelection()
{
    QClipboard *Clipboard = QGuiApplication::clipboard();
    if (MarkAnchor != MarkEnd && Clipboard->supportsSelection())
        Clipboard->setText(SelectedText(), QClipboard::Selection);
}

void TPNXRichEdit::FollowPointer(const QPoint &Point)
{
    const qsizetype Pos = CharAt(Point);
    const bool Link = Pos >= 0 && StyleAt(Pos).Link;
    // The cursor is set only when the pointer enters or leaves a link, not on each move.
    if (Link == OverLink)
        return;
    OverLink = Link;
    viewport()->setCursor(Link ? Qt::PointingHandCursor : Qt::IBeamCursor);
}

// While the pointer is held above or below the viewport, the view scrolls and the selection
// follows.
void TPNXRichEdit::DragScroll()
{
    // The pointer stays still while the text moves under it, so the same point gives a new
    // position after each scroll and the selection grows.
    ScrollBy(PointerAt.y() < 0 ? -StepHeight() : StepHeight());
    SetMark(MarkAnchor, PositionAt(PointerAt));
}

qreal TPNXRichEdit::StepHeight() const
{
    return QFontMetricsF(font()).lineSpacing();
}
