#include "Connection.h"

#include "Accounts.h"

namespace {

// Taken from the system at a time: the rest waits there, from a fast sender or while a
// connection is held.
constexpr qint64 ReadChunk = 64 * 1024;
// How long an ended connection's socket may take to hand over what it was still sent.
constexpr int LingerMs = 10000;
constexpr int LingerCheckMs = 1000;

} // namespace

Lingering::Lingering(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(LingerCheckMs);
    connect(&m_timer, &QTimer::timeout, this, &Lingering::closeExpired);
}

void Lingering::add(QTcpSocket *socket)
{
    socket->setParent(this);
    connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
    socket->disconnectFromHost(); // reads nothing more
    if (socket->state() == QAbstractSocket::UnconnectedState) {
        socket->deleteLater();
        return;
    }
    m_sockets.push_back(Entry{socket, QDeadlineTimer(LingerMs)});
    if (!m_timer.isActive())
        m_timer.start();
}

void Lingering::closeExpired()
{
    while (!m_sockets.empty() &&
           (!m_sockets.front().socket || m_sockets.front().deadline.hasExpired())) {
        if (QTcpSocket *socket = m_sockets.front().socket) {
            socket->abort();
            socket->deleteLater();
        }
        m_sockets.pop_front();
    }
    if (m_sockets.empty())
        m_timer.stop();
}

Connection::Connection(QTcpSocket *socket, Lingering *lingering, QObject *parent)
    : QObject(parent), m_socket(socket), m_lingering(lingering),
      m_peerAddress(socket->peerAddress())
{
    m_socket->setParent(this);
    m_socket->setReadBufferSize(ReadChunk);
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &Connection::end);
}

QByteArray Connection::nick() const
{
    return account ? account->nick : QByteArray();
}

void Connection::send(const Line &line)
{
    if (m_ended)
        return;
    m_socket->write(line.toWire());
    if (m_socket->bytesToWrite() <= MaxQueued)
        return;
    m_socket->flush(); // the system may take some of it now
    if (!m_ended && m_socket->bytesToWrite() > MaxQueued)
        drop();
}

void Connection::close()
{
    if (m_ended)
        return;
    QTcpSocket *socket = std::exchange(m_socket, nullptr);
    disconnect(socket, nullptr, this, nullptr);
    m_lingering->add(socket);
    end();
}

void Connection::drop()
{
    if (m_ended)
        return;
    m_socket->abort();
    end();
}

void Connection::hold()
{
    m_held = true;
}

void Connection::resume()
{
    m_held = false;
    readAvailable();
}

void Connection::readAvailable()
{
    if (m_held || m_ended)
        return;
    m_buffer.remove(0, m_start);
    m_start = 0;
    m_buffer += m_socket->readAll();
    QByteArray text;
    // Handling a line may hold or end this connection; the lines after it then wait or go.
    while (!m_held && !m_ended && takeLine(&text))
        emit lineReceived(this, Line::parse(text));
}

// The next whole line, without its CR LF. The search resumes where the last one gave up, one
// byte back for a CR whose LF had not come yet.
bool Connection::takeLine(QByteArray *text)
{
    const qsizetype end = m_buffer.indexOf("\r\n", m_start + qMax<qsizetype>(0, m_scanned - 1));
    const qsizetype length = (end < 0 ? m_buffer.size() : end) - m_start;
    if (length > MaxLine) {
        drop();
        return false;
    }
    if (end < 0) {
        m_scanned = length;
        return false;
    }
    *text = m_buffer.sliced(m_start, length);
    m_start = end + 2;
    m_scanned = 0;
    return true;
}

void Connection::end()
{
    if (m_ended)
        return;
    m_ended = true;
    emit gone(this);
}
