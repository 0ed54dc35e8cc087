#include "ClientSocket.h"

#include "AnsiText.h"

#include <QNetworkProxy>
#include <QTcpSocket>

TClientSocket::TClientSocket(QObject *parent) : QObject(parent) {}

TClientSocket::~TClientSocket()
{
    // No event may reach an owner that is itself being destroyed.
    if (QTcpSocket *socket = Detach())
        delete socket;
}

void TClientSocket::Open()
{
    if (Host.isEmpty())
        throw ESocketError("no host name");
    if (Port < 1 || Port > 65535)
        throw ESocketError("port out of range");
    if (QTcpSocket *previous = Detach()) {
        previous->abort();
        previous->deleteLater();
        EndConnection(previous);
    }
    auto *socket = new QTcpSocket(this);
    // A relay gets a plain connection and the chat protocol, nothing else.
    socket->setProxy(QNetworkProxy::NoProxy);
    Attach(socket);
    socket->connectToHost(Host, quint16(Port));
}

void TClientSocket::Close()
{
    QTcpSocket *socket = Detach();
    if (!socket)
        return;
    if (socket->state() == QAbstractSocket::ConnectedState) {
        // The socket finishes writing what it holds (a last QUIT) on its own; for the program
        // the connection ends now.
        connect(socket, &QAbstractSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromHost();
        if (socket->state() == QAbstractSocket::UnconnectedState)
            socket->deleteLater();
    } else {
        // An attempt still opening, or a connection whose peer has gone already.
        socket->abort();
        socket->deleteLater();
    }
    EndConnection(socket);
}

qint64 TClientSocket::SendText(const QString &Text)
{
    return WriteBytes(ToAnsi(Text));
}

QString TClientSocket::ReceiveText()
{
    return FromAnsi(ReadBytes());
}

qint64 TClientSocket::WriteBytes(const QByteArray &Bytes)
{
    if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState)
        return -1;
    return m_socket->write(Bytes);
}

QByteArray TClientSocket::ReadBytes()
{
    return m_socket ? m_socket->readAll() : QByteArray();
}

void TClientSocket::Attach(QTcpSocket *socket)
{
    m_socket = socket;
    connect(socket, &QAbstractSocket::connected, this, &TClientSocket::Opened);
    connect(socket, &QIODevice::readyRead, this, &TClientSocket::PostRead);
    connect(socket, &QAbstractSocket::disconnected, this, &TClientSocket::PeerClosed);
    connect(socket, &QAbstractSocket::errorOccurred, this, &TClientSocket::SocketFailed);
}

QTcpSocket *TClientSocket::Detach()
{
    QTcpSocket *socket = m_socket;
    m_socket = nullptr;
    if (socket)
        socket->disconnect(this);
    return socket;
}

void TClientSocket::Opened()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (socket != m_socket)
        return;
    m_opened = socket;
    emit OnConnect();
}

void TClientSocket::EndConnection(QTcpSocket *socket)
{
    if (!socket || m_opened != socket)
        return;
    m_opened = nullptr;
    emit OnDisconnect();
}

// QTcpSocket does not emit readyRead again while a slot of it runs a nested event loop (a modal
// window opened by a received line). The read event therefore leaves the signal first, so that
// lines arriving while such a window is open are still delivered.
void TClientSocket::PostRead()
{
    if (m_readPosted)
        return;
    m_readPosted = true;
    QMetaObject::invokeMethod(this, &TClientSocket::DeliverRead, Qt::QueuedConnection);
}

void TClientSocket::DeliverRead()
{
    m_readPosted = false;
    if (m_socket && m_socket->bytesAvailable() > 0)
        emit OnRead();
}

void TClientSocket::PeerClosed()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (socket != m_socket)
        return;
    // What the peer sent before closing is delivered before the end of the connection.
    if (socket->bytesAvailable() > 0) {
        m_readPosted = false;
        emit OnRead();
    }
    // A handler may have closed the connection meanwhile (its end is told then), or even opened
    // the next one, which this end must leave alone.
    if (m_socket == socket) {
        Detach();
        socket->deleteLater();
    }
    EndConnection(socket);
}

void TClientSocket::SocketFailed()
{
    auto *socket = qobject_cast<QTcpSocket *>(sender());
    if (socket != m_socket)
        return;
    const QAbstractSocket::SocketError error = socket->error();
    const QString text = socket->errorString();
    // Kept away from 0, which means "dealt with".
    int ErrorCode = int(error) + 2;
    emit OnError(ErrorCode);
    if (ErrorCode != 0)
        qWarning("TClientSocket: %s", qPrintable(text));
}
