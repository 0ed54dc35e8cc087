#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// The pnx-testserver program run for a test: it listens on 127.0.0.1 at a port the system
// chooses (--port 0) and tells it on its first output line, "listening on 127.0.0.1:PORT". The
// accounts, when given, go to a file of its own folder. The server stops with the object.
class TestServerProcess
{
public:
    explicit TestServerProcess(const QString &program);
    ~TestServerProcess();
    TestServerProcess(const TestServerProcess &) = delete;
    TestServerProcess &operator=(const TestServerProcess &) = delete;

    // Starts the server and reads its port; false when it does not start or announce a loopback
    // port in time.
    bool start(const QByteArray &accounts = {}, const QStringList &extra = {});
    void stop();
    // Stops the running server (SIGSTOP) until resume(): it then takes nothing from its sockets
    // while the system still accepts connections for it. True once the process is stopped.
    bool pause();
    bool resume();
    // The most memory the server has held at once (its resident peak), in KiB; -1 when unknown.
    qint64 peakMemoryKiB() const;

    quint16 port() const { return m_port; }
    // "127.0.0.1:<port>", the form of the "Proxy" setting that points the client here.
    QString endpoint() const;
    // The announcement, as the server wrote it.
    QByteArray listening() const { return m_listening; }

private:
    QString m_program;
    QTemporaryDir m_dir;
    QProcess m_process;
    QByteArray m_listening;
    quint16 m_port = 0;
};
