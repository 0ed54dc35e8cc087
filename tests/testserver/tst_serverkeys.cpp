// The stand-in server's password keys, in this process so that the keys it derives can be
// counted: a connection gone before its turn costs no key, a flood from one address leaves the
// others their turn, and a nick nobody has costs the key a wrong password costs.
#include "Accounts.h"
#include "TestServer.h"
#include "WaitFor.h"

#include <QStringEncoder>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <vector>

using Sockets = std::vector<std::unique_ptr<QTcpSocket>>;

namespace {

const QHostAddress Flooder(QStringLiteral("127.0.0.1"));
const QHostAddress Other(QStringLiteral("127.0.0.2"));

const QByteArray WrongLogin = "PROTOCOL\t2.1\r\nLOGIN\tbob\twrong\r\n";

QByteArray refusal()
{
    return "NAK\t" +
           QStringEncoder("windows-1252").encode(u"Pseudo inconnu ou mot de passe incorrect.") +
           "\r\n";
}

QByteArray received(QTcpSocket *socket)
{
    return socket->peek(socket->bytesAvailable());
}

// Greeting, protocol accepted: the server has read the line after them too.
bool protocolAccepted(QTcpSocket *socket)
{
    return received(socket).startsWith("ACK\r\nACK\r\n");
}

bool refused(QTcpSocket *socket)
{
    return received(socket) == "ACK\r\nACK\r\n" + refusal();
}

qsizetype countWhere(const Sockets &sockets, bool (*holds)(QTcpSocket *))
{
    return std::count_if(sockets.cbegin(), sockets.cend(),
                         [&](const auto &s) { return holds(s.get()); });
}

} // namespace

class ServerKeysTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void connectionGoneBeforeItsTurnCostsNoKey();
    void otherAddressServedDuringFlood();
    void unknownNickCostsAKey_data();
    void unknownNickCostsAKey();

private:
    // Connections from one address, each sending bytes once it is up.
    Sockets openMany(int count, const QHostAddress &from, const QByteArray &bytes);
    bool allProtocolsAccepted(const Sockets &sockets);

    QTemporaryDir m_dir;
    std::unique_ptr<Accounts> m_accounts;
    std::unique_ptr<TestServer> m_server;
};

void ServerKeysTest::init()
{
    QFile file(m_dir.filePath("accounts.txt"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("alice\tsecret\tF\t1\t1\nbob\tsecret\tH\t1\t1\n");
    file.close();
    m_accounts = std::make_unique<Accounts>();
    QString error;
    QVERIFY2(m_accounts->load(file.fileName(), &error), qPrintable(error));
    m_server = std::make_unique<TestServer>(m_accounts.get(), TestServer::Options{});
    QVERIFY(m_server->listen(QHostAddress::LocalHost, 0));
}

void ServerKeysTest::cleanup()
{
    m_server.reset();
    m_accounts.reset();
}

Sockets ServerKeysTest::openMany(int count, const QHostAddress &from, const QByteArray &bytes)
{
    Sockets sockets;
    for (int i = 0; i < count; ++i) {
        auto socket = std::make_unique<QTcpSocket>();
        socket->bind(from);
        socket->connectToHost(QHostAddress::LocalHost, m_server->port());
        socket->write(bytes); // goes out once connected
        sockets.push_back(std::move(socket));
    }
    return sockets;
}

bool ServerKeysTest::allProtocolsAccepted(const Sockets &sockets)
{
    return waitUntil(
        [&] { return countWhere(sockets, protocolAccepted) == qsizetype(sockets.size()); });
}

// Connections that ask for a key and hang up while others from their address are served first:
// their turn comes after they are gone, and no key is derived for them.
void ServerKeysTest::connectionGoneBeforeItsTurnCostsNoKey()
{
    constexpr int Ahead = 100;
    constexpr int Gone = 20;
    const Sockets ahead = openMany(Ahead, Flooder, WrongLogin);
    QVERIFY(allProtocolsAccepted(ahead));
    const Sockets gone = openMany(Gone, Flooder, WrongLogin);
    QVERIFY(allProtocolsAccepted(gone));
    for (const auto &socket : gone)
        socket->abort();
    const Sockets last = openMany(1, Flooder, WrongLogin);

    QVERIFY(waitUntil([&] { return refused(last.front().get()); }, 30000));
    QVERIFY(waitUntil([&] { return countWhere(ahead, refused) == Ahead; }));
    QCOMPARE(m_server->keysDerived(), quint64(Ahead + 1));
}

// While one address floods the server with wrong logins, a login from another one is answered
// long before the flood's.
void ServerKeysTest::otherAddressServedDuringFlood()
{
    constexpr int Flood = 200;
    const Sockets flood = openMany(Flood, Flooder, WrongLogin);
    QVERIFY(allProtocolsAccepted(flood));
    const Sockets other = openMany(1, Other, "PROTOCOL\t2.1\r\nLOGIN\talice\tsecret\r\n");
    QTcpSocket *alice = other.front().get();

    QVERIFY(waitUntil([&] { return received(alice) == "ACK\r\nACK\r\nACK\r\n"; }, 30000));
    const qsizetype answered = countWhere(flood, refused);
    QVERIFY2(answered < Flood / 2,
             qPrintable(QStringLiteral("%1 of the flood answered first").arg(answered)));
    QCOMPARE(alice->localAddress(), Other);
    QVERIFY(waitUntil([&] { return countWhere(flood, refused) == Flood; }, 30000));
}

void ServerKeysTest::unknownNickCostsAKey_data()
{
    QTest::addColumn<QByteArray>("nick");

    QTest::newRow("wrong password") << QByteArray("bob");
    QTest::newRow("unknown nick") << QByteArray("nobody");
}

void ServerKeysTest::unknownNickCostsAKey()
{
    QFETCH(QByteArray, nick);
    const Sockets one = openMany(1, Flooder, "PROTOCOL\t2.1\r\nLOGIN\t" + nick + "\twrong\r\n");
    QVERIFY(waitUntil([&] { return refused(one.front().get()); }));
    QCOMPARE(m_server->keysDerived(), quint64(1));
}

QTEST_GUILESS_MAIN(ServerKeysTest)
#include "tst_serverkeys.moc"
