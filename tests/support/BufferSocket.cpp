/*
 * Keeps the connection as two flags and the traffic as two byte buffers. Open does not connect:
 * connectNow does, and until then WriteBytes returns -1. Bytes given to feed wait until ReadBytes
 * takes them all at once.
 */
#include "BufferSocket.h"

void BufferSocket::Open()
{
    ++m_opens;
    if (refuseOpen)
        throw ESocketError("refused by the test");
    m_open = true;
    m_connected = false;
}

void BufferSocket::Close()
{
    // The flags fall before the signal, so a handler that calls Close again causes no second
    // OnDisconnect.
    const bool wasConnected = m_connected;
    m_open = m_connected = false;
    if (wasConnected)
        emit OnDisconnect();
}

void BufferSocket::connectNow()
{
    m_open = m_connected = true;
    m_incoming.clear();
    emit OnConnect();
}

void BufferSocket::dropNow()
{
    Close();
}

void BufferSocket::feed(const QByteArray &bytes)
{
    m_incoming += bytes;
    emit OnRead();
}

void BufferSocket::feedError(int code)
{
    int ErrorCode = code;
    emit OnError(ErrorCode);
}

QByteArray BufferSocket::takeSent()
{
    QByteArray bytes = m_sent;
    m_sent.clear();
    return bytes;
}

qint64 BufferSocket::WriteBytes(const QByteArray &Bytes)
{
    if (!m_connected)
        return -1;
    if (keepSent)
        m_sent += Bytes;
    return Bytes.size();
}

QByteArray BufferSocket::ReadBytes()
{
    QByteArray bytes = m_incoming;
    m_incoming.clear();
    return bytes;
}
