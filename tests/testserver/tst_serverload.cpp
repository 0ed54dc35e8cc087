// The stand-in server under the loads a user trying the client meets: a burst of connections
// during a login flood. Every case has another client that must still be served.
#include "RawPeer.h"
#include "TestServerProcess.h"
#include "WaitFor.h"

#include <QStringEncoder>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <vector>

using Fields = QList<QByteArray>;
using Sockets = std::vector<std::unique_ptr<QTcpSocket>>;

namespace {

QByteArray ansi(const char *utf8)
{
    return QStringEncoder("windows-1252").encode(QString::fromUtf8(utf8));
}

// What the socket has received and nobody has read yet.
QByteArray received(QTcpSocket *socket)
{
    return socket->peek(socket->bytesAvailable());
}

bool every(const Sockets &sockets, const std::function<bool(QTcpSocket *)> &holds)
{
    return std::all_of(sockets.cbegin(), sockets.cend(),
                       [&](const auto &s) { return holds(s.get()); });
}

qsizetype countWhere(const Sockets &sockets, const std::function<bool(QTcpSocket *)> &holds)
{
    return std::count_if(sockets.cbegin(), sockets.cend(),
                         [&](const auto &s) { return holds(s.get()); });
}

bool isConnected(QTcpSocket *socket)
{
    return socket->state() == QAbstractSocket::ConnectedState;
}

const QByteArray WrongPassword = ansi("Pseudo inconnu ou mot de passe incorrect.");

} // namespace

class ServerLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void burstOfConnectionsDuringLoginFlood();

private:
    std::unique_ptr<RawPeer> loggedIn(const QByteArray &nick);
    std::unique_ptr<RawPeer> inWelcomeRoom(const QByteArray &nick);
    // Connections opened at once; each sends its first bytes as soon as it is up.
    Sockets openMany(int count, const QByteArray &first = {});

    TestServerProcess m_server{QStringLiteral(PNX_TESTSERVER)};
};

void ServerLoadTest::init()
{
    QVERIFY(m_server.start("alice\tsecret\tF\t1\t1\t25\tF\tParis\n"
                           "bob\tsecret\tH\t1\t1\t30\tH\tLyon\n"
                           "root\tsecret\tA\t0\t0\n"));
}

void ServerLoadTest::cleanup()
{
    m_server.stop();
}

std::unique_ptr<RawPeer> ServerLoadTest::loggedIn(const QByteArray &nick)
{
    auto peer = std::make_unique<RawPeer>();
    if (!peer->open(m_server.port()) || !peer->logIn(nick, "secret"))
        return nullptr;
    return peer;
}

std::unique_ptr<RawPeer> ServerLoadTest::inWelcomeRoom(const QByteArray &nick)
{
    auto peer = loggedIn(nick);
    if (peer) {
        peer->send({"ENTER"});
        peer->drain("2.7"); // the room and its members
    }
    return peer;
}

Sockets ServerLoadTest::openMany(int count, const QByteArray &first)
{
    Sockets sockets;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->connectToHost(QHostAddress::LocalHost, m_server.port());
        if (!first.isEmpty())
            socket->write(first); // goes out once connected
        sockets.push_back(std::move(socket));
    }
    return sockets;
}

void ServerLoadTest::burstOfConnectionsDuringLoginFlood()
{
    auto chatter = inWelcomeRoom("alice");
    QVERIFY(chatter);
    const Sockets flood = openMany(300, "PROTOCOL\t2.1\r\nLOGIN\tbob\twrong\r\n");
    QVERIFY(waitUntil([&] { return every(flood, isConnected); }));

    // While the server is held it takes no connection: the system keeps them all for it.
    QVERIFY(m_server.pause());
    const Sockets burst = openMany(500);
    const bool allAccepted = waitUntil([&] { return every(burst, isConnected); });
    const qsizetype accepted = countWhere(burst, isConnected);
    QVERIFY(m_server.resume());
    QVERIFY2(allAccepted, qPrintable(QStringLiteral("%1 of 500 connected").arg(accepted)));

    const Fields line{"RCV-WRITE", "alice", "F", "P0", ansi("Toujours là ?")};
    QCOMPARE(chatter->ask({"WRITE", "P0", ansi("Toujours là ?")}), line);
    const auto greeted = [](QTcpSocket *s) { return received(s) == "ACK\r\n"; };
    QVERIFY2(waitUntil([&] { return every(burst, greeted); }),
             qPrintable(QStringLiteral("%1 of 500 greeted").arg(countWhere(burst, greeted))));
    const QByteArray refusal = "ACK\r\nACK\r\nNAK\t" + WrongPassword + "\r\n";
    const auto refused = [&](QTcpSocket *s) { return received(s) == refusal; };
    QVERIFY2(waitUntil([&] { return every(flood, refused); }),
             qPrintable(QStringLiteral("%1 of 300 refused").arg(countWhere(flood, refused))));
    QVERIFY(chatter->nothingPending("2.7"));
}

QTEST_GUILESS_MAIN(ServerLoadTest)
#include "tst_serverload.moc"
