// The end of a connection as the transport sees it: raised exactly once whatever the order in
// which the socket reports the last text and the close, and whatever a line's handler does; the
// guard against an end nobody was told had begun; the pending flags a new connection starts
// from; and lines received before a loss, still waiting behind a modal window, not lost.
#include "BufferSocket.h"
#include "ClientSocket.h"
#include "RecordingLink.h"
#include "ScriptedServer.h"
#include "TempSettings.h"
#include "WaitFor.h"

#include "PNXSocketBase.h"

#include <QCoreApplication>
#include <QTcpSocket>
#include <QTest>

namespace {

// The transport alone: every line and the end written down. A "CLOSE" line makes the handler
// close the connection itself, as the connection object does.
class EndProbe : public TPNXSocketBase
{
public:
    using TPNXSocketBase::TPNXSocketBase;

    QStringList events;
    std::function<void(const QString &)> onLine;

    void ConnectionError(const QString &Msg) override { events.append("ConnectionError " + Msg); }
    void Disconnected() override { events.append(QStringLiteral("Disconnected")); }
    void CommandReceived(TCommBloc &Bloc) override
    {
        QStringList Fields(Bloc.Fields, Bloc.Fields + Bloc.Count);
        const QString Line = Fields.join(u' ');
        events.append(Line);
        if (Line == QLatin1String("CLOSE"))
            Disconnect();
        if (onLine)
            onLine(Line);
    }
};

// The protocol layer whose unexpected lines are written down instead of shown.
class QuietLink : public RecordingLink
{
public:
    using RecordingLink::RecordingLink;

protected:
    void InternalError(const TCommBloc &Bloc) override
    {
        events.append("InternalError(" + Bloc.Fields[0] + u')');
    }
};

// Lets every event already queued run, so that an end raised twice would show.
void Settle()
{
    for (int I = 0; I < 3; ++I) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

} // namespace

class TestSocketEnd : public QObject
{
    Q_OBJECT

private slots:
    void endRaisedOnce_data();
    void endRaisedOnce();
    void closedByTheProgramWhileOpening();
    void endNobodyWasToldOf();
    void connectStartsFromTheGreeting_data();
    void connectStartsFromTheGreeting();
    void linesBehindAModalSurviveTheNextConnection();
};

void TestSocketEnd::endRaisedOnce_data()
{
    QTest::addColumn<bool>("closeFirst");
    QTest::addColumn<QByteArray>("last");
    QTest::addColumn<QStringList>("events");
    const QStringList Closing{"MSG avant", "CLOSE", "Disconnected"};
    const QStringList Plain{"MSG avant", "MSG dernier", "Disconnected"};
    QTest::newRow("read first, handler closes") << false << QByteArray("CLOSE") << Closing;
    QTest::newRow("close first, handler closes") << true << QByteArray("CLOSE") << Closing;
    QTest::newRow("read first, peer closes") << false << QByteArray("MSG\tdernier") << Plain;
    QTest::newRow("close first, peer closes") << true << QByteArray("MSG\tdernier") << Plain;
}

// "Close first": the socket takes in the last text and sees the peer's close before the event
// loop has run the read it queued, as a busy dispatcher may deliver them.
void TestSocketEnd::endRaisedOnce()
{
    QFETCH(bool, closeFirst);
    QFETCH(QByteArray, last);
    QFETCH(QStringList, events);
    TempSettings Settings;
    ScriptedServer Server;
    Settings.set(QStringLiteral("Proxy"), Server.endpoint());
    EndProbe Link;
    Link.Connect();
    QVERIFY(Server.waitForClient());
    QVERIFY(waitUntil([&] { return Link.Connected; }));

    QVERIFY(Server.sendLine("MSG\tavant"));
    QVERIFY(Server.sendLine(last));
    if (closeFirst) {
        Server.closeClient();
        auto *Inner = Link.ClientSocket->findChild<QTcpSocket *>();
        QVERIFY(Inner);
        QVERIFY(Inner->waitForDisconnected(5000));
    } else {
        QVERIFY(waitUntil([&] { return Link.events.size() >= 2; }));
        Server.closeClient();
    }
    QVERIFY(waitUntil([&] { return Link.events.contains(QStringLiteral("Disconnected")); }));
    Settle();
    QCOMPARE(Link.events, events);
    QVERIFY(!Link.Connected);
    // The next connection comes up and ends like any other.
    Link.events.clear();
    Link.Connect();
    QVERIFY(waitUntil([&] { return Link.Connected; }));
    Link.Disconnect();
    QCOMPARE(Link.events, QStringList{"Disconnected"});
}

// The program gives up on an attempt still opening: no end, as nothing had begun.
void TestSocketEnd::closedByTheProgramWhileOpening()
{
    TempSettings Settings;
    ScriptedServer Server;
    Settings.set(QStringLiteral("Proxy"), Server.endpoint());
    EndProbe Link;
    Link.Connect();
    Link.Disconnect();
    Settle();
    QVERIFY(Link.events.isEmpty());
    QVERIFY(!Link.Connected);
}

// The component may report the end of an attempt that never connected, or report an end twice:
// the transport raises the end only of a connection it had seen come up, and once.
void TestSocketEnd::endNobodyWasToldOf()
{
    TempSettings Settings;
    auto *Socket = new BufferSocket;
    EndProbe Link(Socket);
    Link.Connect();
    Socket->feedError();
    emit Socket->OnDisconnect();
    QCOMPARE(Link.events, QStringList{"ConnectionError Serveur Bavardia injoignable"});
    Link.events.clear();
    Socket->connectNow();
    Socket->dropNow();
    emit Socket->OnDisconnect();
    QCOMPARE(Link.events, QStringList{"Disconnected"});
}

void TestSocketEnd::connectStartsFromTheGreeting_data()
{
    QTest::addColumn<QString>("left"); // flags the lost connection left set
    QTest::newRow("nothing due") << "";
    QTest::newRow("an answer due") << "A";
    QTest::newRow("an information due") << "I";
    QTest::newRow("a list running") << "E";
    QTest::newRow("all three") << "AEI";
}

// Whatever the last connection left due, the next one owes only the greeting: its "ACK" is
// taken as such and answered, and nothing is refused.
void TestSocketEnd::connectStartsFromTheGreeting()
{
    QFETCH(QString, left);
    TempSettings Settings;
    auto *Socket = new BufferSocket;
    QuietLink Link(Socket);
    Link.setFlags(left);
    Link.Connect();
    QCOMPARE(Link.flags(), QStringLiteral("A"));
    Socket->connectNow();
    Socket->feed("ACK\r\n");
    QCOMPARE(Link.events, QStringList{});
    QCOMPARE(Socket->takeSent(), QByteArray("PROTOCOL\t2.1\r\n"));
    Socket->feed("ACK\r\n");
    QCOMPARE(Link.events, QStringList{"ProtocolAccepted"});
}

// A line's handler opens a modal window; inside it the connection is lost and the next one comes
// up. The lines received with the first one, still waiting behind the window, are handled before
// its end is; only an unfinished line is dropped.
void TestSocketEnd::linesBehindAModalSurviveTheNextConnection()
{
    auto *Socket = new BufferSocket;
    EndProbe Link(Socket);
    Socket->connectNow();
    Link.onLine = [&](const QString &Line) {
        if (Line != QLatin1String("MSG 1"))
            return;
        Socket->dropNow();
        Socket->connectNow();
        Socket->feed("MSG\tneuf\r\n");
    };
    Socket->feed("MSG\t1\r\nMSG\t2\r\nMSG\t3\r\nMSG\tinach");
    QCOMPARE(Link.events, (QStringList{"MSG 1", "MSG 2", "MSG 3", "Disconnected", "MSG neuf"}));
    QVERIFY(Link.Connected);
    QVERIFY(Link.RecvBuffer.isEmpty());
}

QTEST_MAIN(TestSocketEnd)
#include "tst_socketend.moc"
