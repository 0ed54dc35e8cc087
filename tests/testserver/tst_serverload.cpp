// The stand-in server under the loads a user trying the client meets: a burst of connections
// during a login flood, members that stop reading, bytes that trickle in. Every case has another
// client that must still be served.
#include "RawPeer.h"
#include "TestServerProcess.h"
#include "WaitFor.h"

#include <QStringEncoder>
#include <QTcpSocket>
#include <QtTest>
#include <memory>
#include <sys/resource.h>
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

// AddressSanitizer holds freed memory back for a while: there the peak tells nothing.
#if defined(__SANITIZE_ADDRESS__)
#define PNX_UNDER_ASAN
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PNX_UNDER_ASAN
#endif
#endif
#ifdef PNX_UNDER_ASAN
constexpr bool PeakIsLiveMemory = false;
#else
constexpr bool PeakIsLiveMemory = true;
#endif

} // namespace

class ServerLoadTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void burstOfConnectionsDuringLoginFlood();
    void passwordChecksLeaveOthersServed();
    void memberThatStopsReadingIsDropped_data();
    void memberThatStopsReadingIsDropped();
    void endedMemberThatDoesNotReadLeavesAtOnce_data();
    void endedMemberThatDoesNotReadLeavesAtOnce();
    void trickledBytesMakeEachLineOnce();

private:
    std::unique_ptr<RawPeer> loggedIn(const QByteArray &nick);
    std::unique_ptr<RawPeer> inWelcomeRoom(const QByteArray &nick);
    // A member who logs in and enters a room (the welcome room by default), then never reads.
    std::unique_ptr<QTcpSocket> silentMember(const QByteArray &nick, const QByteArray &room = {});
    // Connections opened at once; each sends its first bytes as soon as it is up.
    Sockets openMany(int count, const QByteArray &first = {});

    TestServerProcess m_server{QStringLiteral(PNX_TESTSERVER)};
};

// A burst holds some 800 sockets on each side: more than a default soft limit leaves room for.
// The stand-in server started afterwards inherits the raised limit.
void ServerLoadTest::initTestCase()
{
    rlimit Files{};
    QVERIFY(getrlimit(RLIMIT_NOFILE, &Files) == 0);
    Files.rlim_cur = Files.rlim_max;
    QVERIFY(setrlimit(RLIMIT_NOFILE, &Files) == 0);
}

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

std::unique_ptr<QTcpSocket> ServerLoadTest::silentMember(const QByteArray &nick,
                                                         const QByteArray &room)
{
    auto socket = std::make_unique<QTcpSocket>();
    socket->setReadBufferSize(1); // once one byte waits unread, nothing more is taken
    socket->connectToHost(QHostAddress::LocalHost, m_server.port());
    socket->write("PROTOCOL\t2.1\r\nLOGIN\t" + nick + "\tsecret\r\n");
    socket->write(room.isEmpty() ? QByteArray("ENTER\r\n") : "JOIN\t" + room + "\r\n");
    return socket;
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

void ServerLoadTest::passwordChecksLeaveOthersServed()
{
    constexpr int Wrong = 50;
    auto chatter = inWelcomeRoom("alice");
    QVERIFY(chatter);
    QTcpSocket flooder;
    flooder.connectToHost(QHostAddress::LocalHost, m_server.port());
    QByteArray lines = "PROTOCOL\t2.1\r\n";
    for (int i = 0; i < Wrong; ++i)
        lines += "LOGIN\tbob\twrong\r\n";
    // Each answer waits for the one before: the account exists before the login, and so on;
    // and more than the server reads at once waits behind them.
    lines += "REGISTER\tzed\tpw1\r\nLOGIN\tzed\tpw1\r\nSET\tPASS\tpw2\r\nQUERY\tACCOUNT\r\n";
    constexpr int Queries = 5000;
    lines += QByteArray("QUERY\tparlenox\r\n").repeated(Queries);
    flooder.write(lines);
    const auto linesIn = [&] { return received(&flooder).count("\r\n"); };
    QVERIFY(waitUntil([&] { return linesIn() >= 3; })); // greeting, protocol, a first refusal

    const Fields line{"RCV-WRITE", "alice", "F", "P0", "hop"};
    QCOMPARE(chatter->ask({"WRITE", "P0", "hop"}), line);
    const qsizetype answeredMeanwhile = linesIn() - 2;
    QVERIFY2(answeredMeanwhile < Wrong,
             qPrintable(QStringLiteral("%1 refusals before the line").arg(answeredMeanwhile)));

    QByteArray expected = "ACK\r\nACK\r\n";
    for (int i = 0; i < Wrong; ++i)
        expected += "NAK\t" + WrongPassword + "\r\n";
    expected += "ACK\r\nACK\r\nACK\r\nINFO\tX\t1\t1\r\n";
    expected += QByteArray("INFO\t2.7\r\n").repeated(Queries);
    QVERIFY(waitUntil([&] { return linesIn() >= Wrong + 6 + Queries; }));
    QCOMPARE(received(&flooder), expected);
}

void ServerLoadTest::memberThatStopsReadingIsDropped_data()
{
    QTest::addColumn<bool>("ownLines"); // he talks alone in a room of his own, or others talk

    QTest::newRow("others' lines") << false;
    QTest::newRow("his own lines") << true;
}

void ServerLoadTest::memberThatStopsReadingIsDropped()
{
    QFETCH(bool, ownLines);
    auto other = inWelcomeRoom("alice");
    QVERIFY(other);
    const auto silent = silentMember("bob", ownLines ? "Silence" : "");
    if (!ownLines)
        QVERIFY(!other->expect({"NEW", "bob"}).isEmpty());

    const qint64 before = m_server.peakMemoryKiB();
    QVERIFY(before > 0);
    // Far more for him than any queue should hold: 48 MiB of room lines.
    const QByteArray text(32 * 1024, 'x');
    constexpr int Lines = 1536;
    if (ownLines) {
        for (int i = 0; i < Lines; ++i)
            silent->write("WRITE\tP0\t" + text + "\r\n");
        QVERIFY2(waitUntil([&] { return silent->state() == QAbstractSocket::UnconnectedState; }),
                 "the member who reads nothing is still there");
    } else {
        // Each line read back by the other before the next.
        const Fields echo{"RCV-WRITE", "alice", "F", "P0", text};
        bool left = false;
        for (int i = 0; i < Lines; ++i) {
            other->send({"WRITE", "P0", text});
            QList<Fields> seen;
            QVERIFY(other->waitFor(echo, &seen));
            left = left || seen.contains(Fields{"DEL", "bob"});
        }
        QVERIFY2(left, "the member who reads nothing is still there");
    }
    // The other is still served; he is gone, and so is his room.
    QCOMPARE(other->ask({"QUERY", "users"}), (Fields{"INFO", "1"}));
    QCOMPARE(other->ask({"ENUM-S"}), (Fields{"ENUM", "Bavardia Accueil", "1 personne"}));
    QCOMPARE(other->next(), Fields{"END-ENUM"});
    if (PeakIsLiveMemory) {
        const qint64 grown = m_server.peakMemoryKiB() - before;
        QVERIFY2(grown < 16 * 1024,
                 qPrintable(QStringLiteral("the server grew by %1 KiB").arg(grown)));
    }
    const auto again = loggedIn("bob");
    QVERIFY2(again, "his nick is still taken");
}

void ServerLoadTest::endedMemberThatDoesNotReadLeavesAtOnce_data()
{
    QTest::addColumn<bool>("byAdministrator");
    QTest::addColumn<QByteArray>("line");

    QTest::newRow("expelled") << true << QByteArray("KICK\tbob\r\n");
    QTest::newRow("quits") << false << QByteArray("QUIT\r\n");
}

void ServerLoadTest::endedMemberThatDoesNotReadLeavesAtOnce()
{
    QFETCH(bool, byAdministrator);
    QFETCH(QByteArray, line);

    auto alice = inWelcomeRoom("alice");
    auto root = loggedIn("root");
    QVERIFY(alice && root);
    const auto silent = silentMember("bob");
    QVERIFY(!alice->expect({"NEW", "bob"}).isEmpty());
    // Lines for him fill what the system holds for his socket (a few MiB at most), and more
    // wait in the server, short of what it queues for anyone.
    const QByteArray text(32 * 1024, 'y');
    for (int i = 0; i < 120; ++i)
        QCOMPARE(alice->ask({"WRITE", "P0", text}).value(4).size(), text.size());

    if (byAdministrator)
        root->sendRaw(line);
    else
        silent->write(line);
    QVERIFY(alice->waitFor({"DEL", "bob"}));
    const auto again = loggedIn("bob");
    QVERIFY2(again, "his nick is still taken");
    QCOMPARE(alice->ask({"QUERY", "users"}), (Fields{"INFO", "3"}));
}

void ServerLoadTest::trickledBytesMakeEachLineOnce()
{
    auto other = loggedIn("alice");
    QVERIFY(other);
    QTcpSocket trickle;
    trickle.setSocketOption(QAbstractSocket::LowDelayOption, 1); // one byte, one segment
    trickle.connectToHost(QHostAddress::LocalHost, m_server.port());
    QVERIFY(waitUntil([&] { return received(&trickle) == "ACK\r\n"; }));

    // A CR alone and an LF alone stay in the line; a CR LF cut between two reads ends it.
    const QByteArray bytes = "QUERY\tparlenox\r\nDA\rN\nCE\r\n";
    for (char byte : bytes) {
        trickle.write(&byte, 1);
        trickle.flush();
        // Once the other client is answered, the server has read that byte on its own.
        QVERIFY(other->nothingPending("2.7"));
    }
    const QByteArray expected =
        "ACK\r\nINFO\t2.7\r\nMSG\t" + ansi("Commande inconnue : ") + "DA\rN\nCE\r\nINFO\t2.7\r\n";
    trickle.write("QUERY\tparlenox\r\n");
    QVERIFY(waitUntil([&] { return received(&trickle).size() >= expected.size(); }));
    QCOMPARE(received(&trickle), expected);
}

QTEST_GUILESS_MAIN(ServerLoadTest)
#include "tst_serverload.moc"
