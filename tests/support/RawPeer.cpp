/*
 * Turns the bytes of a loopback socket into lines of fields that a test takes one at a time.
 * Arriving bytes go through read(), which cuts them at CR LF and queues each line split at its
 * TABs; the reading calls take from that queue, running the event loop while it is empty. Nothing
 * ties an answer to its request but the order of the lines, so unread ones must be taken before
 * ask() can return the right one.
 */
#include "RawPeer.h"

#include "WaitFor.h"

#include <QHostAddress>

RawPeer::RawPeer(QObject *parent) : QObject(parent)
{
    connect(&m_socket, &QTcpSocket::readyRead, this, &RawPeer::read);
}

bool RawPeer::open(quint16 port)
{
    m_socket.connectToHost(QHostAddress::LocalHost, port);
    return next() == QByteArrayList{"ACK"};
}

bool RawPeer::logIn(const QByteArray &nick, const QByteArray &password)
{
    return ask({"PROTOCOL", "2.1"}) == QByteArrayList{"ACK"} &&
           ask({"LOGIN", nick, password}) == QByteArrayList{"ACK"};
}

void RawPeer::send(const QByteArrayList &fields)
{
    sendRaw(fields.join('\t') + "\r\n");
}

void RawPeer::sendRaw(const QByteArray &bytes)
{
    m_socket.write(bytes);
    m_socket.flush();
}

QByteArrayList RawPeer::next()
{
    // A blank line from the server is queued as one empty field, so an empty list can only mean
    // that the time ran out.
    if (!waitUntil([this] { return !m_lines.isEmpty(); }))
        return {};
    return m_lines.takeFirst();
}

QByteArrayList RawPeer::expect(const QByteArrayList &head)
{
    QByteArrayList found;
    waitUntil([&] {
        for (qsizetype i = 0; i < m_lines.size(); ++i)
            if (m_lines[i].mid(0, head.size()) == head) {
                found = m_lines.takeAt(i);
                return true;
            }
        return false;
    });
    return found;
}

QByteArrayList RawPeer::ask(const QByteArrayList &fields)
{
    send(fields);
    return next();
}

bool RawPeer::waitFor(const QByteArrayList &wanted, QList<QByteArrayList> *seen)
{
    // Every next() has a wait of its own, so the whole search lasts as long as lines keep coming.
    for (QByteArrayList line = next(); !line.isEmpty(); line = next()) {
        if (seen)
            seen->append(line);
        if (line == wanted)
            return true;
    }
    return false;
}

QList<QByteArrayList> RawPeer::drain(const QByteArray &version)
{
    QList<QByteArrayList> seen;
    send({"QUERY", "parlenox"});
    // Without the answer the peer cannot tell that nothing else is coming: an empty line stands
    // for it, so the result never reads as a clean drain.
    if (waitFor({"INFO", version}, &seen))
        seen.removeLast();
    else
        seen.append(QByteArrayList{});
    return seen;
}

bool RawPeer::nothingPending(const QByteArray &version)
{
    return ask({"QUERY", "parlenox"}) == QByteArrayList{"INFO", version};
}

bool RawPeer::closedByServer()
{
    return waitUntil([this] { return m_socket.state() == QAbstractSocket::UnconnectedState; });
}

void RawPeer::read()
{
    m_buffer += m_socket.readAll();
    qsizetype end;
    // "ACK\r\nIN" queues ACK and keeps "IN" until the rest of its line arrives.
    while ((end = m_buffer.indexOf("\r\n")) >= 0) {
        m_lines.append(m_buffer.left(end).split('\t'));
        m_buffer.remove(0, end + 2);
    }
}
