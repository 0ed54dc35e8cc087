// The staff's lines: room modes and moderators, expelling and banning, super-ignoring, staff
// notices, the alert and the console; and the checks the rest of the server asks of them.
#include "Accounts.h"
#include "Connection.h"
#include "TestServer.h"

namespace {

QByteArray noRights()
{
    return Ansi("Vous n'avez pas les droits nécessaires.");
}

QString addressOf(const Connection *c)
{
    // Address bans are stored and looked up under this text, and clones are compared by it, so
    // these uses must keep the same form.
    return c->peerAddress().toString();
}

bool stillRunning(const QHash<QByteArray, QDateTime> &bans, const QByteArray &key)
{
    const auto it = bans.constFind(key);
    // An entry counts only while its end lies strictly in the future; an expired one may stay in
    // the table and is treated as absent. End times are set in UTC by onBan, so the comparison is
    // in UTC too.
    return it != bans.constEnd() && it.value() > QDateTime::currentDateTimeUtc();
}

QByteArray minutesText(int minutes)
{
    // French keeps the singular for 0 and 1: "0 minute", "1 minute", "2 minutes".
    return QByteArray::number(minutes) + (minutes >= 2 ? " minutes" : " minute");
}

} // namespace

// ---- Rights

bool TestServer::isStaff(const Connection *c) const
{
    // The account is tested first because a connection has none before login.
    return c->account && (c->account->isAdmin() || c->account->category == 'M');
}

bool TestServer::isAppointed(const Connection *c) const
{
    // The table holds one room name per nick, so an appointment in a second room replaces the
    // first. A moderator who goes to another room loses the rights there and has them again on
    // coming back.
    return c->room && m_moderation.appointed.value(c->nick()) == c->room->name;
}

bool TestServer::moderatesRoom(const Connection *c) const
{
    // Staff moderate whichever room they are in, but none from outside. A true answer therefore
    // guarantees that c->room is set, which the mode methods rely on.
    return c->room && (isStaff(c) || isAppointed(c));
}

bool TestServer::requireAdmin(Connection *c)
{
    // The login check must come first, since the account is read just after it. On false the
    // caller has only to return.
    if (!requireLogin(c))
        return false;
    if (c->account->isAdmin())
        return true;
    notice(c, noRights());
    return false;
}

// ---- What the rest of the server asks

QByteArray TestServer::refusedEntry(const Connection *c, const QByteArray &room) const
{
    // Administrators pass before any ban or lock is looked at. An empty result means that entry is
    // allowed, the same convention as in refusedLine and refusedLogin.
    if (c->account->isAdmin())
        return QByteArray();
    // A room ban holds for staff who are not administrators, whereas the lock below lets them in.
    // Reading with value() gives an empty set for a room without bans and adds nothing to the
    // table.
    if (m_moderation.roomBans.value(room).contains(c->nick()))
        return Ansi("Vous êtes banni du salon ") + room + '.';
    if (m_moderation.lockedRooms.contains(room) && !isStaff(c))
        return Ansi("Le salon ") + room + Ansi(" est verrouillé.");
    return QByteArray();
}

QByteArray TestServer::refusedLine(const Connection *c) const
{
    // The mute is kept by room name, and whoever moderates this room may still speak. A client in
    // no room gets no refusal here; onWrite deals with that case before asking.
    if (c->room && m_moderation.mutedRooms.contains(c->room->name) && !moderatesRoom(c))
        return Ansi("Le salon est en mode muet : seuls les modérateurs peuvent parler.");
    return QByteArray();
}

bool TestServer::hears(const Connection *listener, const Connection *speaker) const
{
    // A super-ignored member talks to himself, and to the administrators who watch.
    return !m_moderation.superIgnored.contains(speaker->nick()) || listener == speaker ||
           listener->account->isAdmin();
}

QByteArray TestServer::refusedLogin(const Connection *c, const Account *account) const
{
    // A closed account has no end date, so it is tested apart from the timed bans.
    if (m_moderation.closedAccounts.contains(account->nick))
        return Ansi("Ce compte a été fermé.");
    if (stillRunning(m_moderation.accountBans, account->nick))
        return Ansi("Ce compte est banni pour le moment.");
    const auto ip = m_moderation.addressBans.constFind(addressOf(c));
    // Only the address ban spares administrators, so one who shares an address with a banned
    // member can still log in.
    if (!account->isAdmin() && ip != m_moderation.addressBans.constEnd() &&
        ip.value() > QDateTime::currentDateTimeUtc())
        return Ansi("Votre adresse est bannie pour le moment.");
    return QByteArray();
}

// ---- MODE

void TestServer::onMode(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    // This check also guarantees a room for the methods called below, which use c->room without
    // testing it.
    if (!moderatesRoom(c)) {
        notice(c, Ansi("Vous n'êtes pas modérateur de ce salon."));
        return;
    }
    const QByteArray mode = line.arg(1);
    const bool plus = mode.startsWith('+');
    // A mode is one sign and one letter: "+o" and "-b" pass, while "+", "op" and "+ob" are
    // refused. The size is tested first, so the letter read below exists.
    if (mode.size() != 2 || (!plus && !mode.startsWith('-'))) {
        notice(c, Ansi("Mode inconnu : ") + mode);
        return;
    }
    switch (mode.at(1)) {
    case 'o':
        modeOp(c, line.arg(2), plus);
        break;
    case 'b':
        modeBan(c, line.arg(2), plus);
        break;
    case 'l':
        // Locking and muting differ only in the set changed and the words told, so both go through
        // the same method.
        setRoomFlag(c, m_moderation.lockedRooms, plus,
                    plus ? Ansi("Le salon est verrouillé par ")
                         : Ansi("Le salon est déverrouillé par "));
        break;
    case 'm':
        setRoomFlag(c, m_moderation.mutedRooms, plus,
                    plus ? Ansi("Le mode muet est activé par ")
                         : Ansi("Le mode muet est désactivé par "));
        break;
    default:
        notice(c, Ansi("Mode inconnu : ") + mode);
    }
}

void TestServer::setRoomFlag(Connection *c, QSet<QByteArray> &rooms, bool plus,
                             const QByteArray &told)
{
    // The flag is stored under the room's name and not in the Room object. Setting a flag that is
    // already set changes nothing in the set, but the room is told again.
    if (plus)
        rooms.insert(c->room->name);
    else
        rooms.remove(c->room->name);
    tellRoom(c->room, told + c->nick() + '.');
}

Connection *TestServer::memberHere(Connection *c, const QByteArray &nick)
{
    Connection *target = online(nick);
    // A member whom c may not see gets the same answer as one who is absent, so the notice does
    // not give away a hidden member. A null result means the notice has already been sent.
    if (target && target->room == c->room && canSee(c, target))
        return target;
    notice(c, nick + Ansi(" n'est pas dans le salon."));
    return nullptr;
}

void TestServer::modeOp(Connection *c, const QByteArray &nick, bool plus)
{
    Connection *target = memberHere(c, nick);
    if (!target)
        return;
    if (isStaff(target)) {
        notice(c, nick + Ansi(" fait partie de l'équipe : ses droits ne changent pas ici."));
        return;
    }
    // memberHere has put the target in this room, so isAppointed speaks of this very room. "+o" on
    // a moderator and "-o" on a plain member both stop here.
    if (plus == isAppointed(target))
        return; // nothing changes, nothing to tell
    // The change runs inside changePresence, which compares what each viewer saw before and after;
    // if the appointment alters the category shown, the members' lists follow.
    changePresence(target, [&] {
        if (plus)
            m_moderation.appointed.insert(nick, c->room->name);
        else
            m_moderation.appointed.remove(nick);
    });
    tellRoom(c->room, nick +
                          (plus ? Ansi(" a été nommé modérateur par ")
                                : Ansi(" n'est plus modérateur, décision de ")) +
                          c->nick() + '.');
}

void TestServer::modeBan(Connection *c, const QByteArray &nick, bool plus)
{
    // The brackets create an empty set for a room that has none yet, and the reference lets the
    // changes below reach the stored set.
    QSet<QByteArray> &banned = m_moderation.roomBans[c->room->name];
    if (!plus) {
        banned.remove(nick);
        notice(c, nick + Ansi(" peut revenir dans le salon."));
        return;
    }
    // A nick that is not online can be banned too, so the target may be null from here on. An
    // administrator's nick banned while offline has no effect, because refusedEntry lets
    // administrators through first.
    Connection *target = online(nick);
    if (target == c || (target && target->account->isAdmin())) {
        notice(c, Ansi("Impossible de bannir ") + nick + Ansi(" de ce salon."));
        return;
    }
    // The ban is recorded before the expulsion, so it is already in force when the member leaves
    // the room.
    banned.insert(nick);
    if (target && target->room == c->room)
        expelFromRoom(c, target, Ansi(" a été banni du salon par "));
    else
        notice(c, nick + Ansi(" est banni du salon."));
}

// ---- KICK

void TestServer::onKick(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    const QByteArray nick = line.arg(1), option = line.arg(2);
    Connection *target = online(nick);
    // A hidden member is reported as not connected, as in memberHere.
    if (!target || !canSee(c, target)) {
        notice(c, nick + Ansi(" n'est pas connecté."));
        return;
    }
    // Administrators cannot expel each other, but one may expel himself.
    if (target->account->isAdmin() && target != c) {
        notice(c, Ansi("Impossible d'expulser un administrateur."));
        return;
    }
    // The same line expels from the room for a room moderator, from the service for an
    // administrator.
    if (!c->account->isAdmin()) {
        // moderatesRoom is tested first and ensures that c has a room, so a target who is in no
        // room fails the second test.
        if (!moderatesRoom(c) || target->room != c->room)
            notice(c, noRights());
        else if (!option.isEmpty() && option != "-")
            notice(c, Ansi("Option réservée aux administrateurs : ") + option);
        else
            expelFromRoom(c, target, Ansi(" a été éjecté du salon par "));
        return;
    }
    if (option.isEmpty() || option == "?") {
        // With no option the target's room is told; with "?" only the administrator and the target
        // get a notice.
        expelFromService(c, target, option.isEmpty());
    } else if (option == "-") {
        if (target->room)
            expelFromRoom(c, target, Ansi(" a été éjecté du salon par "));
        else
            notice(c, nick + Ansi(" n'est dans aucun salon."));
    } else if (option == "*" || option == "+") {
        // The clones are listed before anyone is expelled, since their search needs the target's
        // address. "*" expels the target and the clones, "+" the clones alone. The count leaves
        // the target out: with two clones, both options report 2.
        const QList<Connection *> clones = clonesOf(c, target);
        if (option == "*")
            expelFromService(c, target, true);
        for (Connection *clone : clones)
            expelFromService(c, clone, true);
        notice(c, QByteArray::number(clones.size()) + Ansi(" clone(s) de ") + nick +
                      Ansi(" expulsé(s)."));
    } else {
        notice(c, Ansi("Option d'expulsion inconnue : ") + option);
    }
}

// The other connections from the same address; the staff's own are spared.
QList<Connection *> TestServer::clonesOf(const Connection *c, const Connection *target) const
{
    QList<Connection *> clones;
    const QString address = addressOf(target);
    for (Connection *other : m_connections) {
        // The target and the caller are left out, so an administrator at the same address does not
        // expel himself. Clients that have not logged in are not counted as clones.
        if (other != target && other != c && other->isLoggedIn() && !isStaff(other) &&
            addressOf(other) == address)
            clones.append(other);
    }
    return clones;
}

void TestServer::expelFromRoom(Connection *c, Connection *target, const QByteArray &told)
{
    Room *room = target->room;
    const QByteArray name = room->name;
    // The room is told while the target is still a member; he is skipped because he gets his own
    // wording next.
    tellRoom(room, target->nick() + told + c->nick() + '.', target);
    notice(target, Ansi("Vous avez été éjecté du salon ") + name + Ansi(" par ") + c->nick() + '.');
    // Entry to the default room is checked beforehand because moveToRoom, when refused, leaves the
    // member where he is, and the expulsion would fail. A member expelled from the default room
    // itself goes to no room.
    if (name != Rooms::DefaultRoom && refusedEntry(target, Rooms::DefaultRoom).isEmpty())
        moveToRoom(target, Rooms::DefaultRoom);
    else
        leaveRoom(target); // out of every room until the member joins another
}

void TestServer::expelFromService(Connection *c, Connection *target, bool told)
{
    // When the expulsion is to be told but the target is in no room, neither branch applies and
    // only the target hears of it.
    if (told && target->room)
        tellRoom(target->room, target->nick() + Ansi(" a été éjecté par ") + c->nick() + '.',
                 target);
    else if (!told)
        notice(c, target->nick() + Ansi(" a été éjecté silencieusement."));
    notice(target, Ansi("Vous avez été éjecté du serveur par ") + c->nick() + '.');
    // The notice and the CLOSE line must go out before the connection is closed.
    target->send({"CLOSE"});
    target->close();
}

// ---- BAN

void TestServer::onBan(Connection *c, const Line &line)
{
    if (!requireAdmin(c))
        return;
    const QByteArray nick = line.arg(1);
    QByteArray length = line.arg(2);
    // A leading "!" closes the account for good, and the number after it then serves only for the
    // address ban: "!60" also bans the address for an hour if the member is online, "!0" does not.
    // A lone "!" leaves no number and is refused.
    const bool close = length.startsWith('!');
    if (close)
        length.remove(0, 1);
    bool ok = false;
    const int minutes = length.toInt(&ok);
    if (!ok || minutes < 0) {
        notice(c, Ansi("Durée de bannissement invalide : ") + line.arg(2));
        return;
    }
    Account *account = m_accounts->find(nick);
    if (!account || account->isAdmin()) {
        notice(c, Ansi("Impossible de bannir ") + nick + '.');
        return;
    }
    // The product is made in 64 bits: 35791395 minutes are 2147483700 seconds, more than a 32-bit
    // int holds.
    const QDateTime until = QDateTime::currentDateTimeUtc().addSecs(qint64(minutes) * 60);
    if (close)
        m_moderation.closedAccounts.insert(nick);
    else
        m_moderation.accountBans.insert(nick, until);
    Connection *target = online(nick);
    // The address comes from the live connection, so a member who is offline gets no address ban.
    if (target && minutes > 0)
        m_moderation.addressBans.insert(addressOf(target), until);
    notice(c, close ? Ansi("Le compte ") + nick + Ansi(" est fermé.")
                    : nick + Ansi(" est banni pour ") + minutesText(minutes) + '.');
    if (target)
        expelFromService(c, target, true);
}

// ---- SUPER-IGNORE

void TestServer::onSuperIgnore(Connection *c, const Line &line)
{
    if (!requireAdmin(c))
        return;
    const QByteArray nick = line.arg(1);
    if (!m_accounts->find(nick)) {
        notice(c, Ansi("Le compte ") + nick + Ansi(" n'existe pas."));
        return;
    }
    // The same line sets and lifts the super-ignore. The direction is fixed here, before the
    // change, because the message below needs it too.
    const bool ignoring = !m_moderation.superIgnored.contains(nick);
    auto change = [&] {
        if (ignoring)
            m_moderation.superIgnored.insert(nick);
        else
            m_moderation.superIgnored.remove(nick);
    };
    // For a member online, changePresence passes on any difference to the room. Offline, there is
    // no list to update and the set is changed directly.
    if (Connection *target = online(nick))
        changePresence(target, change);
    else
        change();
    const QByteArray told =
        ignoring ? nick + Ansi(" a été super-ignoré par ") + c->nick() + '.'
                 : Ansi("Le super-ignore de ") + nick + Ansi(" a été levé par ") + c->nick() + '.';
    // Each administrator online is told, the one who gave the order included.
    for (Connection *admin : std::as_const(m_connections))
        if (admin->account && admin->account->isAdmin())
            notice(admin, told);
}

// ---- Staff notices, the alert and the console

void TestServer::onWriteMods(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    if (!isStaff(c) && !isAppointed(c)) {
        notice(c, noRights());
        return;
    }
    // An appointed moderator gets these lines only while in the room of the appointment, and can
    // send them only from there.
    tellWhere([this](const Connection *to) { return isStaff(to) || isAppointed(to); },
              "[Mods] " + c->nick() + " > " + line.arg(1));
}

void TestServer::onWriteAdmins(Connection *c, const Line &line)
{
    if (requireAdmin(c))
        tellWhere([](const Connection *to) { return to->account->isAdmin(); },
                  "[Admins] " + c->nick() + " > " + line.arg(1));
}

void TestServer::onWriteInfos(Connection *c, const Line &line)
{
    if (requireAdmin(c))
        tellWhere([](const Connection *) { return true; },
                  "[Infos] " + c->nick() + " > " + line.arg(1));
}

void TestServer::onAlarm(Connection *c, const Line &)
{
    if (!requireLogin(c))
        return;
    // Any logged-in member may raise the alert, even from outside a room; the place is then simply
    // left out. The rights choose who receives it, not who sends it.
    const QByteArray where = c->room ? Ansi(" dans le salon ") + c->room->name : QByteArray();
    tellWhere([this](const Connection *to) { return isStaff(to) || isAppointed(to); },
              Ansi("Alerte ! ") + c->nick() + Ansi(" signale un problème") + where + '.');
}

void TestServer::onConsole(Connection *c, const Line &)
{
    if (!requireAdmin(c))
        return;
    // The count includes the administrator who asks, but not connections still waiting to log in.
    int loggedIn = 0;
    for (const Connection *other : std::as_const(m_connections))
        if (other->isLoggedIn())
            ++loggedIn;
    notice(c, Ansi("Console d'administration : ") + QByteArray::number(loggedIn) +
                  Ansi(" connecté(s), ") + QByteArray::number(m_rooms.publicRooms().size()) +
                  Ansi(" salon(s) public(s)."));
}

// ---- Telling

void TestServer::tellRoom(const Room *room, const QByteArray &text, const Connection *except)
{
    for (Connection *member : room->members)
        if (member != except)
            notice(member, text);
}

void TestServer::tellWhere(const std::function<bool(const Connection *)> &to,
                           const QByteArray &text)
{
    for (Connection *other : std::as_const(m_connections))
        if (other->isLoggedIn() && to(other))
            notice(other, text);
}
