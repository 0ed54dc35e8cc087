// Rooms, their members and lines, presence and the two lists.
#include "Accounts.h"
#include "Connection.h"
#include "TestServer.h"

#include <algorithm>

namespace {

// Moves clients between rooms, relays what they write and keeps each client's picture of who is
// present up to date. A connection is in one room at most: moveToRoom and leaveRoom change c->room
// and the room's member list together. What a client may see depends on the pair, so canSee is
// asked per viewer and most presence lines are built per viewer. Both lists send their ENUM lines,
// possibly none, and then END-ENUM.
QByteArray roomShownInList(const Connection *c)
{
    if (!c->room)
        return QByteArray();
    // The name of a private room is withheld and "!" sent for it, while an empty field means no
    // room.
    return c->room->isPrivate() ? QByteArray("!") : c->room->name;
}

// French uses the plural from two on: 0 gives "0 personne", 2 gives "2 personnes".
QByteArray peopleCount(int count)
{
    return QByteArray::number(count) + (count >= 2 ? " personnes" : " personne");
}

} // namespace

void TestServer::onEnter(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    const QByteArray name = line.arg(1);
    // Only this request falls back on the default room; onJoin hands an empty name to the validity
    // check as it is.
    moveToRoom(c, name.isEmpty() ? Rooms::DefaultRoom : name);
}

void TestServer::onJoin(Connection *c, const Line &line)
{
    if (requireLogin(c))
        moveToRoom(c, line.arg(1));
}

// Everything that can refuse the move is tested before leaveRoom, so a refused client stays in the
// room it was in.
void TestServer::moveToRoom(Connection *c, const QByteArray &name)
{
    if (!Rooms::isValidName(name)) {
        notice(c, Ansi("Nom de salon invalide : ") + name);
        return;
    }
    if (c->room && c->room->name == name) {
        notice(c, Ansi("Vous êtes déjà dans ce salon."));
        return;
    }
    if (const QByteArray refused = refusedEntry(c, name); !refused.isEmpty()) {
        notice(c, refused);
        return;
    }
    leaveRoom(c);
    Room *room = m_rooms.findOrCreate(name);
    // The client joins the members before the list is sent, so the loop below comes across the
    // client itself as well.
    m_rooms.add(room, c);
    c->room = room;
    c->send({"JOINED", room->name});
    for (const Connection *member : std::as_const(room->members)) {
        if (canSee(c, member))
            c->send(newLine(c, member));
    }
    for (Connection *viewer : viewersInRoom(c, false))
        viewer->send(newLine(viewer, c));
}

// Does nothing outside a room, so callers need not test. The DEL lines go out while c is still a
// member, because the viewers are found through its room.
void TestServer::leaveRoom(Connection *c)
{
    if (!c->room)
        return;
    for (Connection *viewer : viewersInRoom(c, false))
        viewer->send({"DEL", c->nick()});
    m_rooms.remove(c->room, c);
    c->room = nullptr;
}

void TestServer::onWrite(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    if (!c->room) {
        notice(c, Ansi("Vous n'êtes dans aucun salon."));
        return;
    }
    if (const QByteArray refused = refusedLine(c); !refused.isEmpty()) {
        notice(c, refused);
        return;
    }
    // Built once, as it is the same for all who receive it; a field the writer left out is relayed
    // empty.
    const Line relayed({"RCV-WRITE", c->nick(), categoryOf(c), line.arg(1), line.arg(2)});
    for (Connection *member : std::as_const(c->room->members)) {
        if (!member->ignored.contains(c->nick()) && hears(member, c))
            member->send(relayed);
    }
}

void TestServer::onAway(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    // The bare keyword comes back; a field, even an empty one, goes away with that text.
    const bool away = line.count() >= 2;
    // The fields must change inside the callback: set earlier, they would already show in the
    // "before" picture and no difference would be found.
    changePresence(c, [&] {
        c->away = away;
        c->awayText = away ? line.arg(1) : QByteArray();
        c->toldAwayText.clear();
    });
}

void TestServer::onVisible(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    // Every client sends VISIBLE when it goes away; only administrators' lines count.
    if (!c->account->isAdmin())
        return;
    // A failed toInt returns 0, which is a valid level, so only this flag tells "abc" from "0".
    bool ok = false;
    const int level = line.arg(1).toInt(&ok);
    if (!ok || level < -1 || level > 2) {
        notice(c, Ansi("Niveau de visibilité invalide : ") + line.arg(1));
        return;
    }
    changePresence(c, [&] { c->visibility = level; });
}

// Records what each member of the room sees, runs the change once, then sends each the smallest
// update: DEL, a new line, both, or CHG. A viewer for whom nothing differs gets nothing. Outside a
// room the change still runs, with nobody to tell.
void TestServer::changePresence(Connection *member, const std::function<void()> &change)
{
    struct Seen
    {
        Connection *viewer;
        bool visible;
        QByteArray status;
        QByteArray category;
    };
    QList<Seen> before;
    if (member->room) {
        for (Connection *viewer : std::as_const(member->room->members))
            before.append(
                {viewer, canSee(viewer, member), statusFor(viewer, member), categoryOf(member)});
    }
    change();
    for (const Seen &was : std::as_const(before)) {
        Connection *viewer = was.viewer;
        const bool visible = canSee(viewer, member);
        if (was.visible && !visible) {
            viewer->send({"DEL", member->nick()});
        } else if (!was.visible && visible) {
            viewer->send(newLine(viewer, member));
        } else if (visible && was.category != categoryOf(member)) {
            viewer->send({"DEL", member->nick()}); // a category only comes with NEW
            viewer->send(newLine(viewer, member));
        } else if (visible && was.status != statusFor(viewer, member)) {
            viewer->send({"CHG", member->nick(), statusFor(viewer, member)});
        }
    }
}

void TestServer::onEnumConnected(Connection *c, const Line &)
{
    QList<const Connection *> listed;
    for (const Connection *other : m_loggedIn) {
        if (other->isLoggedIn() && canSee(c, other))
            listed.append(other);
    }
    // Nicks are ordered by byte value, so "Zoe" comes before "anna".
    std::sort(listed.begin(), listed.end(),
              [](const Connection *a, const Connection *b) { return a->nick() < b->nick(); });
    for (const Connection *other : std::as_const(listed)) {
        const Account *a = other->account;
        c->send({"ENUM", a->nick, categoryOf(other), a->age, a->town, roomShownInList(other)});
    }
    c->send({"END-ENUM"});
}

void TestServer::onEnumRooms(Connection *c, const Line &)
{
    for (const Room *room : m_rooms.publicRooms()) {
        // Counts only the members this client can see, so two clients may get different numbers,
        // and a room may be listed with "0 personne".
        const auto seen = std::count_if(room->members.cbegin(), room->members.cend(),
                                        [&](const Connection *m) { return canSee(c, m); });
        c->send({"ENUM", room->name, peopleCount(int(seen))});
    }
    c->send({"END-ENUM"});
}
