// The link's life after the first login: failures, losses, the automatic reconnection with its
// countdown, the re-login that puts the user back where they were, and the one-second tick.
#include "Application.h"
#include "Dialogs.h"
#include "PNXSocket.h"
#include "PlainText.h"
#include "Texte.h"
#include "U_Chat.h"
#include "U_Connexion.h"

#include <QTimer>

namespace {

// Ticks between a failure and the next attempt.
constexpr qint32 ReconnectDelay = 30;
constexpr qint32 KeepAlivePeriod = 30;
constexpr qint32 AutoAwayTicks = 600;

const QString Unreachable = QStringLiteral("Serveur Bavardia injoignable");
const QString StillConnected = QStringLiteral("encore connecté");
const QString LostConnection = QStringLiteral("La connexion avec le serveur a été interrompue.");

bool MainWindowShown()
{
    return Chat && Chat->isVisible();
}

} // namespace

// A refusal without a word of reason is a refusal all the same, not the announcement.
const QString TPNXSocket::NoReason = QStringLiteral("Le serveur a refusé la connexion.");

// ---- Opening

void TPNXSocket::Connect()
{
    Reconnecting = false;
    SilentDisconnect = false;
    Leaving = false;
    Deadline->start();
    TPNXSocketAbstract::Connect();
}

// Not through the overridable Connect, which would end the reconnection.
void TPNXSocket::Reconnect()
{
    Reconnecting = true;
    SilentDisconnect = false;
    Leaving = false;
    Deadline->start();
    TPNXSocketAbstract::Connect();
}

// ---- Deadlines

// The wait is for the answer to this request: what the server sends meanwhile (a PING, notices,
// room lines) does not give it more time. Each answer of these stages is one line.
void TPNXSocket::AnswerAwaited()
{
    if (!Leaving && (Reconnecting || !MainWindowShown()))
        Deadline->start();
}

// An attempt still opening keeps the deadline its Connect started; leaving has its own.
void TPNXSocket::AnswerReceived()
{
    if (Connected && !Leaving && !AnswerDue())
        Deadline->stop();
}

void TPNXSocket::DeadlineExpired()
{
    if (Leaving) {
        Disconnect(); // the loss that follows finds the user's own disconnection
        return;
    }
    // Once the user is in, only an attempt is watched; and nothing is due while a window of the
    // user's (the new-version notice) is open.
    if ((MainWindowShown() && !Reconnecting) || (Connected && !AnswerDue()))
        return;
    // The server let the time run out: to the user, it could not be reached.
    SilentDisconnect = true;
    Disconnect();
    ConnectionError(Unreachable);
}

bool TPNXSocket::Leave()
{
    Leaving = true;
    Deadline->start();
    return Quit();
}

// ---- Failures and losses

void TPNXSocket::ConnectionError(const QString &Msg)
{
    const QString &Reason = Msg.isEmpty() ? NoReason : Msg;
    // The close that may follow is already told.
    SilentDisconnect = true;
    Deadline->stop();
    if (Reconnecting) {
        ScheduleReconnect(Reason);
    } else if (Connexion) {
        // Unreachable or refused, the connection is over: the user may change the relay and try
        // again.
        SetPlainLabel(Connexion->Infos, Reason);
        Connexion->Proxy->show();
        Connexion->RetenterConnexion->show();
    }
    // A refused greeting leaves nothing to wait for on this connection; the client hangs up
    // rather than wait for the server to.
    if (Connected)
        Disconnect();
}

void TPNXSocket::Disconnected()
{
    Deadline->stop();
    Leaving = false;
    Rejoining = false;
    if (Reconnecting) {
        // A handshake cut short before any answer said why: one more failed attempt, so that the
        // periodic attempts promised go on.
        if (!SilentDisconnect)
            ScheduleReconnect(Unreachable);
        return;
    }
    if (!MainWindowShown()) {
        // The login window tells its own failures; past it (the personal space) every loss ends
        // the program with the notice, as any loss before the main window does.
        if (SilentDisconnect && Connexion)
            return;
        MessageDlg(LostConnection, mtWarning, mbOK);
        TerminateProgram();
        return;
    }
    Chat->ShowTabKeepingLine(Chat->OngletOptions);
    if (!SilentDisconnect)
        Chat->InfoMessage(LostConnection);
    Chat->EnableLinkControls(false);
    Chat->UpdateCaption(QString());
    // A hidden Deconnexion means the user left by hand: no automatic attempt.
    if (!Chat->Deconnexion->isHidden())
        ScheduleReconnect(QString());
    else
        Chat->Reconnexion->setEnabled(true);
}

void TPNXSocket::ClosedByServer()
{
    // During an attempt's handshake nothing has told a failure yet: the close is one.
    const bool Unannounced = Reconnecting && !SilentDisconnect;
    SilentDisconnect = true;
    Disconnect();
    if (Unannounced)
        ScheduleReconnect(Unreachable);
    // At the login stage the silent loss would leave the window waiting on nothing: say so, and
    // offer to try again.
    if (!Reconnecting && Connexion && !MainWindowShown()) {
        Connexion->SetStatus(false, LostConnection);
        Connexion->RetenterConnexion->show();
    }
}

// ---- The automatic reconnection

void TPNXSocket::ScheduleReconnect(const QString &Text)
{
    QString Explanation;
    if (Text.isEmpty()) {
        ReconnectAttempts = 0;
        AddInfoLine(Chat->Infos, QStringLiteral("Reconnexion automatique en cours..."), clBlue,
                    false);
    } else if (Text == Unreachable) {
        Explanation = QStringLiteral("Reconnexion immédiate impossible.");
    } else if (Text.contains(StillConnected)) {
        Explanation = QStringLiteral("Le serveur n'a pas encore détecté votre déconnexion.");
    } else {
        // Nothing suggests that trying again would help: the attempts end here, and the user
        // gets the button to start again when they see fit.
        AddInfoLine(Chat->Infos, Text, clRed, true);
        AddInfoLine(Chat->Infos,
                    QStringLiteral("Parlenox ne tentera plus de se reconnecter automatiquement."),
                    clBlue, false);
        Chat->Deconnexion->hide();
        Chat->Reconnexion->setEnabled(true);
        Chat->Reconnexion->show();
        return;
    }
    if (ReconnectAttempts == 1) {
        AddInfoLine(Chat->Infos, Explanation, clRed, false);
        AddInfoLine(Chat->Infos,
                    QStringLiteral("Parlenox tentera périodiquement de se reconnecter."), clBlue,
                    false);
    }
    ++ReconnectAttempts;
    IdleTicks = -ReconnectDelay;
}

// The re-login's answer: the user gets back the room, visibility, away message and refusal of
// new private dialogues they had. None of these lines waits for an answer.
void TPNXSocket::RestoreAfterReconnect()
{
    AddInfoLine(Chat->Infos, QStringLiteral("Reconnexion effectuée."), clGreen, false);
    Reconnecting = false;
    Deadline->stop();
    Chat->EnableLinkControls(true);
    Chat->UpdateCaption(AwayText);
    SetVisible(0);
    Rejoining = Enter(CurrentRoom);
    SetVisible(Chat->Visibilite->currentIndex() - 1);
    // The answering machine may be open: the server gets the state it was last told, not the
    // window's choice still to come.
    if (Away)
        SetAway(AwayText, KeepWhileTalking);
    if (Chat->RefuserPV->isChecked())
        SetRefusePV(true);
}

// The refusal ends this attempt like any failure; the client closes the connection itself.
void TPNXSocket::EndReconnectAttempt(const QString &Reason)
{
    ConnectionError(Reason);
    SilentDisconnect = true;
    Disconnect();
}

// ---- The one-second tick

void TPNXSocket::Tick()
{
    ++IdleTicks;
    if (!Connected && IdleTicks == 0)
        Reconnect();
    // The remainder keeps the dividend's sign: negative multiples count too. After QUIT the
    // server has nothing more to hear.
    if (IdleTicks % KeepAlivePeriod == 0 && !Leaving)
        SendKeepAlive();
    if (IdleTicks == AutoAwayTicks)
        AutoAwayDue = true;
    else if (IdleTicks < AutoAwayTicks)
        AutoAwayDue = false;
    TryAutoAway();
}

// Once per idle stretch, and only when the line can go out at once: nobody is there to read a
// warning, and an away state the server was not told would only show on this side.
void TPNXSocket::TryAutoAway()
{
    if (!AutoAwayDue || !Chat)
        return;
    if (Chat->BoutonRepondeur->isChecked() || !Chat->AutoAway->isChecked()) {
        AutoAwayDue = false;
        return;
    }
    if (!CanSendNow())
        return; // tried again on the next tick
    AutoAwayDue = false;
    SetAway(QStringLiteral("absent depuis ") + TimeText(), false);
}

bool TPNXSocket::CanSendNow() const
{
    return Connected && !Reconnecting && !Leaving && !AnswerDue();
}
