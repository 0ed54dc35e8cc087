#include "PNXSocket.h"

#include "ClientSocket.h"
#include "Dialogs.h"
#include "Modal.h"
#include "PlainText.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_Inscription.h"
#include "U_ModifierCompte.h"
#include "U_NouvelleVersion.h"

#include "Texte.h"

#include <QTimer>

namespace {

const QString OwnVersion = QStringLiteral("2.7");
// How long the server has to answer during the login stage or an attempt, and to close after QUIT.
constexpr int DeadlineMs = 30000;
const QString NoSaveReason = QStringLiteral("Le serveur a refusé la modification.");
const QString NoSignUpReason = QStringLiteral("Le serveur a refusé l'inscription.");

// A refusal in the server's words, as a message box shows a received field.
QString RefusalText(const QString &Reason)
{
    return Reason.isEmpty() ? NoSaveReason : MessageField(Reason);
}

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

TPNXSocket::TPNXSocket(TClientSocket *socket, QObject *parent)
    : TPNXSocketAbstract(socket, parent), Deadline(new QTimer(this))
{
    IdleTicks = 0;
    Deadline->setSingleShot(true);
    Deadline->setInterval(DeadlineMs);
    connect(Deadline, &QTimer::timeout, this, &TPNXSocket::DeadlineExpired);
    // After the lines of a read are dispatched: an answer that came ends its wait.
    connect(ClientSocket, &TClientSocket::OnRead, this, &TPNXSocket::AnswerReceived);
}

bool TPNXSocket::IsAdmin() const
{
    return AccountCategory == QLatin1Char('A');
}

bool TPNXSocket::IsModerator() const
{
    return RoomModerator || IsAdmin();
}

// ---- Requests that remember what they send

// Kept as they go out, so that the own nick and the re-login match what the server knows.
void TPNXSocket::RememberAccount(const QString &Nick, const QString &Password)
{
    this->Nick = OneLineField(Nick);
    this->Password = OneLineField(Password);
}

bool TPNXSocket::Register(const QString &Nick, const QString &Password)
{
    RememberAccount(Nick, Password);
    return TPNXSocketAbstract::Register(Nick, Password);
}

bool TPNXSocket::Login(const QString &Nick, const QString &Password)
{
    RememberAccount(Nick, Password);
    return TPNXSocketAbstract::Login(Nick, Password);
}

// Only a value that went out is kept: the next answer is about that one, not about one the guard
// refused meanwhile.
bool TPNXSocket::SetNick(const QString &NewNick)
{
    const bool Sent = TPNXSocketAbstract::SetNick(NewNick);
    if (Sent)
        this->NewNick = OneLineField(NewNick);
    return Sent;
}

bool TPNXSocket::SetPassword(const QString &NewPassword)
{
    const bool Sent = TPNXSocketAbstract::SetPassword(NewPassword);
    if (Sent)
        this->NewPassword = OneLineField(NewPassword);
    return Sent;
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
    if (Reconnecting) {
        Login(Nick, Password); // the version and the user count were told the first time
        return;
    }
    if (!Connexion)
        return;
    if (Version != QLatin1String("?") && Version != OwnVersion) {
        auto *Notice = new TNouvelleVersion(Connexion);
        NouvelleVersion = Notice;
        SetPlainLabel(Notice->LabelVersion, QStringLiteral("La version ") + Version +
                                                QStringLiteral(" de Parlenox est disponible !"));
        const int Result = ShowModal(Notice);
        delete Notice;
        if (Result != mrOk)
            return; // the user is downloading the new version: nothing more is asked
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
        Connexion->SetStatus(true, Reason.isEmpty() ? NoSignUpReason : Reason);
    FreeInscription();
}

void TPNXSocket::LoginAccepted()
{
    if (Reconnecting) {
        RestoreAfterReconnect();
        return;
    }
    if (Connexion)
        QueryAccount();
}

void TPNXSocket::LoginRefused(const QString &Reason)
{
    if (Reconnecting) {
        EndReconnectAttempt(Reason);
        return;
    }
    if (!Connexion)
        return;
    Connexion->SetStatus(true, Reason.isEmpty() ? NoReason : Reason);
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
    MessageDlg(RefusalText(Reason), mtError, mbOK);
    // The account-change window may have gone while the message was shown.
    if (ModifierCompte)
        ModifierCompte->OKClick();
}

void TPNXSocket::PasswordChanged()
{
    // The automatic re-login must send the password the server now expects, whichever window
    // asked for it.
    Password = NewPassword;
    if (ModifierCompte)
        ModifierCompte->OKClick();
}

void TPNXSocket::PasswordRefused(const QString &Reason)
{
    NickRefused(Reason);
}

// The protocol layer has no event for these two refusals; the personal space that waits for the
// answer shows the reason and gives "Entrer !" back.
void TPNXSocket::InternalError(const TCommBloc &Bloc)
{
    const bool SaveRefused = Bloc.Fields[0] == u"NAK" && LastCommand == u"SET" &&
                             (LastArg == u"ASV" || LastArg == u"PROFILE");
    if (SaveRefused && EspacePerso && EspacePerso->SaveRefused(RefusalText(Bloc.Fields[1])))
        return;
    TPNXSocketAbstract::InternalError(Bloc);
}
