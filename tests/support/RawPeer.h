#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <QTcpSocket>

// A client of the chat server that speaks the line protocol itself (TAB between fields, CR LF
// after each line) on a loopback socket. The lines it receives wait in order until taken: next()
// takes the oldest, expect() the oldest that begins with some fields. Every wait is bounded and
// runs the event loop; a line not coming in time reads as an empty list.
class RawPeer : public QObject
{
public:
    explicit RawPeer(QObject *parent = nullptr);

    // Connects and takes the server's greeting; false when it is not "ACK".
    bool open(quint16 port);
    // Agrees on protocol 2.1 and logs in; false unless both are answered "ACK".
    bool logIn(const QByteArray &nick, const QByteArray &password);
    void send(const QByteArrayList &fields);
    void sendRaw(const QByteArray &bytes);

    QByteArrayList next();
    QByteArrayList expect(const QByteArrayList &head);
    // The answer to a request: the next line once it is sent.
    QByteArrayList ask(const QByteArrayList &fields);
    // Takes lines until that one; false when it does not come in time. Seen collects every line
    // taken on the way, that one included.
    bool waitFor(const QByteArrayList &wanted, QList<QByteArrayList> *seen = nullptr);
    // Everything queued for this peer, up to the answer of a query for the server's version,
    // that answer left out; an empty line last when the answer does not come in time.
    QList<QByteArrayList> drain(const QByteArray &version);
    // True when nothing else was queued: the answer to a query for the version comes next.
    bool nothingPending(const QByteArray &version);

    // True once the connection is closed, by the server or by close().
    bool closedByServer();
    void close() { m_socket.disconnectFromHost(); }
    void abort() { m_socket.abort(); }

private:
    void read();

    QTcpSocket m_socket;
    QByteArray m_buffer;
    QList<QByteArrayList> m_lines;
};
