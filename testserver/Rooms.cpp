/*
 * Owns the rooms in a map sorted by name, starting with the default one, which is never removed.
 * findOrCreate() makes a room empty, add() fills it, and remove() deletes it with its last member,
 * so a Room pointer must not be kept past that.
 */
#include "Rooms.h"

const QByteArray Rooms::DefaultRoom = "Bavardia Accueil";

namespace {
constexpr int MaxName = 32;
}

Rooms::Rooms()
{
    findOrCreate(DefaultRoom);
}

bool Rooms::isValidName(const QByteArray &name)
{
    // The mark is not counted: "!" alone is refused, and a private name may take 33 bytes in all.
    const QByteArray bare = name.startsWith('!') ? name.mid(1) : name;
    if (bare.isEmpty() || bare.size() > MaxName)
        return false;
    for (char c : bare) {
        // Without the cast, accented bytes could be negative and pass for control characters.
        if (static_cast<unsigned char>(c) < 0x20)
            return false;
    }
    return true;
}

Room *Rooms::find(const QByteArray &name) const
{
    const auto it = m_rooms.find(name);
    return it == m_rooms.end() ? nullptr : it->second.get();
}

Room *Rooms::findOrCreate(const QByteArray &name)
{
    if (Room *room = find(name))
        return room;
    auto room = std::make_unique<Room>();
    room->name = name;
    Room *created = room.get();
    m_rooms[name] = std::move(room);
    return created;
}

void Rooms::add(Room *room, Connection *member)
{
    if (!room->members.contains(member))
        room->members.append(member);
}

// The room may be gone on return, so callers must not touch it afterwards.
void Rooms::remove(Room *room, Connection *member)
{
    room->members.removeAll(member);
    if (room->members.isEmpty() && room->name != DefaultRoom) {
        const QByteArray name = room->name; // the key must outlive the room it names
        m_rooms.erase(name);
    }
}

QList<const Room *> Rooms::publicRooms() const
{
    QList<const Room *> rooms;
    for (const auto &[name, room] : m_rooms) {
        if (!room->isPrivate())
            rooms.append(room.get());
    }
    return rooms;
}
