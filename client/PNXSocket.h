#pragma once

#include "PNXSocketAbstract.h"

#include <QChar>
#include <QString>

class QTimer;

// The application's side of the conversation with the server: who we are, what rights the account
// has, the reconnection and idle counters, the away state and the current room, and what every
// server event means for the windows.
class TPNXSocket : public TPNXSocketAbstract
{
    Q_OBJECT

public:
    explicit TPNXSocket(TClientSocket *socket = nullptr, QObject *parent = nullptr);

    QString Nick;
    QString Password; // kept in memory only, for the automatic re-login
    QString NewNick;
    // The password of the SET PASS last sent, until the server confirms it.
    QString NewPassword;
    QChar AccountCategory;
    bool RoomModerator = false;
    bool Reconnecting = false;
    qint32 ReconnectAttempts = 0;
    bool SilentDisconnect = false;
    qint32 IdleTicks = 0;
    QString AwayText;
    bool KeepWhileTalking = false;
    // The room of the last JOINED, or of an ENTER sent since: the room a reconnection enters.
    QString CurrentRoom;
    // The away state as the server was told it (or as the restore after a reconnection will
    // tell it); the button also stays down while the answering machine is open.
    bool Away = false;
    // The automatic away is due but could not be sent yet.
    bool AutoAwayDue = false;
    // QUIT sent by the user's own disconnection; the server is to close the link.
    bool Leaving = false;
    // The restore's ENTER waits for its JOINED.
    bool Rejoining = false;
    // Runs out when the server leaves an attempt, a login-stage answer or a QUIT unanswered.
    QTimer *Deadline;

    // Shown for a refused connection or login that came without a reason.
    static const QString NoReason;

    bool IsAdmin() const;
    bool IsModerator() const;

    void Reconnect();
    void ScheduleReconnect(const QString &Text);
    void Tick();
    // The user's own disconnection: QUIT, and the server has until the deadline to close.
    bool Leave();
    void DeadlineExpired();

    // Transport.
    void Connect() override;
    void ConnectionError(const QString &Msg) override;
    void Disconnected() override;

    // Requests.
    bool Register(const QString &Nick, const QString &Password) override;
    bool Login(const QString &Nick, const QString &Password) override;
    bool SetNick(const QString &NewNick) override;
    bool Enter(const QString &Room) override;
    bool Write(const QString &StyleCode, const QString &Text) override;
    bool WritePV(const QString &Partner, const QString &StyleCode, const QString &Text) override;
    bool SetAway(const QString &Text, bool KeepWhileTalking) override;
    bool ClearAway() override;
    bool SetPassword(const QString &NewPassword);

    // Login stage.
    void ProtocolAccepted() override;
    void VersionReceived(const QString &Version) override;
    void UserCountReceived(const QString &Number) override;
    void RegisterAccepted() override;
    void RegisterRefused(const QString &Reason) override;
    void LoginAccepted() override;
    void LoginRefused(const QString &Reason) override;

    // Personal space and account change.
    void AccountReceived(QChar Category, bool HasProfile, bool CanChangeNick) override;
    void ASVReceived(const QString &Age, const QString &Sex, const QString &Town) override;
    void ProfileReceived(const QString &Profile) override;
    void ASVSaved() override;
    void ProfileSaved() override;
    void NickChanged() override;
    void NickRefused(const QString &Reason) override;
    void PasswordChanged() override;
    void PasswordRefused(const QString &Reason) override;

    // Room and private dialogues (PNXSocket_Talk.cpp).
    void RoomJoined(const QString &Room) override;
    void UserEntered(const QString &Nick, const QString &Status, const QString &Age,
                     const QString &Category, const QString &Town) override;
    void UserStatusChanged(const QString &Nick, const QString &Status) override;
    void UserLeft(const QString &Nick) override;
    void RoomMessage(const QString &Nick, const QString &Category, const QString &StyleCode,
                     const QString &Text) override;
    void PrivateMessage(const QString &Partner, const QString &Sender, const QString &Category,
                        const QString &StyleCode, const QString &Text) override;
    void ServerMessage(const QString &Text) override;
    void PrivateServerMessage(const QString &Partner, const QString &Text) override;

    // Profiles and lists.
    void ASVProfileReceived(const QString &Nick, const QString &Age, const QString &Category,
                            const QString &Town, const QString &Profile) override;
    void ASVProfileUnknown(const QString &Nick) override;
    void ConnectedListItem(const QString &Nick, const QString &Age, const QString &Category,
                           const QString &Town, const QString &Room) override;
    void ConnectedListEnd() override;
    void RoomListItem(const QString &Room, const QString &Info) override;
    void RoomListEnd() override;

    void ClosedByServer() override;
    void RequestPending() override;

protected:
    // During the login stage and an attempt, the answer has the deadline's time from now on.
    void AnswerAwaited() override;
    // A refused SET ASV or SET PROFILE goes back to the personal space.
    void InternalError(const TCommBloc &Bloc) override;

private:
    void RememberAccount(const QString &Nick, const QString &Password);
    // Stops the deadline once no answer is due any more.
    void AnswerReceived();
    bool CanSendNow() const;
    void TryAutoAway();
    // Link and away (PNXSocket_Link.cpp, PNXSocket_Away.cpp).
    void RestoreAfterReconnect();
    void EndReconnectAttempt(const QString &Reason);
    bool EndAwayOnActivity();
};

// The one connection, made before any window exists; it lives as long as the process.
extern TPNXSocket *const ChatLink;
