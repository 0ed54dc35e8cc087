#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <stdexcept>

class QTcpSocket;

// Raised by TClientSocket::Open when the attempt cannot even start (no host, a port out of range).
class ESocketError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// The non-blocking TCP client component. Its four events come on the GUI thread: OnConnect when
// the connection is up, OnRead when text is waiting, OnDisconnect when an established connection
// ends (within Close when the program closes it), OnError when an attempt fails or the connection
// breaks; a handler that sets the error code to 0 has dealt with it. Every connection reported by
// OnConnect gets exactly one OnDisconnect, whatever the order in which its end and its last text
// come, and whatever a handler does meanwhile.
// Text is Windows-1252 on the wire. Subclasses may replace the byte transport (Open, Close,
// WriteBytes, ReadBytes) to drive the component's user from a buffer instead of a network.
class TClientSocket : public QObject
{
    Q_OBJECT

public:
    explicit TClientSocket(QObject *parent = nullptr);
    ~TClientSocket() override;

    QString Host;
    int Port = 0;

    virtual void Open();
    virtual void Close();

    // Writes the whole text; returns the bytes taken, or -1 when no connection is open.
    qint64 SendText(const QString &Text);
    // Everything received since the last call.
    QString ReceiveText();

signals:
    void OnConnect();
    void OnDisconnect();
    void OnRead();
    void OnError(int &ErrorCode);

protected:
    virtual qint64 WriteBytes(const QByteArray &Bytes);
    virtual QByteArray ReadBytes();

private:
    void Attach(QTcpSocket *socket);
    QTcpSocket *Detach();
    void Opened();
    void EndConnection(QTcpSocket *socket);
    void PostRead();
    void DeliverRead();
    void PeerClosed();
    void SocketFailed();

    QTcpSocket *m_socket = nullptr;
    // The socket whose connection OnConnect reported and whose end is still to be told.
    QPointer<QTcpSocket> m_opened;
    bool m_readPosted = false;
};
