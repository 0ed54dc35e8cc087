#pragma once

#include "Wire.h"

#include <QDeadlineTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTcpSocket>
#include <QTimer>
#include <deque>

struct Account;
struct Room;

// Sockets of ended connections that still hand over what they were sent, for a while each; then
// they are closed. One timer serves them all: a timer each would take longer to start and to
// stop the more sockets linger, and a flood of connections makes many.
class Lingering : public QObject
{
public:
    explicit Lingering(QObject *parent = nullptr);
    // Takes the socket over: it reads nothing more and goes once its queue is out or in time.
    void add(QTcpSocket *socket);

private:
    void closeExpired();

    struct Entry
    {
        QPointer<QTcpSocket> socket; // null once it has gone on its own
        QDeadlineTimer deadline;
    };
    std::deque<Entry> m_sockets; // oldest first
    QTimer m_timer;
};

// One client on the wire: cuts what it sends into lines and keeps what the server knows of it.
class Connection : public QObject
{
    Q_OBJECT

public:
    // Longest line a client may send; more without CR LF and the client is dropped.
    static constexpr qsizetype MaxLine = 64 * 1024;
    // Most that may wait in the server to go out to one client, beyond what the system holds for
    // its socket; a client that reads so little is dropped.
    static constexpr qint64 MaxQueued = 4 * 1024 * 1024;

    // An ended connection's socket lingers in lingering.
    Connection(QTcpSocket *socket, Lingering *lingering, QObject *parent = nullptr);

    void send(const Line &line);
    void send(std::initializer_list<QByteArray> fields) { send(Line(QList<QByteArray>(fields))); }
    // Ends the connection now; what is queued still goes out, for a while, on its own.
    void close();
    // Ends the connection now, dropping whatever is queued.
    void drop();
    // Handles no further line until resume(); what the client sends meanwhile waits, in order.
    void hold();
    void resume();

    bool hasEnded() const { return m_ended; }
    bool isLoggedIn() const { return account != nullptr && !m_ended; }
    QByteArray nick() const;
    QHostAddress peerAddress() const { return m_peerAddress; }

    Account *account = nullptr;
    Room *room = nullptr;
    bool away = false;
    QByteArray awayText;
    bool refusesPv = false;
    int visibility = 1;         // -1 super-invisible, 0 invisible, 1 visible in red, 2 "en civil"
    QSet<QByteArray> ignored;   // nicks whose lines this client does not want
    QSet<QByteArray> dialogues; // partners of the private dialogues it has open
    QSet<QByteArray> toldAwayText; // senders who already got the away text

signals:
    void lineReceived(Connection *connection, const Line &line);
    // The connection has ended, whichever side ended it; emitted once.
    void gone(Connection *connection);

private:
    void readAvailable();
    bool takeLine(QByteArray *text);
    void end();

    QTcpSocket *m_socket;
    Lingering *m_lingering;
    QHostAddress m_peerAddress;
    QByteArray m_buffer;
    qsizetype m_start = 0;   // first byte of m_buffer not yet taken as a line
    qsizetype m_scanned = 0; // bytes from m_start already searched for CR LF in vain
    bool m_held = false;
    bool m_ended = false;
};
