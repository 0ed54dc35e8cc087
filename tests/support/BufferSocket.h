#pragma once

#include "ClientSocket.h"

#include <QByteArray>

// The socket component without a network: a test or a benchmark opens it, feeds it the bytes the
// server would send, and reads what the program wrote. Its events come at once, inside the call
// that causes them.
class BufferSocket : public TClientSocket
{
    Q_OBJECT

public:
    using TClientSocket::TClientSocket;

    void Open() override;
    void Close() override;

    // The connection comes up (OnConnect) or the peer ends it (OnDisconnect).
    void connectNow();
    void dropNow();
    // Bytes from the server, then OnRead.
    void feed(const QByteArray &bytes);
    void feedError(int code = 1);

    bool isOpen() const { return m_open; }
    int opens() const { return m_opens; }
    // Open raises ESocketError while this is set.
    bool refuseOpen = false;
    // Bytes written by the program while connected; keepSent false drops them (benchmarks).
    QByteArray sent() const { return m_sent; }
    QByteArray takeSent();
    bool keepSent = true;

protected:
    qint64 WriteBytes(const QByteArray &Bytes) override;
    QByteArray ReadBytes() override;

private:
    bool m_open = false;
    bool m_connected = false;
    int m_opens = 0;
    QByteArray m_incoming;
    QByteArray m_sent;
};
