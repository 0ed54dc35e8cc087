/*
 * Stands in for the server with one client at a time and keeps a record of what it sends.
 * acceptClient() makes the newest connection the current one; readClient() then adds its bytes to
 * the raw record, cuts them at CR LF, and records, signals and hands to the responder each line in
 * turn. The waits run the event loop until that record or the socket's state fits.
 */
#include "ScriptedServer.h"

#include "WaitFor.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

ScriptedServer::ScriptedServer(QObject *parent) : QObject(parent), m_server(new QTcpServer(this))
{
    connect(m_server, &QTcpServer::newConnection, this, &ScriptedServer::acceptClient);
    if (!m_server->listen(QHostAddress::LocalHost, 0))
        qWarning("ScriptedServer: cannot listen: %s", qPrintable(m_server->errorString()));
}

ScriptedServer::~ScriptedServer()
{
    // The socket belongs to m_server and outlives this body; with its signals cut, it can no
    // longer reach readClient().
    if (m_client)
        m_client->disconnect(this);
}

quint16 ScriptedServer::port() const
{
    return m_server->serverPort();
}

QString ScriptedServer::endpoint() const
{
    return QStringLiteral("127.0.0.1:%1").arg(port());
}

void ScriptedServer::stopListening()
{
    m_server->close();
}

bool ScriptedServer::hasClient() const
{
    // m_client still points to the socket after a disconnect, so its state has to be asked too.
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

bool ScriptedServer::waitForClient(int timeout)
{
    return waitUntil([this] { return hasClient(); }, timeout);
}

bool ScriptedServer::waitForDisconnect(int timeout)
{
    return waitUntil([this] { return !hasClient(); }, timeout);
}

void ScriptedServer::closeClient()
{
    if (m_client)
        m_client->disconnectFromHost();
}

bool ScriptedServer::waitForLine(int count, int timeout)
{
    return waitUntil([this, count] { return m_lines.size() >= count; }, timeout);
}

void ScriptedServer::clear()
{
    // m_pending is kept: with "NI" received before the call and "CK\r\n" after it, the line
    // recorded is "NICK" while raw() holds only "CK\r\n".
    m_lines.clear();
    m_raw.clear();
}

bool ScriptedServer::sendLine(const QByteArray &line)
{
    return sendBytes(line + "\r\n");
}

bool ScriptedServer::sendBytes(const QByteArray &bytes)
{
    if (!hasClient())
        return false;
    m_client->write(bytes);
    m_client->flush();
    return true;
}

void ScriptedServer::acceptClient()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        if (m_client) {
            m_client->disconnect(this);
            m_client->deleteLater();
        }
        m_client = socket;
        // Half a line from the old client must not become the start of the new one's first line;
        // the records themselves go on across connections.
        m_pending.clear();
        ++m_connections;
        connect(socket, &QIODevice::readyRead, this, &ScriptedServer::readClient);
    }
}

void ScriptedServer::readClient()
{
    const QByteArray bytes = m_client->readAll();
    m_raw += bytes;
    m_pending += bytes;
    qsizetype end;
    while ((end = m_pending.indexOf("\r\n")) >= 0) {
        const QByteArray line = m_pending.left(end);
        m_pending.remove(0, end + 2);
        m_lines.append(line);
        emit lineReceived(line);
        if (m_responder)
            m_responder(*this, line);
    }
}
