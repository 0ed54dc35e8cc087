// The staff's actions: room moderation, expelling and banning, super-ignoring, the account
// information asked of the service's robot, and the administrators' Options-tab controls.
#include "ListeConnectes.h"
#include "Modal.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_EcrireOptions.h"

#include <QCursor>
#include <QMenu>

namespace {

// The service's robot answers these private lines.
const QString Robot = QStringLiteral("Serveur Bavardia");
// Sent with each line to the robot in place of the style the user has chosen.
const QString RobotStyle = QStringLiteral("P0");

// Length used by both the Bannir button and the M_Ban_20m item, since they share BannirClick.
constexpr int DefaultBanMinutes = 20;

} // namespace

// To be called once, as a second call would send every staff command twice per click.
void TChat::BindModerationEvents()
{
    connect(SuperIgnorer, &QToolButton::clicked, this, &TChat::SuperIgnorerClick);
    for (QToolButton *Button : {ModerU, ModerA})
        connect(Button, &QToolButton::clicked, this, &TChat::ModerClick);
    for (QToolButton *Button : {FctSalonU, FctSalonA})
        connect(Button, &QToolButton::clicked, this, &TChat::FctSalonClick);
    connect(ExpulserSalon, &QToolButton::clicked, this, &TChat::ExpulserSalonClick);
    connect(BannirSalon, &QToolButton::clicked, this, &TChat::BannirSalonClick);
    connect(Expulser, &QToolButton::clicked, this, &TChat::ExpulserClick);
    connect(Bannir, &QToolButton::clicked, this, &TChat::BannirClick);
    connect(ExpulserPlus, &QToolButton::clicked, this, &TChat::ExpulserPlusClick);
    connect(BannirPlus, &QToolButton::clicked, this, &TChat::BannirPlusClick);

    // Pairs each menu item with its handler. The pointers are copied here, so the actions must
    // exist before this runs. M_Expulser and M_Ban_20m reuse the handlers of the Expulser and
    // Bannir buttons; a change to those handlers changes both.
    const QList<std::pair<QAction *, void (TChat::*)()>> Items = {
        {M_ModeLock, &TChat::M_ModeLockClick},
        {M_ModeUnlock, &TChat::M_ModeUnlockClick},
        {M_ModeMute, &TChat::M_ModeMuteClick},
        {M_ModeUnmute, &TChat::M_ModeUnmuteClick},
        {M_ExpulserSalon, &TChat::M_ExpulserSalonClick},
        {M_Expulser, &TChat::ExpulserClick},
        {M_ExpulserSilencieusement, &TChat::M_ExpulserSilencieusementClick},
        {M_ExpulserClones, &TChat::M_ExpulserClonesClick},
        {M_ExpulserClonesSeulement, &TChat::M_ExpulserClonesSeulementClick},
        {M_Ban_5m, &TChat::M_Ban_5mClick},
        {M_Ban_20m, &TChat::BannirClick},
        {M_Ban_1h, &TChat::M_Ban_1hClick},
        {M_Ban_4h, &TChat::M_Ban_4hClick},
        {M_Ban_12h, &TChat::M_Ban_12hClick},
        {M_FermerToutCourt, &TChat::M_FermerToutCourtClick},
        {M_Ban_4h_Fermer, &TChat::M_Ban_4h_FermerClick},
        {M_Ban_12h_Fermer, &TChat::M_Ban_12h_FermerClick},
        {M_Ban_48h_Fermer, &TChat::M_Ban_48h_FermerClick},
        {M_Ban_7j_Fermer, &TChat::M_Ban_7j_FermerClick},
        {M_InfosCompte, &TChat::M_InfosCompteClick},
        {M_Clones, &TChat::M_ClonesClick},
        {M_Infos_Clones, &TChat::M_Infos_ClonesClick},
    };
    // The triggered signal carries a checked flag that these handlers do not take; Qt drops it.
    for (const auto &[Item, Handler] : Items)
        connect(Item, &QAction::triggered, this, Handler);

    connect(EcrireMessage, &QToolButton::clicked, this, &TChat::EcrireMessageClick);
    // Only the user's choice sends: the program sets the index without a line of its own here.
    connect(Visibilite, &QComboBox::activated, this, &TChat::VisibiliteChange);
    connect(Console, &QToolButton::clicked, this, &TChat::ConsoleClick);
}

// ---- Member actions: each reads the selection when it runs.

void TChat::SuperIgnorerClick()
{
    // An empty nick stops the action before anything is sent; the member actions below follow the
    // same rule.
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->SuperIgnore(Nick);
}

void TChat::ModerClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (Nick.isEmpty())
        return;
    // The button is a toggle: a member whose category is exactly "M" loses the moderator's mode,
    // and any other gets it. A category "H", for example, leads to ModeOp with true.
    const bool IsRoomModerator = GetSelectedCategory(LC_Salon) == QLatin1String("M");
    ChatLink->ModeOp(Nick, !IsRoomModerator);
}

// Goes through KickFromRoom, whereas the menu's M_ExpulserSalon sends an ordinary Kick with the
// option "-".
void TChat::ExpulserSalonClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->KickFromRoom(Nick, QString());
}

void TChat::BannirSalonClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->ModeBan(Nick, true);
}

// The plain form of Kick, with an empty option; the menu's variants pass theirs through
// KickWithOption.
void TChat::ExpulserClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->Kick(Nick, QString());
}

// A ban of 20 minutes that leaves the account open.
void TChat::BannirClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->Ban(Nick, DefaultBanMinutes, false);
}

// Common path of the menu's expelling variants, which differ only in the option string handed on
// unchanged to Kick.
void TChat::KickWithOption(const QString &Option)
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->Kick(Nick, Option);
}

// Common path of the menu's bans other than the 20-minute one. Minutes is the length of the ban,
// and CloseAccount says whether the account is closed as well.
void TChat::BanSelected(int Minutes, bool CloseAccount)
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->Ban(Nick, Minutes, CloseAccount);
}

// ---- The menus, opened at the mouse cursor rather than under their button.

void TChat::FctSalonClick()
{
    // The call returns only when the menu closes. The chosen item's handler runs before that and
    // reads the selection at that moment, not at the opening of the menu.
    MenuFctSalon->exec(QCursor::pos());
}

void TChat::ExpulserPlusClick()
{
    MenuExpulser->exec(QCursor::pos());
}

void TChat::BannirPlusClick()
{
    MenuBannir->exec(QCursor::pos());
}

// The lock and mute items take no member, so they work without a selection in LC_Salon.
void TChat::M_ModeLockClick()
{
    ChatLink->ModeLock(true);
}

void TChat::M_ModeUnlockClick()
{
    ChatLink->ModeLock(false);
}

void TChat::M_ModeMuteClick()
{
    ChatLink->ModeMute(true);
}

void TChat::M_ModeUnmuteClick()
{
    ChatLink->ModeMute(false);
}

void TChat::M_ExpulserSalonClick()
{
    KickWithOption(QStringLiteral("-"));
}

void TChat::M_ExpulserSilencieusementClick()
{
    KickWithOption(QStringLiteral("?"));
}

void TChat::M_ExpulserClonesClick()
{
    KickWithOption(QStringLiteral("*"));
}

void TChat::M_ExpulserClonesSeulementClick()
{
    KickWithOption(QStringLiteral("+"));
}

void TChat::M_Ban_5mClick()
{
    BanSelected(5, false);
}

void TChat::M_Ban_1hClick()
{
    BanSelected(60, false);
}

void TChat::M_Ban_4hClick()
{
    // 4 hours of 60 minutes; the 12-hour item passes 720 in the same way.
    BanSelected(240, false);
}

void TChat::M_Ban_12hClick()
{
    BanSelected(720, false);
}

// Closing an account: the minutes are those of the IP ban that goes with it.
void TChat::M_FermerToutCourtClick()
{
    // No minutes at all: only the closing is asked for, without a length of ban.
    BanSelected(0, true);
}

void TChat::M_Ban_4h_FermerClick()
{
    // Same length as M_Ban_4h, but with the account closed too.
    BanSelected(240, true);
}

void TChat::M_Ban_12h_FermerClick()
{
    BanSelected(720, true);
}

void TChat::M_Ban_48h_FermerClick()
{
    // 48 × 60 minutes.
    BanSelected(2880, true);
}

void TChat::M_Ban_7j_FermerClick()
{
    // 7 days: 7 × 24 × 60 = 10080 minutes.
    BanSelected(10080, true);
}

// ---- Account information: private lines to the robot, through the override that ends an away
// state and restarts the idle count. Its answers come as ordinary server lines.

void TChat::M_InfosCompteClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    // The space after the word separates it from the nick: for a member "abc" the line is "get
    // abc".
    if (!Nick.isEmpty())
        ChatLink->WritePV(Robot, RobotStyle, QStringLiteral("get ") + Nick);
}

void TChat::M_ClonesClick()
{
    const QString Nick = GetSelectedNick(LC_Salon);
    if (!Nick.isEmpty())
        ChatLink->WritePV(Robot, RobotStyle, QStringLiteral("clone ") + Nick);
}

// Sends two separate lines, "get" first and then "clone". Each handler reads the selection for
// itself, and with none selected neither line is sent.
void TChat::M_Infos_ClonesClick()
{
    M_InfosCompteClick();
    M_ClonesClick();
}

// ---- The administrators' controls of the Options tab.

void TChat::EcrireMessageClick()
{
    EcrireOptions = new TEcrireOptions(this);
    ShowModal(EcrireOptions);
    // ShowModal returns once the window is done with, so it can be destroyed here; a new one is
    // built at each click.
    delete EcrireOptions.data();
}

void TChat::VisibiliteChange()
{
    // The entries are numbered from 0 but the values sent start at -1: the first entry sends -1,
    // the second 0 and the third 1. Reordering the box's entries would change what is sent.
    ChatLink->SetVisible(Visibilite->currentIndex() - 1);
}

void TChat::ConsoleClick()
{
    ChatLink->OpenConsole();
}
