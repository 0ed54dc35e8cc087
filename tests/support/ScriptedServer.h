#pragma once

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <functional>

class QTcpServer;
class QTcpSocket;

// The chat server's place in a test: listens on 127.0.0.1 at a port the system chooses, takes the
// client's connection (a new one replaces the last), records every byte and every CR LF line it
// receives, and sends what the test gives it. The waits return false when the time runs out.
class ScriptedServer : public QObject
{
    Q_OBJECT

public:
    explicit ScriptedServer(QObject *parent = nullptr);
    ~ScriptedServer() override;

    quint16 port() const;
    // "127.0.0.1:<port>", the form of the "Proxy" setting that points the client here.
    QString endpoint() const;
    void stopListening();

    bool hasClient() const;
    int connections() const { return m_connections; }
    bool waitForClient(int timeout = 5000);
    bool waitForDisconnect(int timeout = 5000);
    void closeClient();

    // Lines received since the start or the last clear(), without their CR LF.
    QByteArrayList lines() const { return m_lines; }
    QByteArray line(int index) const { return m_lines.value(index); }
    QByteArray lastLine() const { return m_lines.isEmpty() ? QByteArray() : m_lines.last(); }
    // Every byte received, an unfinished last line included.
    QByteArray raw() const { return m_raw; }
    // True once at least count lines have arrived.
    bool waitForLine(int count, int timeout = 5000);
    void clear();
    // Takes the last line out of the record (a test's own marker line, say).
    QByteArray takeLastLine() { return m_lines.isEmpty() ? QByteArray() : m_lines.takeLast(); }

    // sendLine adds CR LF; sendBytes sends exactly what it is given. False without a client.
    bool sendLine(const QByteArray &line);
    bool sendBytes(const QByteArray &bytes);

    // Called for every line received, after it is recorded: a way to answer as the server would.
    using Responder = std::function<void(ScriptedServer &server, const QByteArray &line)>;
    void setResponder(Responder responder) { m_responder = std::move(responder); }

signals:
    void lineReceived(const QByteArray &line);

private:
    void acceptClient();
    void readClient();

    QTcpServer *m_server = nullptr;
    QTcpSocket *m_client = nullptr;
    int m_connections = 0;
    QByteArray m_raw;
    QByteArray m_pending;
    QByteArrayList m_lines;
    Responder m_responder;
};
