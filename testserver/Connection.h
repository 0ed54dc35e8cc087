#pragma once

#include "Wire.h"

#include <QObject>
#include <QSet>

class QTcpSocket;
struct Account;
struct Room;

// One client on the wire: cuts what it sends into lines and keeps what the server knows of it.
class Connection : public QObject
{
    Q_OBJECT

public:
    // Longest line a client may send; more without CR LF and the client is dropped.
    static constexpr qsizetype MaxLine = 64 * 1024;

    explicit Connection(QTcpSocket *socket, QObject *parent = nullptr);

    void send(const Line &line);
    void send(std::initializer_list<QByteArray> fields) { send(Line(QList<QByteArray>(fields))); }
    // Sends what is queued, then closes.
    void close();
    // Closes at once, dropping whatever is queued.
    void drop();

    bool isLoggedIn() const { return account != nullptr; }
    QByteArray nick() const;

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
    void gone(Connection *connection);

private:
    void readAvailable();
    void handleDisconnected();

    QTcpSocket *m_socket;
    QByteArray m_buffer;
    bool m_closing = false;
    bool m_gone = false;
};
