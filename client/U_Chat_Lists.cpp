// The "Salons" and "Connectés" tabs: the two enumerations with their counters, joining and
// creating rooms, the actions on a listed user; and the profile view that answers a profile query.
#include "Colours.h"
#include "Dialogs.h"
#include "ListeConnectes.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "PlainText.h"
#include "Texte.h"
#include "U_ASVProfil.h"
#include "U_Chat.h"

namespace {

// First character of a private room's name. An entry of the connected list can also hold it alone
// as its room, and such a room cannot be joined.
const QString PrivateMark = QStringLiteral("!");

// The list request that was just made went out; a request the guard refused left the
// enumeration unset.
bool ListRequestSent()
{
    // One flag serves both enumerations, so it tells about a given request only when read straight
    // after it.
    return ChatLink->Enumerating;
}

// Only the first letter counts, so "A" and any longer code starting with A give the same word.
// Other categories, "H" and "F" among them, come back unchanged, and an empty one stays empty.
QString CategoryWord(const QString &Category)
{
    if (Category.startsWith(QLatin1Char('A')))
        return QStringLiteral("Administrateur");
    if (Category.startsWith(QLatin1Char('M')))
        return QStringLiteral("Modérateur");
    return Category;
}

// "Administrateur, 30, Lyon": the category, then the age unless it is "0", then the town unless
// it is empty.
QString Description(const QString &Age, const QString &Category, const QString &Town)
{
    QString Text = CategoryWord(Category);
    // The age is compared as text, not as a number. With "H", "25" and no town the result is "H,
    // 25"; with age "0" and town "Lyon" it is "H, Lyon".
    if (Age != QLatin1String("0"))
        Text += QStringLiteral(", ") + Age;
    if (!Town.isEmpty())
        Text += QStringLiteral(", ") + Town;
    return Text;
}

// Changes one role in a copy of the label's palette and sets the copy back, so the label's other
// colours stay as they were.
void SetLabelColour(QLabel *Label, QPalette::ColorRole Role, TColor Colour)
{
    QPalette Palette = Label->palette();
    Palette.setColor(Role, ToQColor(Colour));
    Label->setPalette(Palette);
}

} // namespace

// To be called once: each connect adds a link, so a second call would run every handler twice per
// click. The double clicks share their handlers with buttons, so those handlers cannot count on a
// button being enabled.
void TChat::BindListEvents()
{
    connect(RafraichirListeSalons, &QToolButton::clicked, this, &TChat::RafraichirListeSalonsClick);
    connect(RejoindreSalon, &QToolButton::clicked, this, &TChat::RejoindreSalonClick);
    connect(ListeSalons, &QListWidget::itemDoubleClicked, this, &TChat::RejoindreSalonClick);
    connect(ListeSalons, &TSortedListBox::OnDrawItem, this, &TChat::ListeSalonsDrawItem);
    connect(CreerSalonPublic, &QToolButton::clicked, this, &TChat::CreerSalonPublicClick);
    connect(CreerSalonPv, &QToolButton::clicked, this, &TChat::CreerSalonPvClick);
    connect(RejoindreSalonPv, &QToolButton::clicked, this, &TChat::RejoindreSalonPvClick);
    connect(NomSalon_A_Creer, &QLineEdit::returnPressed, this, &TChat::NomSalon_A_CreerKeyPress);
    connect(NomSalonPv_A_Rejoindre, &QLineEdit::returnPressed, this,
            &TChat::NomSalonPv_A_RejoindreKeyPress);

    connect(RafraichirConnectes, &QToolButton::clicked, this, &TChat::RafraichirConnectesClick);
    connect(LC_Generale, &QListWidget::itemDoubleClicked, this, &TChat::DialoguerConnecteClick);
    connect(LC_Generale, &TSortedListBox::OnDrawItem, this, &TChat::LC_GeneraleDrawItem);
    connect(DialoguerConnecte, &QToolButton::clicked, this, &TChat::DialoguerConnecteClick);
    connect(RejoindreConnecte, &QToolButton::clicked, this, &TChat::RejoindreConnecteClick);
    connect(ProfilConnecte, &QToolButton::clicked, this, &TChat::ProfilConnecteClick);
}

// ---- The connected users

void TChat::RafraichirConnectesClick()
{
    // Entries arrive one by one through AddConnectedUser, so the list and the three counters must
    // be emptied together before the request, or the new answer would be added to the old totals.
    LC_Generale->Clear();
    LC_Generale->SetHint(QString());
    // Both refresh buttons go off, because one enumeration blocks the other. ConnectedListDone
    // turns them on again.
    RafraichirConnectes->setEnabled(false);
    RafraichirListeSalons->setEnabled(false);
    // Clearing the list removed the selection these three act on; LC_GeneraleClick enables them
    // again for a new one.
    DialoguerConnecte->setEnabled(false);
    RejoindreConnecte->setEnabled(false);
    ProfilConnecte->setEnabled(false);
    NbConnectesTotal->setText(QStringLiteral("Mise à jour en cours..."));
    UserCount = 0;
    UserMen = 0;
    UserWomen = 0;
    ChatLink->EnumConnected();
    // A refusal while another answer is due brings no list: the buttons must not wait for one.
    if (!ListRequestSent() && ChatLink->Connected) {
        // Removes the "update in progress" text, which no ConnectedListDone would replace. With
        // the link down this block is skipped and the refresh buttons stay disabled.
        NbConnectesTotal->clear();
        RafraichirConnectes->setEnabled(true);
        RafraichirListeSalons->setEnabled(true);
    }
}

// Counts one entry of the running enumeration. Only the exact categories "H" and "F" reach the men
// and women, so the total can exceed their sum: entries "H", "F" and "A" give 3 users, 1 man and 1
// woman.
void TChat::AddConnectedUser(const QString &Nick, const QString &Age, const QString &Category,
                             const QString &Town, const QString &Room)
{
    AddEntry(LC_Generale, Nick, QStringLiteral("N"), Age, Category, Town, Room);
    ++UserCount;
    if (Category == QLatin1String("H"))
        ++UserMen;
    if (Category == QLatin1String("F"))
        ++UserWomen;
}

void TChat::ConnectedListDone()
{
    MarkTabImportant(OngletListeConnectes);
    // True only when the list was completed while another tab was showing.
    SkipUserListRefresh = Onglets->ActivePage() != OngletListeConnectes;
    // Each count gets its own plural ending; the total's is used twice, for the noun and for the
    // participle.
    NbConnectesTotal->setText(
        QStringLiteral("Il y a ") + QString::number(UserCount) + QStringLiteral(" personne") +
        PluralS(UserCount) + QStringLiteral(" connectée") + PluralS(UserCount) +
        QStringLiteral(" (") + QString::number(UserWomen) + QStringLiteral(" femme") +
        PluralS(UserWomen) + QStringLiteral(" et ") + QString::number(UserMen) +
        QStringLiteral(" homme") + PluralS(UserMen) + QLatin1Char(')'));
    RafraichirConnectes->setEnabled(true);
    RafraichirListeSalons->setEnabled(true);
}

// Sets the three action buttons from the selection. Without one all are off. The user's own entry
// still allows the profile but no dialogue, and an entry whose room is just "!" allows no joining.
void TChat::LC_GeneraleClick()
{
    UpdateHint(LC_Generale);
    const bool Selected = LC_Generale->ItemIndex() >= 0;
    ProfilConnecte->setEnabled(Selected);
    DialoguerConnecte->setEnabled(Selected && GetSelectedNick(LC_Generale) != ChatLink->Nick);
    RejoindreConnecte->setEnabled(Selected && GetSelectedRoom(LC_Generale) != PrivateMark);
}

void TChat::LC_GeneraleDrawItem(TSortedListBox *Control, int Index, QPainter *Canvas,
                                const QRect &Rect, TOwnerDrawState State)
{
    Q_UNUSED(Control);
    DrawEntry(LC_Generale, Index, Canvas, Rect, State);
}

// Also reached by a double click, which ignores the state of the button, so the tests for no
// selection and for the user's own nick are repeated here.
void TChat::DialoguerConnecteClick()
{
    const QString Nick = GetSelectedNick(LC_Generale);
    if (!Nick.isEmpty() && Nick != ChatLink->Nick)
        OpenPvTab(Nick);
}

// Makes no test of its own: LC_GeneraleClick keeps the button off when nothing is selected or the
// room is "!".
void TChat::RejoindreConnecteClick()
{
    ChatLink->Join(GetSelectedRoom(LC_Generale));
}

void TChat::ProfilConnecteClick()
{
    ChatLink->QueryASVProfile(GetSelectedNick(LC_Generale));
}

// ---- The rooms

void TChat::RafraichirListeSalonsClick()
{
    ListeSalons->Clear();
    RafraichirConnectes->setEnabled(false);
    RafraichirListeSalons->setEnabled(false);
    RejoindreSalon->setEnabled(false);
    // Asked last, once the list is empty and the buttons are off, so that the outcome tested below
    // is that of this request.
    ChatLink->EnumRooms();
    // A refusal while another answer is due brings no list: the buttons must not wait for one.
    if (!ListRequestSent() && ChatLink->Connected) {
        // The list is empty at this point, but enabling the button does no harm:
        // RejoindreSalonClick returns when nothing is selected.
        RejoindreSalon->setEnabled(true);
        RafraichirConnectes->setEnabled(true);
        RafraichirListeSalons->setEnabled(true);
    }
}

// Name and information are packed into one item text, which RejoindreSalonClick splits again to
// get the name.
void TChat::AddRoom(const QString &Room, const QString &Info)
{
    ListeSalons->Add(MakeRoomEntry(Room, Info));
}

void TChat::RoomListDone()
{
    RejoindreSalon->setEnabled(true);
    MarkTabImportant(OngletListeSalons);
    // Same rule as in ConnectedListDone: set when the rooms arrived while their tab was not the
    // active one.
    SkipRoomListRefresh = Onglets->ActivePage() != OngletListeSalons;
    RafraichirConnectes->setEnabled(true);
    RafraichirListeSalons->setEnabled(true);
}

void TChat::ListeSalonsDrawItem(TSortedListBox *Control, int Index, QPainter *Canvas,
                                const QRect &Rect, TOwnerDrawState State)
{
    Q_UNUSED(Control);
    DrawRoomEntry(ListeSalons, Index, Canvas, Rect, State);
}

void TChat::RejoindreSalonClick()
{
    const int Index = ListeSalons->ItemIndex();
    if (Index < 0)
        return;
    QString RoomName;
    QString Rest;
    // The item text also carries the room's information, so the name must be taken out before it
    // can be joined.
    SplitRoomEntry(ListeSalons->ItemText(Index), RoomName, Rest);
    ChatLink->Join(RoomName);
}

void TChat::CreerSalonPublicClick()
{
    const QString Name = NomSalon_A_Creer->text();
    // The text is already copied, and the edit is emptied whatever follows, even when the name is
    // refused below.
    NomSalon_A_Creer->clear();
    if (Name.isEmpty())
        return;
    // A leading mark would make the room private, so the name is refused rather than stripped of
    // it.
    if (Name.startsWith(PrivateMark)) {
        MessageBox(this,
                   QStringLiteral("Un salon dont le nom commence par un point d'exclamation est "
                                  "un salon privé."),
                   QStringLiteral("Erreur"), MB_OK);
        return;
    }
    ChatLink->Join(Name);
}

// Uses the same edit as the public creation, but adds the mark when it is missing: "amis" becomes
// "!amis", while "!amis" is kept and not marked twice.
void TChat::CreerSalonPvClick()
{
    QString Name = NomSalon_A_Creer->text();
    NomSalon_A_Creer->clear();
    if (Name.isEmpty())
        return;
    if (!Name.startsWith(PrivateMark))
        Name.prepend(PrivateMark);
    ChatLink->Join(Name);
}

// Same steps as CreerSalonPvClick, on the other edit. Creating and joining both end in Join, with
// no separate request for creation.
void TChat::RejoindreSalonPvClick()
{
    QString Name = NomSalonPv_A_Rejoindre->text();
    NomSalonPv_A_Rejoindre->clear();
    if (Name.isEmpty())
        return;
    if (!Name.startsWith(PrivateMark))
        Name.prepend(PrivateMark);
    ChatLink->Join(Name);
}

// Enter in the creation edit makes a public room, never a private one.
void TChat::NomSalon_A_CreerKeyPress()
{
    CreerSalonPublicClick();
}

void TChat::NomSalonPv_A_RejoindreKeyPress()
{
    RejoindreSalonPvClick();
}

// ---- The profile view

void TChat::ShowProfile(const QString &Nick, const QString &Age, const QString &Category,
                        const QString &Town, const QString &Profile)
{
    ASVProfil = new TASVProfil(this);
    // A local guard: the window may already be gone when the modal run returns.
    const QPointer<TASVProfil> Window = ASVProfil;
    // An empty category has no first character to read, so a null one is passed instead.
    const TColor Colour = CategoryColour(Category.isEmpty() ? QChar() : Category.at(0));
    SetPlainLabel(Window->Pseudo, Nick);
    SetLabelColour(Window->Pseudo, QPalette::WindowText, Colour);
    SetPlainLabel(Window->ASV, Description(Age, Category, Town));
    // The category's colour is used twice: for the letters of the nick above and for the
    // background of this line.
    SetLabelColour(Window->ASV, QPalette::Window, Colour);
    // Without a profile the view keeps the text it was built with.
    if (!Profile.isEmpty())
        Window->Profil->setPlainText(Profile);
    ShowModal(Window);
    // Deleting through the local guard does nothing if the window is already gone, and it cannot
    // hit another profile window that ASVProfil may have been set to during the modal run.
    delete Window.data();
}

void TChat::AccountUnknown(const QString &Nick)
{
    MessageDlg(QStringLiteral("Le compte ") + MessageField(Nick) + QStringLiteral(" n'existe pas."),
               mtInformation, mbOK);
}
