// What the room and the private dialogues' server lines do to the windows.
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "U_Chat.h"

void TPNXSocket::RoomJoined(const QString &Room)
{
    CurrentRoom = Room;
    RoomModerator = false;
    Chat->RoomJoined(Room);
}

void TPNXSocket::UserEntered(const QString &Nick, const QString &Status, const QString &Age,
                             const QString &Category, const QString &Town)
{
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
