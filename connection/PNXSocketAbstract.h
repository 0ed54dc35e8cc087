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
    void SendKeepAlive();

    // Request operations the application wraps.
    virtual void Register(const QString &Nick, const QString &Password);
    virtual void Login(const QString &Nick, const QString &Password);
    virtual void SetNick(const QString &NewNick);
    virtual void Enter(const QString &Room);
    virtual void Write(const QString &StyleCode, const QString &Text);
    virtual void WritePV(const QString &Partner, const QString &StyleCode, const QString &Text);
    virtual void SetAway(const QString &Text, bool KeepWhileTalking);
    virtual void ClearAway();

    void QueryVersion();
    void QueryUserCount();
    void QueryAccount();
    void QueryASV();
    void QueryProfile();
    void SetASV(const QString &Age, const QString &Sex, const QString &Town);
    void SetProfile(const QString &Profile);
    void SetPassword(const QString &NewPassword);
    void ClosePV(const QString &Partner);
    void Ignore(const QString &Nick);
    void QueryASVProfile(const QString &Nick);
    void Join(const QString &Room);
    void SetRefusePV(bool Refuse);
    void SendAlarm();
    void EnumConnected();
    void EnumRooms();
    void Quit();
    void ModeOp(const QString &Nick, bool Plus);
    void ModeBan(const QString &Nick, bool Plus);
    void ModeLock(bool Plus);
    void ModeMute(bool Plus);
    void KickFromRoom(const QString &Nick, const QString &Option);
    void Kick(const QString &Nick, const QString &Option);
    void SetVisible(int Level);
    void Ban(const QString &Nick, int Minutes, bool CloseAccount);
    void SuperIgnore(const QString &Nick);
    void WriteMods(const QString &Text);
    void WriteAdmins(const QString &Text);
    void WriteInfos(const QString &Text);
    void OpenConsole();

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
    // Shows a line the protocol does not expect, with the pending flags; the line is then ignored.
    virtual void InternalError(const TCommBloc &Bloc);

private:
    void SendRequest(bool *Flag, const QString &Cmd, const QString &A1 = NoArg,
                     const QString &A2 = NoArg, const QString &A3 = NoArg,
                     const QString &A4 = NoArg);
    void AnswerPing();
    void HandleAck(const TCommBloc &Bloc);
    void HandleNak(const TCommBloc &Bloc);
    void HandleInfo(const TCommBloc &Bloc);
    void HandleEnum(const TCommBloc &Bloc);
    void HandleEndEnum(const TCommBloc &Bloc);
    void HandleSetAck(const TCommBloc &Bloc);
    void HandleQueryInfo(const TCommBloc &Bloc);

    // From Connect until the server's greeting has been answered, whatever was sent meanwhile.
    bool GreetingDue = false;
};
