// The room panels' buttons: their enabling and hints from the selection and the user's rights,
// and the personal actions (private dialogue, ignore, profile, alert, refusing dialogues).
#include "Dialogs.h"
#include "ListeConnectes.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "PlainText.h"
#include "U_Chat.h"

#include <QCursor>
#include <QMenu>

namespace {

// What one refresh works from; read afresh each time.
struct Selection
{
    QString Nick;
    QString Status;
    QString Category;
    // True when a nick could be read from the list; an empty nick stands for no selection.
    bool Selected = false;
    // Compares nicks only. With nothing selected the nick is empty and differs from any real own
    // nick, so this can be true without a selection; it has to be tested together with Selected.
    bool Other = false;
};

Selection ReadSelection(TSortedListBox *List)
{
    Selection S;
    S.Nick = GetSelectedNick(List);
    S.Status = GetSelectedStatus(List);
    S.Category = GetSelectedCategory(List);
    S.Selected = !S.Nick.isEmpty();
    S.Other = S.Nick != ChatLink->Nick;
    return S;
}

void SetButton(QToolButton *Button, bool Enabled, const QString &Hint)
{
    // The order matters: SetButtonHint looks at whether the button is enabled, so the new state
    // must be set first.
    Button->setEnabled(Enabled);
    SetButtonHint(Button, Hint);
}

const QString AlarmQuestion =
    QStringLiteral("Ceci va envoyer une alerte aux modérateurs connectés. \r"
                   "Attention ! Ce bouton ne doit être utilisé qu'en cas de problème. Tout abus "
                   "sera puni. Confirmez-vous l'envoi de l'alerte ?");

const QString AlarmNotSent = QStringLiteral(
    "L'alerte n'a pas pu être envoyée : la connexion avec le serveur est interrompue.");

} // namespace

// A disabled button gets an empty hint. Call this again after each change of the enabled state, or
// the hint will belong to the former one.
void SetButtonHint(QToolButton *Button, const QString &Text)
{
    Button->setToolTip(Button->isEnabled() ? PlainToolTip(Text) : QString());
}

// Runs Request and returns whether it succeeded. On failure the user gets one message: NotSent,
// unless the link is up with an answer still due, in which case the guard gives its own warning.
// With the link down GuardWarns is false, so NotSent is shown.
bool SendOrTell(const std::function<bool()> &Request, QWidget *Owner, const QString &Caption,
                const QString &NotSent)
{
    // Read before the request: while the guard's warning is up, the answer may come.
    const bool GuardWarns = ChatLink->Connected && ChatLink->AnswerDue();
    if (Request())
        return true;
    if (!GuardWarns)
        MessageBox(Owner, NotSent, Caption, MB_ICONWARNING);
    return false;
}

void TChat::BindRoomActionEvents()
{
    // The U and A buttons of a pair share a handler, since the action depends only on the selected
    // nick.
    for (QToolButton *Button : {DialoguerU, DialoguerA})
        connect(Button, &QToolButton::clicked, this, &TChat::DialoguerClick);
    for (QToolButton *Button : {IgnorerU, IgnorerA})
        connect(Button, &QToolButton::clicked, this, &TChat::IgnorerClick);
    connect(LC_Salon, &QListWidget::itemDoubleClicked, this, &TChat::DialoguerClick);
    connect(Profil, &QToolButton::clicked, this, &TChat::ProfilClick);
    connect(M_Profil, &QAction::triggered, this, &TChat::ProfilClick);
    connect(InfosCompte, &QToolButton::clicked, this, &TChat::InfosCompteClick);
    connect(Alarme, &QToolButton::clicked, this, &TChat::AlarmeClick);
    connect(RefuserPV, &QToolButton::clicked, this, &TChat::RefuserPVClick);
}

// Recomputes every button from the list and from the user's rights and keeps nothing between
// calls. It must therefore run after the list has changed, as MemberJoined, MemberChanged and
// MemberLeft do, and not before.
void TChat::RefreshRoomButtons()
{
    UpdateHint(LC_Salon);
    const Selection S = ReadSelection(LC_Salon);
    const QString &X = S.Nick;
    const bool Admin = ChatLink->IsAdmin();
    const bool Moderator = ChatLink->IsModerator();

    // Of each pair only the button that matches the user's rights is updated; the other keeps its
    // previous state.
    QToolButton *Dialoguer = Admin ? DialoguerA : DialoguerU;
    QToolButton *Ignorer = Admin ? IgnorerA : IgnorerU;
    QToolButton *Moder = Admin ? ModerA : ModerU;
    QToolButton *FctSalon = Admin ? FctSalonA : FctSalonU;

    // Needs someone else to be selected, and not one whose status is "I", the status for which the
    // next button offers to lift the ignoring.
    SetButton(Dialoguer, S.Selected && S.Other && S.Status != QLatin1String("I"),
              QStringLiteral("Dialoguer en privé avec ") + X);
    // Status "I" changes only the hint: the click calls the same Ignore() either way.
    SetButton(Ignorer, S.Selected && S.Other,
              (S.Status == QLatin1String("I") ? QStringLiteral("Réautoriser ")
                                              : QStringLiteral("Ignorer ")) +
                  X);
    // There is no test on Other here, so users can open their own profile.
    SetButton(Profil, S.Selected, QStringLiteral("Afficher le profil de ") + X);
    SetButton(InfosCompte, Admin && S.Selected, QStringLiteral("Donner des informations sur ") + X);
    SetButton(Alarme, true, QStringLiteral("Envoyer une alerte aux administrateurs"));
    // The lower-case "i" is another status than the "I" above; these comparisons respect letter
    // case.
    SetButton(SuperIgnorer, Admin && S.Selected,
              S.Status == QLatin1String("i") ? QStringLiteral("Annuler le SI de ") + X
                                             : QStringLiteral("Super-ignorer ") + X);
    // Category "M" turns the offer from naming a moderator into withdrawing the rights, and
    // category "A" disables the button whatever the user's rights.
    SetButton(Moder, Moderator && S.Selected && S.Category != QLatin1String("A"),
              S.Category == QLatin1String("M")
                  ? QStringLiteral("Retirer les droits de ") + X
                  : QStringLiteral("Nommer ") + X + QStringLiteral(" modérateur"));
    // Acts on the room and not on a member, so it needs no selection.
    SetButton(FctSalon, Moderator, QStringLiteral("Agir sur le salon"));
    SetButton(ExpulserSalon, Moderator && S.Selected,
              QStringLiteral("Expulser ") + X + QStringLiteral(" du salon"));
    SetButton(Expulser, Admin && S.Selected, QStringLiteral("Expulser ") + X);
    // The arrow buttons have no hint, enabled or not.
    ExpulserPlus->setEnabled(Admin && S.Selected);
    SetButton(BannirSalon, Moderator && S.Selected && S.Other,
              QStringLiteral("Bannir ") + X + QStringLiteral(" du salon"));
    SetButton(Bannir, Admin && S.Selected && S.Other,
              QStringLiteral("Bannir ") + X + QStringLiteral(" 20 minutes"));
    // Follows the same condition as Bannir, so that the button and its arrow are enabled together.
    BannirPlus->setEnabled(Admin && S.Selected && S.Other);
}

// The nick is read again at the click, because the selection may have changed since; without one,
// nothing is done.
void TChat::DialoguerClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        OpenPvTab(Nick);
}

void TChat::IgnorerClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->Ignore(Nick);
}

void TChat::ProfilClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->QueryASVProfile(Nick);
}

void TChat::InfosCompteClick()
{
    MenuInfosCompte->exec(QCursor::pos());
}

void TChat::AlarmeClick()
{
    // The second button is the default, so pressing Enter by reflex does not send an alert, and
    // any answer but yes gives up.
    if (MessageBox(this, AlarmQuestion, QStringLiteral("Alarme"),
                   MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    const QString Caption = QStringLiteral("Alarme");
    // Success is announced here only; a failure has already been reported when SendOrTell returns
    // false.
    if (SendOrTell([] { return ChatLink->SendAlarm(); }, this, Caption, AlarmNotSent))
        MessageBox(this, QStringLiteral("Alerte envoyée."), Caption, MB_ICONINFORMATION);
}

void TChat::RefuserPVClick()
{
    // Checked means refusing: the typed command "/pv 0" checks this same button and "/pv 1"
    // unchecks it.
    ChatLink->SetRefusePV(RefuserPV->isChecked());
}
