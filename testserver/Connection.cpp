#include "Connection.h"

#include "Accounts.h"

#include <QTcpSocket>

Connection::Connection(QTcpSocket *socket, QObject *parent) : QObject(parent), m_socket(socket)
{
    m_socket->setParent(this);
    connect(m_socket, &QTcpSocket::readyRead, this, &Connection::readAvailable);
    connect(m_socket, &QTcpSocket::disconnected, this, &Connection::handleDisconnected);
}

QByteArray Connection::nick() const
{
    return account ? account->nick : QByteArray();
}

void Connection::send(const Line &line)
{
    if (!m_closing)
        m_socket->write(line.toWire());
}

void Connection::close()
{
    m_closing = true;
    m_socket->disconnectFromHost();
}

void Connection::drop()
{
    m_closing = true;
    m_socket->abort();
    handleDisconnected(); // abort() of a socket that is not connected reports nothing
}

void Connection::readAvailable()
{
    m_buffer += m_socket->readAll();
    while (!m_closing) {
        const qsizetype end = m_buffer.indexOf("\r\n");
        if (end < 0 ? m_buffer.size() > MaxLine : end > MaxLine) {
            drop();
            return;
        }
        if (end < 0)
            return;
        // The line leaves the buffer before it is handled, which may close this connection.
        const QByteArray text = m_buffer.left(end);
        m_buffer.remove(0, end + 2);
        emit lineReceived(this, Line::parse(text));
    }
}

void Connection::handleDisconnected()
{
    if (m_gone)
        return;
    m_gone = true;
    m_closing = true;
    emit gone(this);
}
