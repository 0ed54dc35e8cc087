// Private-dialogue pages and the marks on the tabs of the main window's pages.
#include "Onglets_Pvs.h"

#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "PlainText.h"
#include "Texte.h"
#include "U_Chat.h"
#include "U_ReglagesSons.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPainter>

QList<TTabSheet *> NewTabs;
QList<TTabSheet *> ImportantTabs;
QList<TPv *> PvTabs;
bool ClosingPv = false;

namespace {

constexpr TColor ImportantColour = 0x00D0FF;
constexpr TColor NewColour = 0x00E000;
constexpr TColor ActiveCaptionColour = 0xFF0000;
constexpr TColor NoticeColour = 0x0000FF;

// The pane of a private page sits where the room's pane does, as wide as the page allows.
void FitPvEdit(TPv *Pv)
{
    // Leaves 8 pixels on either side: a page 500 wide gets a pane of 484. The height comes from
    // the room's pane, not from the page.
    Pv->RichEdit->setGeometry(8, 22, Pv->Sheet->width() - 16, Chat->Salon->height());
}

// Builds the page, its title and its pane, and registers the record. The page is the parent of all
// three, so deleting it frees them.
TPv *CreatePv(const QString &Nick)
{
    auto *Pv = new TPv(new TTabSheet(Chat));
    Pv->TitleLabel = new QLabel(Pv->Sheet);
    Pv->RichEdit = new TPNXRichEdit(Pv->Sheet);
    PvTabs.append(Pv);
    // The caption doubles as the key by which FindOrCreatePv() finds the dialogue again, so it
    // must stay the bare nick.
    Chat->Onglets->AddPage(Pv->Sheet, Nick);

    FitPvEdit(Pv);
    Pv->RichEdit->setFont(Chat->Salon->font());
    Pv->RichEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Chat is the context of the connection, so Qt drops it if Chat is destroyed before the pane.
    QObject::connect(Pv->RichEdit, &TPNXRichEdit::OnLinkClicked, Chat,
                     [](QObject *, const QString &Link) { Chat->URLClicked(Link); });

    SetPlainLabel(Pv->TitleLabel, QStringLiteral("Dialogue privé avec ") + Nick);
    Pv->TitleLabel->move(8, 4);
    Pv->TitleLabel->adjustSize();
    return Pv;
}

} // namespace

TPv::TPv(TTabSheet *Page) : QObject(Page), Sheet(Page) {}

// Runs while the page is being destroyed, so Sheet serves only as a value to look up and is not
// dereferenced. Without these removals the lists would keep dangling pointers. Removing an entry
// that is already gone does nothing.
TPv::~TPv()
{
    PvTabs.removeOne(this);
    NewTabs.removeAll(Sheet);
    ImportantTabs.removeAll(Sheet);
}

// An important tab is left as it is: a lesser mark never replaces a stronger one.
void MarkTabNew(TTabSheet *Tab)
{
    if (Tab == Chat->Onglets->ActivePage() || NewTabs.contains(Tab) || ImportantTabs.contains(Tab))
        return;
    NewTabs.append(Tab);
    Chat->Onglets->RepaintTabs();
}

void MarkTabImportant(TTabSheet *Tab)
{
    if (Tab == Chat->Onglets->ActivePage() || ImportantTabs.contains(Tab))
        return;
    // Promotes a tab that was merely new, which keeps it in one list at most.
    NewTabs.removeAll(Tab);
    ImportantTabs.append(Tab);
    Chat->Onglets->RepaintTabs();
}

void DrawTab(QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active)
{
    TTabSheet *Page = Chat->Onglets->Page(TabIndex);
    if (Page == nullptr)
        return;
    const QString Caption = OneLineText(Chat->Onglets->Caption(Page));
    if (!Active) {
        if (ImportantTabs.contains(Page))
            Canvas.setBrush(ToQColor(ImportantColour));
        else if (NewTabs.contains(Page))
            Canvas.setBrush(ToQColor(NewColour));
    }
    // An unmarked or active tab is filled with the brush the canvas came with.
    Canvas.fillRect(Rect, Canvas.brush());

    const QFontMetrics Metrics(Canvas.font());
    const int W = Metrics.horizontalAdvance(Caption);
    const int H = Metrics.height();
    // Centres the caption: one of 50 pixels in a tab of 80 starts 15 from the left. A caption
    // wider than the tab gives a negative offset and starts before its left edge.
    const int X = Rect.left() + (Rect.width() - W) / 2;
    int Y = Rect.top() + (Rect.height() - H) / 2;
    if (Active)
        Canvas.setPen(ToQColor(ActiveCaptionColour));
    else
        Y += 1;
    // drawText() takes a point on the baseline, so the ascent is added to the top of the text.
    Canvas.drawText(QPoint(X, Y + Metrics.ascent()), Caption);

    // Drawing a tab as active is what counts as having looked at it. While ClosePvTab() runs, the
    // room page is shown in passing and its marks stay.
    if (Active && !ClosingPv) {
        NewTabs.removeAll(Page);
        ImportantTabs.removeAll(Page);
    }
}

// Compares nicks exactly, including case. The result is never null, but a mere lookup of an
// unknown nick opens a page.
TPv *FindOrCreatePv(const QString &Nick)
{
    for (TPv *Pv : PvTabs)
        if (Chat->Onglets->Caption(Pv->Sheet) == Nick)
            return Pv;
    return CreatePv(Nick);
}

void OpenPvTab(const QString &Nick)
{
    Chat->ShowTab(FindOrCreatePv(Nick)->Sheet);
}

void ClosePvTab(const QString &Nick)
{
    ClosingPv = true;
    Chat->ShowTab(Chat->OngletSalon);
    TPv *Pv = FindOrCreatePv(Nick);
    // Taken out before the deletions, so that a resize in between cannot reach a pane that is
    // already gone.
    PvTabs.removeOne(Pv);
    // A deleted child leaves its parent's list, so deleting the page afterwards does not free the
    // pane or the title twice.
    delete Pv->RichEdit;
    delete Pv->TitleLabel;
    // The record goes with its page, and the page out of the marks.
    delete Pv->Sheet;
    Chat->ShowTab(Chat->OngletSalon);
    ClosingPv = false;
}

// Partner chooses the page and Sender is the name on the line; they differ for the user's own
// messages, which make no sound and mark the tab only as new.
void ShowPrivateMessage(const QString &Partner, const QString &Sender, const QString &Category,
                        const QString &StyleCode, const QString &Text)
{
    TPv *Pv = FindOrCreatePv(Partner);
    const bool Own = Sender == ChatLink->Nick;
    AddChatLine(Pv->RichEdit, Sender, Category, StyleCode, Text, Own);
    if (Own) {
        MarkTabNew(Pv->Sheet);
    } else {
        PlaySoundEvent(SoundPrivateMessage);
        MarkTabImportant(Pv->Sheet);
    }
}

void ShowPrivateNotice(const QString &Partner, const QString &Text)
{
    TPv *Pv = FindOrCreatePv(Partner);
    AddInfoLine(Pv->RichEdit, Text, NoticeColour, true);
    MarkTabImportant(Pv->Sheet);
}

TPNXRichEdit *FindPvEdit(const QString &Nick)
{
    return FindOrCreatePv(Nick)->RichEdit;
}

// Scrolls after the new size is set, so that the end of the conversation is in view at that size.
void ResizePvEdits()
{
    for (TPv *Pv : PvTabs) {
        FitPvEdit(Pv);
        ScrollToEnd(Pv->RichEdit);
    }
}

// Leaves PvTabs alone, since each record removes itself when its page is destroyed.
void ForgetTabMarks(const TPageControl *Pages)
{
    for (int Index = 0; Index < Pages->PageCount(); ++Index) {
        NewTabs.removeAll(Pages->Page(Index));
        ImportantTabs.removeAll(Pages->Page(Index));
    }
}

namespace {

// The partner of the private page shown; false when the page shown is not a private one (the
// page can change while a refused request's warning is open).
bool ActivePartner(QString &Partner)
{
    const TTabSheet *Page = Chat->Onglets->ActivePage();
    for (const TPv *Pv : PvTabs)
        if (Pv->Sheet == Page) {
            // Written only when a private page is found; otherwise the caller's string stays
            // unchanged.
            Partner = Chat->Onglets->Caption(Pv->Sheet);
            return true;
        }
    return false;
}

void EndDialogue(const QString &Partner)
{
    ChatLink->ClosePV(Partner);
    ClosePvTab(Partner);
}

} // namespace

void TChat::TerminerPvClick()
{
    QString Partner;
    if (ActivePartner(Partner))
        EndDialogue(Partner);
}

void TChat::IgnorerPvClick()
{
    QString Partner;
    if (!ActivePartner(Partner))
        return;
    ChatLink->Ignore(Partner);
    // Ignore() is called while the dialogue is still open. Partner is a local copy of the caption,
    // so it outlives the page.
    EndDialogue(Partner);
}

void TChat::ProfilPvClick()
{
    QString Partner;
    if (ActivePartner(Partner))
        ChatLink->QueryASVProfile(Partner);
}
