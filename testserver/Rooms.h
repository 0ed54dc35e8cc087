#pragma once

#include <QByteArray>
#include <QList>
#include <map>
#include <memory>

class Connection;

// A room and who is in it, in order of arrival. A private room's name keeps its leading "!".
struct Room
{
    QByteArray name;
    QList<Connection *> members;

    bool isPrivate() const { return name.startsWith('!'); }
};

// The rooms that exist now: the welcome room always, every other one while somebody is in it.
class Rooms
{
public:
    static const QByteArray DefaultRoom;

    Rooms();

    static bool isValidName(const QByteArray &name);

    Room *find(const QByteArray &name) const;
    Room *findOrCreate(const QByteArray &name);
    void add(Room *room, Connection *member);
    void remove(Room *room, Connection *member);
    // Public rooms in the order of their names.
    QList<const Room *> publicRooms() const;

private:
    std::map<QByteArray, std::unique_ptr<Room>> m_rooms;
};
