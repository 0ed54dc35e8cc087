#include "PNXSocket.h"

#include "Application.h"
#include "Dialogs.h"
#include "Modal.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_Inscription.h"
#include "U_ModifierCompte.h"
#include "U_NouvelleVersion.h"

#include "Texte.h"

namespace {

const QString OwnVersion = QStringLiteral("2.7");
const QString Unreachable = QStringLiteral("Serveur Bavardia injoignable");
const QString LostConnection = QStringLiteral("La connexion avec le serveur a été interrompue.");

// "Bienvenue ! Il y a 3 utilisateurs connectés." with the count as the server wrote it.
QString WelcomeText(const QString &Number)
{
    bool IsNumber = false;
    const int N = Number.toInt(&IsNumber, 10);
    if (!IsNumber)
        return QStringLiteral("Bienvenue !"); // no count to tell
    const QString s = PluralS(N);
    return QStringLiteral("Bienvenue ! Il y a ") + Number + QStringLiteral(" utilisateur") + s +
           QStringLiteral(" connecté") + s + QLatin1Char('.');
}

// The sign-up window has had its answer: it goes, whichever way the answer went.
void FreeInscription()
{
    if (TInscription *Window = Inscription) {
        Inscription = nullptr;
        Window->deleteLater();
    }
}

} // namespace

TPNXSocket *const ChatLink = new TPNXSocket;

TPNXSocket::TPNXSocket(TClientSocket *socket, QObject *parent) : TPNXSocketAbstract(socket, parent)
{
    IdleTicks = 0;
}

bool TPNXSocket::IsAdmin() const
{
    return AccountCategory == QLatin1Char('A');
}

bool TPNXSocket::IsModerator() const
{
    return RoomModerator || IsAdmin();
}

// ---- Connection, loss and ticks

void TPNXSocket::Connect()
{
    Reconnecting = false;
    SilentDisconnect = false;
    TPNXSocketAbstract::Connect();
}

void TPNXSocket::Reconnect()
{
    Reconnecting = true;
    SilentDisconnect = false;
    TPNXSocketAbstract::Connect();
}

void TPNXSocket::ScheduleReconnect(const QString &Text)
{
    // The automatic reconnection, with its notices and countdown, comes with the reconnection work.
    Q_UNUSED(Text);
}

void TPNXSocket::Tick()
{
    ++IdleTicks;
    // Reconnection countdown and automatic away come with their own work.
    if (IdleTicks % 30 == 0)
        SendKeepAlive();
}

void TPNXSocket::ConnectionError(const QString &Msg)
{
    SilentDisconnect = true;
    if (Reconnecting) {
        ScheduleReconnect(Msg);
        return;
    }
    if (!Connexion)
        return;
    Connexion->Infos->setText(Msg);
    const bool Recoverable = Msg == Unreachable;
    Connexion->Proxy->setVisible(Recoverable);
    Connexion->RetenterConnexion->setVisible(Recoverable);
}

void TPNXSocket::Disconnected()
{
    if (Reconnecting)
        return;
    if (!Chat || !Chat->isVisible()) {
        if (SilentDisconnect)
            return;
        MessageDlg(LostConnection, mtWarning, mbOK);
        TerminateProgram();
        return;
    }
    // The notice in the main window and the automatic reconnection come with the reconnection work.
}

void TPNXSocket::ClosedByServer()
{
    SilentDisconnect = true;
    Disconnect();
    // At the login stage the silent loss would leave the window waiting on nothing: say so, and
    // offer to try again.
    if (!Reconnecting && Connexion && !(Chat && Chat->isVisible())) {
        Connexion->SetStatus(false, LostConnection);
        Connexion->RetenterConnexion->show();
    }
}

// ---- Requests that remember what they send

void TPNXSocket::Register(const QString &Nick, const QString &Password)
{
    this->Nick = Nick;
    this->Password = Password;
    TPNXSocketAbstract::Register(Nick, Password);
}

void TPNXSocket::Login(const QString &Nick, const QString &Password)
{
    this->Nick = Nick;
    this->Password = Password;
    TPNXSocketAbstract::Login(Nick, Password);
}

void TPNXSocket::SetNick(const QString &NewNick)
{
    this->NewNick = NewNick;
    TPNXSocketAbstract::SetNick(NewNick);
}

void TPNXSocket::Enter(const QString &Room)
{
    TPNXSocketAbstract::Enter(Room);
    IdleTicks = 0;
}

void TPNXSocket::Write(const QString &StyleCode, const QString &Text)
{
    // Ending the away state when talking comes with the away work.
    if (Connected)
        IdleTicks = 0;
    TPNXSocketAbstract::Write(StyleCode, Text);
}

void TPNXSocket::WritePV(const QString &Partner, const QString &StyleCode, const QString &Text)
{
    // Ending the away state when talking comes with the away work.
    if (Connected)
        IdleTicks = 0;
    TPNXSocketAbstract::WritePV(Partner, StyleCode, Text);
}

void TPNXSocket::SetAway(const QString &Text, bool KeepWhileTalking)
{
    // The away button, caption and visibility switch come with the away work.
    TPNXSocketAbstract::SetAway(Text, KeepWhileTalking);
    AwayText = Text;
    this->KeepWhileTalking = KeepWhileTalking;
}

void TPNXSocket::ClearAway()
{
    // The away button, caption and visibility switch come with the away work.
    TPNXSocketAbstract::ClearAway();
    AwayText.clear();
}

void TPNXSocket::RequestPending()
{
    MessageDlg(QStringLiteral("Pas si vite ! Attendez que le serveur réponde !"), mtWarning, mbOK);
}

// ---- The login stage. Every reaction works on the login, sign-up and personal-space windows;
// an answer that comes once they are gone (a raw command of the same keyword) is ignored.

void TPNXSocket::ProtocolAccepted()
{
    QueryVersion();
}

void TPNXSocket::VersionReceived(const QString &Version)
{
    if (Reconnecting)
        return; // the re-login comes with the reconnection work
    if (!Connexion)
        return;
    if (Version != QLatin1String("?") && Version != OwnVersion) {
        auto *Notice = new TNouvelleVersion(Connexion);
        NouvelleVersion = Notice;
        Notice->LabelVersion->setText(QStringLiteral("La version ") + Version +
                                      QStringLiteral(" de Parlenox est disponible !"));
        ShowModal(Notice);
        delete Notice;
    }
    QueryUserCount();
}

void TPNXSocket::UserCountReceived(const QString &Number)
{
    if (Connexion)
        Connexion->SetStatus(true, WelcomeText(Number));
}

void TPNXSocket::RegisterAccepted()
{
    if (!Connexion) {
        FreeInscription();
        return;
    }
    if (Inscription && Inscription->ConnexionImmediate->isChecked()) {
        Connexion->Pseudo->setText(Nick);
        Connexion->Passe->setText(Password);
        Connexion->Entrer->setEnabled(true);
        Connexion->EntrerClick();
    } else {
        Connexion->SetStatus(true, QStringLiteral("Inscription effectuée !"));
    }
    FreeInscription();
}

void TPNXSocket::RegisterRefused(const QString &Reason)
{
    if (Connexion)
        Connexion->SetStatus(true, Reason);
    FreeInscription();
}

void TPNXSocket::LoginAccepted()
{
    if (Reconnecting)
        return; // restoring the room and the away state comes with the reconnection work
    if (Connexion)
        QueryAccount();
}

void TPNXSocket::LoginRefused(const QString &Reason)
{
    if (Reconnecting)
        return; // ending the attempt comes with the reconnection work
    if (!Connexion)
        return;
    Connexion->SetStatus(true, Reason);
    Connexion->Pseudo->clear();
    Connexion->Passe->clear();
    Connexion->Pseudo->setFocus();
}

// ---- Personal space and account change

void TPNXSocket::AccountReceived(QChar Category, bool HasProfile, bool CanChangeNick)
{
    if (!Connexion || !EspacePerso)
        return;
    AccountCategory = Category;
    EspacePerso->CanChangeNick = CanChangeNick;
    if (HasProfile) {
        Connexion->Infos->setText(QStringLiteral("Lecture ASV/Profil..."));
        QueryASV();
        return;
    }
    EspacePerso->DisableProfile();
    Connexion->done(mrOk);
}

void TPNXSocket::ASVReceived(const QString &Age, const QString &Sex, const QString &Town)
{
    if (!EspacePerso)
        return;
    EspacePerso->ShowASV(Age, Sex, Town);
    QueryProfile();
}

void TPNXSocket::ProfileReceived(const QString &Profile)
{
    if (!Connexion || !EspacePerso)
        return;
    EspacePerso->ShowProfile(Profile);
    Connexion->done(mrOk);
}

void TPNXSocket::ASVSaved()
{
    if (EspacePerso)
        EspacePerso->OKClick();
}

void TPNXSocket::ProfileSaved()
{
    if (EspacePerso)
        EspacePerso->OKClick();
}

void TPNXSocket::NickChanged()
{
    if (!ModifierCompte)
        return;
    Nick = NewNick;
    ModifierCompte->OKClick();
}

void TPNXSocket::NickRefused(const QString &Reason)
{
    if (!ModifierCompte)
        return;
    MessageDlg(Reason, mtError, mbOK);
    // The account-change window may have gone while the message was shown.
    if (ModifierCompte)
        ModifierCompte->OKClick();
}

void TPNXSocket::PasswordChanged()
{
    // The automatic re-login must send the password the server now expects.
    if (ModifierCompte) {
        Password = ModifierCompte->SentPassword;
        ModifierCompte->OKClick();
    }
}

void TPNXSocket::PasswordRefused(const QString &Reason)
{
    NickRefused(Reason);
}

// ---- Profiles and lists

void TPNXSocket::ASVProfileReceived(const QString &Nick, const QString &Age,
                                    const QString &Category, const QString &Town,
                                    const QString &Profile)
{
    // The profile window comes with the profile work; until then the answer is only taken.
    Q_UNUSED(Nick);
    Q_UNUSED(Age);
    Q_UNUSED(Category);
    Q_UNUSED(Town);
    Q_UNUSED(Profile);
}

void TPNXSocket::ASVProfileUnknown(const QString &Nick)
{
    // Telling that the account does not exist comes with the profile work.
    Q_UNUSED(Nick);
}

void TPNXSocket::ConnectedListItem(const QString &Nick, const QString &Age, const QString &Category,
                                   const QString &Town, const QString &Room)
{
    // The connected-users list is filled by the lists work.
    Q_UNUSED(Nick);
    Q_UNUSED(Age);
    Q_UNUSED(Category);
    Q_UNUSED(Town);
    Q_UNUSED(Room);
}

void TPNXSocket::ConnectedListEnd()
{
    // The connected-users summary comes with the lists work.
}

void TPNXSocket::RoomListItem(const QString &Room, const QString &Info)
{
    // The room list is filled by the lists work.
    Q_UNUSED(Room);
    Q_UNUSED(Info);
}

void TPNXSocket::RoomListEnd()
{
    // The end of the room list is handled by the lists work.
}
