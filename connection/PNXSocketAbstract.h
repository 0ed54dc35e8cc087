#pragma once

#include "PNXSocketBase.h"

#include <QChar>

// "+" or "-" followed by the mode letter.
void MakeModeFlag(QChar Letter, bool Plus, QString &Flag);

// The protocol layer: one builder per client command behind the one-request-at-a-time guard, and
// the dispatcher that matches every server line against the last line sent and raises one event.
class TPNXSocketAbstract : public TPNXSocketBase
{
    Q_OBJECT

public:
    explicit TPNXSocketAbstract(TClientSocket *socket = nullptr, QObject *parent = nullptr);

    bool AwaitingAck = false;
    bool AwaitingInfo = false;
    bool Enumerating = false;

    void Connect() override;
    bool IsBusy();
    // An answer, or the rest of an enumeration, is still to come.
    bool AnswerDue() const { return AwaitingAck || AwaitingInfo || Enumerating; }
    bool SendKeepAlive();

    // Every request tells whether its line went out: false when the guard refused it or no
    // connection could take it.

    // Request operations the application wraps.
    virtual bool Register(const QString &Nick, const QString &Password);
    virtual bool Login(const QString &Nick, const QString &Password);
    virtual bool SetNick(const QString &NewNick);
    virtual bool Enter(const QString &Room);
    virtual bool Write(const QString &StyleCode, const QString &Text);
    virtual bool WritePV(const QString &Partner, const QString &StyleCode, const QString &Text);
    virtual bool SetAway(const QString &Text, bool KeepWhileTalking);
    virtual bool ClearAway();

    bool QueryVersion();
    bool QueryUserCount();
    bool QueryAccount();
    bool QueryASV();
    bool QueryProfile();
    bool SetASV(const QString &Age, const QString &Sex, const QString &Town);
    bool SetProfile(const QString &Profile);
    bool SetPassword(const QString &NewPassword);
    bool ClosePV(const QString &Partner);
    bool Ignore(const QString &Nick);
    // Without a nick (a typed command without argument) the keyword goes out alone.
    bool QueryASVProfile(const TArg &Nick);
    bool Join(const QString &Room);
    bool SetRefusePV(bool Refuse);
    bool SendAlarm();
    bool EnumConnected();
    bool EnumRooms();
    bool Quit();
    bool ModeOp(const QString &Nick, bool Plus);
    bool ModeBan(const QString &Nick, bool Plus);
    bool ModeLock(bool Plus);
    bool ModeMute(bool Plus);
    bool KickFromRoom(const QString &Nick, const QString &Option);
    bool Kick(const QString &Nick, const QString &Option);
    bool SetVisible(int Level);
    bool Ban(const QString &Nick, int Minutes, bool CloseAccount);
    bool SuperIgnore(const QString &Nick);
    bool WriteMods(const QString &Text);
    bool WriteAdmins(const QString &Text);
    bool WriteInfos(const QString &Text);
    bool OpenConsole();

    // Events, one per server line or answer.
    virtual void ProtocolAccepted() = 0;
    virtual void VersionReceived(const QString &Version) = 0;
    virtual void UserCountReceived(const QString &Number) = 0;
    virtual void RegisterAccepted() = 0;
    virtual void RegisterRefused(const QString &Reason) = 0;
    virtual void LoginAccepted() = 0;
    virtual void LoginRefused(const QString &Reason) = 0;
    virtual void AccountReceived(QChar Category, bool HasProfile, bool CanChangeNick) = 0;
    virtual void ASVReceived(const QString &Age, const QString &Sex, const QString &Town) = 0;
    virtual void ProfileReceived(const QString &Profile) = 0;
    virtual void ASVSaved() = 0;
    virtual void ProfileSaved() = 0;
    virtual void NickChanged() = 0;
    virtual void NickRefused(const QString &Reason) = 0;
    virtual void PasswordChanged() = 0;
    virtual void PasswordRefused(const QString &Reason) = 0;
    virtual void RoomJoined(const QString &Room) = 0;
    virtual void UserEntered(const QString &Nick, const QString &Status, const QString &Age,
                             const QString &Category, const QString &Town) = 0;
    virtual void UserStatusChanged(const QString &Nick, const QString &Status) = 0;
    virtual void UserLeft(const QString &Nick) = 0;
    virtual void RoomMessage(const QString &Nick, const QString &Category, const QString &StyleCode,
                             const QString &Text) = 0;
    virtual void PrivateMessage(const QString &Partner, const QString &Sender,
                                const QString &Category, const QString &StyleCode,
                                const QString &Text) = 0;
    virtual void ServerMessage(const QString &Text) = 0;
    virtual void PrivateServerMessage(const QString &Partner, const QString &Text) = 0;
    virtual void ASVProfileReceived(const QString &Nick, const QString &Age,
                                    const QString &Category, const QString &Town,
                                    const QString &Profile) = 0;
    virtual void ASVProfileUnknown(const QString &Nick) = 0;
    virtual void ConnectedListItem(const QString &Nick, const QString &Age, const QString &Category,
                                   const QString &Town, const QString &Room) = 0;
    virtual void ConnectedListEnd() = 0;
    virtual void RoomListItem(const QString &Room, const QString &Info) = 0;
    virtual void RoomListEnd() = 0;
    virtual void ClosedByServer() = 0;
    virtual void RequestPending() = 0;

    void CommandReceived(TCommBloc &Bloc) override;

protected:
    // A line that the server owes an answer has just gone out; for the application's deadline.
    virtual void AnswerAwaited() {}

    // Shows a line the protocol does not expect, with the pending flags; the line is then ignored.
    // One box at a time: the unexpected lines that come while it is open are counted and reported
    // together, with the last of them, once it is closed.
    virtual void InternalError(const TCommBloc &Bloc);

private:
    bool SendRequest(bool *Flag, const QString &Cmd, const TArg &A1 = NoArg, const TArg &A2 = NoArg,
                     const TArg &A3 = NoArg, const TArg &A4 = NoArg);
    void AnswerPing();
    void HandleAck(const TCommBloc &Bloc);
    void HandleNak(const TCommBloc &Bloc);
    void HandleInfo(const TCommBloc &Bloc);
    void HandleEnum(const TCommBloc &Bloc);
    void HandleEndEnum(const TCommBloc &Bloc);
    void HandleSetAck(const TCommBloc &Bloc);
    void HandleQueryInfo(const TCommBloc &Bloc);

    QString InternalErrorDetails(const TCommBloc &Bloc) const;

    // From Connect until the server's greeting has been answered, whatever was sent meanwhile.
    bool GreetingDue = false;

    bool InternalErrorOpen = false;
    int UnreportedErrors = 0;
    QString LastUnreportedError;
};
