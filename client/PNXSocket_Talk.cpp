// What the room and the private dialogues' server lines do to the windows.
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <algorithm>

void TPNXSocket::RoomJoined(const QString &Room)
{
    const bool Rejoined = Rejoining;
    Rejoining = false;
    CurrentRoom = Room;
    RoomModerator = false;
    TTabSheet *const Shown = Chat->Onglets->ActivePage();
    const QString Typed = Chat->LigneSaisie->text();
    Chat->RoomJoined(Room);
    if (!Rejoined)
        return;
    // Back in the room after a reconnection: what the user was typing stays, and so does the
    // private dialogue it was typed for. From another page, the room tab has the line kept for it.
    if (std::any_of(PvTabs.cbegin(), PvTabs.cend(),
                    [Shown](const TPv *Pv) { return Pv->Sheet == Shown; }))
        Chat->ShowTab(Shown);
    if (Chat->HasInputLine(Shown))
        Chat->LigneSaisie->setText(Typed);
}

void TPNXSocket::UserEntered(const QString &Nick, const QString &Status, const QString &Age,
                             const QString &Category, const QString &Town)
{
    // The parameter hides the member, hence this->Nick. On the user's own line any category but
    // "M" clears the flag; other users' lines leave it alone.
    if (Nick == this->Nick)
        RoomModerator = Category == QLatin1String("M");
    Chat->MemberJoined(Nick, Status, Age, Category, Town);
}

void TPNXSocket::UserStatusChanged(const QString &Nick, const QString &Status)
{
    Chat->MemberChanged(Nick, Status);
}

void TPNXSocket::UserLeft(const QString &Nick)
{
    Chat->MemberLeft(Nick);
}

void TPNXSocket::RoomMessage(const QString &Nick, const QString &Category, const QString &StyleCode,
                             const QString &Text)
{
    Chat->RoomMessage(Nick, Category, StyleCode, Text);
}

void TPNXSocket::ServerMessage(const QString &Text)
{
    Chat->InfoMessage(Text);
}

void TPNXSocket::PrivateMessage(const QString &Partner, const QString &Sender,
                                const QString &Category, const QString &StyleCode,
                                const QString &Text)
{
    ShowPrivateMessage(Partner, Sender, Category, StyleCode, Text);
}

void TPNXSocket::PrivateServerMessage(const QString &Partner, const QString &Text)
{
    ShowPrivateNotice(Partner, Text);
}
