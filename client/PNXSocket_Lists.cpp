// The enumerations of rooms and connected users, and the answers to a profile query: each goes to
// the main window unchanged.
#include "PNXSocket.h"
#include "U_Chat.h"

void TPNXSocket::ASVProfileReceived(const QString &Nick, const QString &Age,
                                    const QString &Category, const QString &Town,
                                    const QString &Profile)
{
    Chat->ShowProfile(Nick, Age, Category, Town, Profile);
}

void TPNXSocket::ASVProfileUnknown(const QString &Nick)
{
    Chat->AccountUnknown(Nick);
}

void TPNXSocket::ConnectedListItem(const QString &Nick, const QString &Age, const QString &Category,
                                   const QString &Town, const QString &Room)
{
    Chat->AddConnectedUser(Nick, Age, Category, Town, Room);
}

void TPNXSocket::ConnectedListEnd()
{
    Chat->ConnectedListDone();
}

void TPNXSocket::RoomListItem(const QString &Room, const QString &Info)
{
    Chat->AddRoom(Room, Info);
}

void TPNXSocket::RoomListEnd()
{
    Chat->RoomListDone();
}
