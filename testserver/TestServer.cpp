/*
 * Turns client lines into handler calls and keeps the lists of connections steady while handlers
 * end some of them. Work that can end connections runs inside a Handling scope: forget() only
 * queues the ended one, and the outermost scope takes it out of its room and the lists.
 * deriveKey() holds a connection until keyDerived() has its key and lets it go on. The functions
 * at the end decide what one member sees of another.
 */
#include "TestServer.h"

#include "Accounts.h"
#include "Connection.h"
#include "FreedMemory.h"

#include <QTcpSocket>

namespace {

// Connections opened while the server is busy wait in the system's queue; Qt's 50 turns a burst
// away. The system caps it (net.core.somaxconn).
constexpr int ListenBacklog = 4096;
// How long no connection must have ended before the memory of those that did goes back to the
// system: a burst of them is over.
constexpr int ReleaseMs = 5000;

} // namespace

TestServer::Handling::Handling(TestServer *server) : m_server(server)
{
    ++m_server->m_handling;
}

// Only the outermost scope cleans up. When a handler drops a client, dispatch() has the count at 1
// and forget() raises it to 2; forget()'s scope brings it back to 1 and returns, and dispatch()'s
// brings it to 0 and forgets the client.
TestServer::Handling::~Handling()
{
    if (--m_server->m_handling > 0)
        return;
    ++m_server->m_handling; // those that end while others are forgotten join the same round
    m_server->forgetEnded();
    --m_server->m_handling;
}

TestServer::TestServer(Accounts *accounts, const Options &options, QObject *parent)
    : QObject(parent), m_accounts(accounts), m_options(options)
{
    m_nobody.salt = Accounts::newSalt();
    m_nobody.passwordKey = Accounts::deriveKey(Accounts::newSalt(), m_nobody.salt);
    // Has to be set before listen(), which hands the size to the system.
    m_server.setListenBacklogSize(ListenBacklog);
    connect(&m_server, &QTcpServer::newConnection, this, &TestServer::acceptConnections);
    connect(&m_pingTimer, &QTimer::timeout, this, &TestServer::pingEveryone);
    connect(&m_releaseTimer, &QTimer::timeout, this, &TestServer::releaseMemoryOfEnded);
    m_releaseTimer.start(ReleaseMs);
    if (m_options.pingSeconds > 0) {
        m_pingTimer.setInterval(m_options.pingSeconds * 1000);
        m_pingTimer.start();
    }
}

TestServer::~TestServer() = default;

bool TestServer::listen(const QHostAddress &address, quint16 port)
{
    return m_server.listen(address, port);
}

const QHash<QByteArray, TestServer::Handler> &TestServer::handlers()
{
    static const QHash<QByteArray, Handler> table = {
        {"PROTOCOL", &TestServer::onProtocol},
        {"QUERY", &TestServer::onQuery},
        {"REGISTER", &TestServer::onRegister},
        {"LOGIN", &TestServer::onLogin},
        {"SET", &TestServer::onSet},
        {"ASV-PROFILE", &TestServer::onAsvProfile},
        {"QUIT", &TestServer::onQuit},
        {"PONG", &TestServer::onPong},
        {"ENTER", &TestServer::onEnter},
        {"JOIN", &TestServer::onJoin},
        {"WRITE", &TestServer::onWrite},
        {"AWAY", &TestServer::onAway},
        {"VISIBLE", &TestServer::onVisible},
        {"ENUM-C", &TestServer::onEnumConnected},
        {"ENUM-S", &TestServer::onEnumRooms},
        {"WRITEPV", &TestServer::onWritePv},
        {"CLOSEPV", &TestServer::onClosePv},
        {"IGNORE", &TestServer::onIgnore},
        {"PV", &TestServer::onPv},
        {"MODE", &TestServer::onMode},
        {"KICK", &TestServer::onKick},
        {"BAN", &TestServer::onBan},
        {"SUPER-IGNORE", &TestServer::onSuperIgnore},
        {"WRITE-MODS", &TestServer::onWriteMods},
        {"WRITE-ADMINS", &TestServer::onWriteAdmins},
        {"WRITE-INFOS", &TestServer::onWriteInfos},
        {"ALARM", &TestServer::onAlarm},
        {"CONSOLE", &TestServer::onConsole},
    };
    return table;
}

void TestServer::acceptConnections()
{
    Handling handling(this);
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        auto *c = new Connection(socket, &m_lingering, this);
        connect(c, &Connection::lineReceived, this, &TestServer::dispatch);
        connect(c, &Connection::gone, this, &TestServer::forget);
        m_connections.add(c);
        c->send({"ACK"}); // the greeting
    }
}

void TestServer::dispatch(Connection *c, const Line &line)
{
    Handling handling(this);
    // An unknown keyword gives a null member pointer, which the test below relies on.
    const Handler handler = handlers().value(line.keyword());
    if (handler) {
        (this->*handler)(c, line);
        return;
    }
    // A line nobody answers could leave a client waiting; say why nothing happens.
    notice(c, Ansi("Commande inconnue : ") + line.keyword());
}

// The key request goes at once, so its callback cannot run for an ended connection; the rest waits
// for the outermost scope, which is this one when the client simply hangs up.
void TestServer::forget(Connection *c)
{
    Handling handling(this);
    m_keys.drop(c);
    m_ended.append(c);
}

void TestServer::forgetEnded()
{
    while (!m_ended.isEmpty()) {
        Connection *c = m_ended.takeFirst();
        leaveRoom(c); // telling the room may end others: they join m_ended
        m_connections.remove(c);
        m_loggedIn.remove(c);
        // Not a plain delete: c may still be on the call stack, emitting the very signal that led
        // here.
        c->deleteLater();
        m_forgotLately = m_forgotSinceRelease = true;
    }
}

// Memory goes back at the first tick that follows a whole interval without an end. If the last one
// is forgotten at second 7, the tick at 10 only clears m_forgotLately, the tick at 15 releases,
// and the tick at 20 finds both flags clear and does nothing.
void TestServer::releaseMemoryOfEnded()
{
    if (std::exchange(m_forgotLately, false))
        return;
    if (std::exchange(m_forgotSinceRelease, false))
        releaseFreedMemory();
}

void TestServer::pingEveryone()
{
    // send() drops a client whose queue is too long; the scope keeps it in m_connections until the
    // loop is over.
    Handling handling(this);
    for (Connection *c : std::as_const(m_connections))
        c->send({"PING"});
}

void TestServer::deriveKey(Connection *c, const QByteArray &password, const QByteArray &salt,
                           KeyDone done)
{
    // Holding c also keeps the rule of KeyQueue that a connection asks for one key at a time.
    c->hold();
    m_keys.derive(c, password, salt,
                  [this, c, done](const QByteArray &key) { keyDerived(c, key, done); });
}

void TestServer::keyDerived(Connection *c, const QByteArray &key, const KeyDone &done)
{
    {
        // This scope closes before resume(), so whoever done ended is forgotten before the waiting
        // lines are handled. c itself can still be asked hasEnded(), since deleteLater() waits for
        // the event loop.
        Handling handling(this);
        done(key);
    }
    if (!c->hasEnded())
        c->resume(); // the lines that waited, each handled on its own
}

// Ended connections stay in m_loggedIn until they are forgotten, so isLoggedIn() is checked here
// as well.
Connection *TestServer::online(const QByteArray &nick) const
{
    for (Connection *c : m_loggedIn) {
        if (c->isLoggedIn() && c->nick() == nick)
            return c;
    }
    return nullptr;
}

bool TestServer::canSee(const Connection *viewer, const Connection *member) const
{
    // Invisible staff show to themselves and to the administrators only.
    return member->visibility >= 1 || viewer == member ||
           (viewer->account && viewer->account->isAdmin());
}

// The first match wins, so the order ranks the states: a member who is away and ignored by the
// viewer shows "I", not "O". Only administrators are told of a super-ignore; others get the
// member's remaining status.
QByteArray TestServer::statusFor(const Connection *viewer, const Connection *member) const
{
    if (viewer->ignored.contains(member->nick()))
        return "I";
    if (viewer->account && viewer->account->isAdmin() &&
        m_moderation.superIgnored.contains(member->nick()))
        return "i";
    if (member->visibility < 0)
        return "v";
    if (member->visibility == 0)
        return "V";
    return member->away ? "O" : "N";
}

// The member must have an account, which is read unchecked. Visibility 2 is tested first, so it
// hides an appointment too.
QByteArray TestServer::categoryOf(const Connection *member) const
{
    // "En civil", an administrator shows as the ordinary member the account's sex makes them.
    if (member->visibility == 2)
        return member->account->sex;
    if (isAppointed(member))
        return "M";
    return member->account->shownCategory();
}

Line TestServer::newLine(const Connection *viewer, const Connection *member) const
{
    const Account *a = member->account;
    return Line({"NEW", a->nick, statusFor(viewer, member), a->age, categoryOf(member), a->town});
}

// Builds a separate list, so a caller can send to the viewers even if that changes the room's
// members. A member in no room has no viewers, not even itself.
QList<Connection *> TestServer::viewersInRoom(const Connection *member, bool includeSelf) const
{
    QList<Connection *> viewers;
    if (!member->room)
        return viewers;
    for (Connection *viewer : member->room->members) {
        if ((includeSelf || viewer != member) && canSee(viewer, member))
            viewers.append(viewer);
    }
    return viewers;
}

// Logged-in members with visibility 2, 1 and 0 count as two.
int TestServer::visibleLoggedIn() const
{
    int count = 0;
    for (const Connection *c : m_loggedIn) {
        if (c->isLoggedIn() && c->visibility >= 1)
            ++count;
    }
    return count;
}

void TestServer::notice(Connection *c, const QByteArray &text)
{
    c->send({"MSG", text});
}

bool TestServer::requireLogin(Connection *c)
{
    if (c->isLoggedIn())
        return true;
    notice(c, Ansi("Vous devez d'abord vous identifier."));
    return false;
}
