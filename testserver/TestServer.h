#pragma once

#include "Accounts.h"
#include "Connection.h"
#include "ConnectionSet.h"
#include "KeyQueue.h"
#include "Moderation.h"
#include "Rooms.h"
#include "Wire.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QTimer>
#include <functional>

// The stand-in chat server: accepts clients on loopback and answers every line of the protocol.
class TestServer : public QObject
{
    Q_OBJECT

public:
    struct Options
    {
        QByteArray version = "2.7"; // answered to QUERY parlenox
        int pingSeconds = 0;        // 0: the server never sends PING
    };

    TestServer(Accounts *accounts, const Options &options, QObject *parent = nullptr);
    ~TestServer() override;

    bool listen(const QHostAddress &address, quint16 port);
    QString errorString() const { return m_server.errorString(); }
    QHostAddress address() const { return m_server.serverAddress(); }
    quint16 port() const { return m_server.serverPort(); }
    // Password keys derived so far.
    quint64 keysDerived() const { return m_keys.derived(); }

private:
    using Handler = void (TestServer::*)(Connection *, const Line &);
    static const QHash<QByteArray, Handler> &handlers();

    // While one lives, connections that end wait in m_ended; the last to go forgets them, so no
    // list changes under a loop that walks it and no later line finds them still there.
    class Handling
    {
    public:
        explicit Handling(TestServer *server);
        ~Handling();
        Handling(const Handling &) = delete;
        Handling &operator=(const Handling &) = delete;

    private:
        TestServer *m_server;
    };
    using KeyDone = std::function<void(const QByteArray &key)>;

    void acceptConnections();
    void dispatch(Connection *c, const Line &line);
    void forget(Connection *c);
    void forgetEnded();
    void pingEveryone();
    // Once connections have stopped ending for a while, what they held goes back to the system.
    void releaseMemoryOfEnded();
    // Derives the key of a password on a worker thread, then calls done here; c handles no
    // other line until then, and done is not called once c has ended.
    void deriveKey(Connection *c, const QByteArray &password, const QByteArray &salt, KeyDone done);
    void keyDerived(Connection *c, const QByteArray &key, const KeyDone &done);

    // Handshake, accounts and the personal space.
    void onProtocol(Connection *c, const Line &line);
    void onQuery(Connection *c, const Line &line);
    void onRegister(Connection *c, const Line &line);
    void onLogin(Connection *c, const Line &line);
    void onSet(Connection *c, const Line &line);
    void onAsvProfile(Connection *c, const Line &line);
    void onQuit(Connection *c, const Line &line);
    void onPong(Connection *c, const Line &line);
    void queryAccount(Connection *c, const QByteArray &subject);
    void setAsv(Connection *c, const Line &line);
    void setProfile(Connection *c, const Line &line);
    void setNick(Connection *c, const Line &line);
    void setPassword(Connection *c, const Line &line);

    // Rooms and presence.
    void onEnter(Connection *c, const Line &line);
    void onJoin(Connection *c, const Line &line);
    void onWrite(Connection *c, const Line &line);
    void onAway(Connection *c, const Line &line);
    void onVisible(Connection *c, const Line &line);
    void onEnumConnected(Connection *c, const Line &line);
    void onEnumRooms(Connection *c, const Line &line);
    void moveToRoom(Connection *c, const QByteArray &name);
    void leaveRoom(Connection *c);
    void changePresence(Connection *member, const std::function<void()> &change);

    // Private dialogues.
    void onWritePv(Connection *c, const Line &line);
    void onClosePv(Connection *c, const Line &line);
    void onIgnore(Connection *c, const Line &line);
    void onPv(Connection *c, const Line &line);
    void renameEverywhere(const QByteArray &from, const QByteArray &to);

    // Moderation (TestServerModeration.cpp).
    void onMode(Connection *c, const Line &line);
    void onKick(Connection *c, const Line &line);
    void onBan(Connection *c, const Line &line);
    void onSuperIgnore(Connection *c, const Line &line);
    void onWriteMods(Connection *c, const Line &line);
    void onWriteAdmins(Connection *c, const Line &line);
    void onWriteInfos(Connection *c, const Line &line);
    void onAlarm(Connection *c, const Line &line);
    void onConsole(Connection *c, const Line &line);
    bool isStaff(const Connection *c) const;
    bool isAppointed(const Connection *c) const;
    bool moderatesRoom(const Connection *c) const;
    bool requireAdmin(Connection *c);
    // Why c may not enter the room, may not talk, or may not log in; empty when it may.
    QByteArray refusedEntry(const Connection *c, const QByteArray &room) const;
    QByteArray refusedLine(const Connection *c) const;
    QByteArray refusedLogin(const Connection *c, const Account *account) const;
    bool hears(const Connection *listener, const Connection *speaker) const;
    void setRoomFlag(Connection *c, QSet<QByteArray> &rooms, bool plus, const QByteArray &told);
    Connection *memberHere(Connection *c, const QByteArray &nick);
    void modeOp(Connection *c, const QByteArray &nick, bool plus);
    void modeBan(Connection *c, const QByteArray &nick, bool plus);
    QList<Connection *> clonesOf(const Connection *c, const Connection *target) const;
    void expelFromRoom(Connection *c, Connection *target, const QByteArray &told);
    void expelFromService(Connection *c, Connection *target, bool told);
    void tellRoom(const Room *room, const QByteArray &text, const Connection *except = nullptr);
    void tellWhere(const std::function<bool(const Connection *)> &to, const QByteArray &text);

    // Shared helpers.
    Connection *online(const QByteArray &nick) const;
    bool canSee(const Connection *viewer, const Connection *member) const;
    QByteArray statusFor(const Connection *viewer, const Connection *member) const;
    QByteArray categoryOf(const Connection *member) const;
    Line newLine(const Connection *viewer, const Connection *member) const;
    // Everybody in the member's room who can see the member, the member too when includeSelf.
    QList<Connection *> viewersInRoom(const Connection *member, bool includeSelf) const;
    int visibleLoggedIn() const;
    void notice(Connection *c, const QByteArray &text);
    bool requireLogin(Connection *c);

    Accounts *m_accounts;
    Options m_options;
    Rooms m_rooms;
    Moderation m_moderation;
    QTcpServer m_server;
    Lingering m_lingering; // sockets of ended connections handing over their last lines
    QTimer m_pingTimer;
    QTimer m_releaseTimer;
    bool m_forgotLately = false; // since the last look
    bool m_forgotSinceRelease = false;
    ConnectionSet m_connections;
    ConnectionSet m_loggedIn;    // those of m_connections that have logged in
    QList<Connection *> m_ended; // ended, still to be forgotten
    int m_handling = 0;          // Handling scopes alive
    // What a login for a nick nobody has is checked against, so that it costs the same as a
    // wrong password.
    Account m_nobody;
    KeyQueue m_keys; // password keys, derived off the event loop
};
