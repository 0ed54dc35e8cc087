// The line transport: framing of received bytes, Send, and the socket's events over loopback.
#include "AnsiText.h"
#include "BufferSocket.h"
#include "LiveLink.h"
#include "PNXSocketBase.h"

#include <QTest>

namespace {

// The most text without a line end that a read may leave behind.
constexpr qsizetype Bound = 4 * 1024 * 1024;

// The transport alone: every framed line written down with its count and all six fields.
class FramingProbe : public TPNXSocketBase
{
public:
    // The probe keeps the pointer it hands to the base, so a test can feed or drop the connection
    // and watch the result on the same object.
    explicit FramingProbe(BufferSocket *socket) : TPNXSocketBase(socket), socket(socket) {}

    BufferSocket *socket;
    QStringList lines;
    std::function<void(const TCommBloc &)> onLine;

    // Errors and ends of a connection go into the same list as the lines, so one comparison also
    // checks the order between them.
    void ConnectionError(const QString &Msg) override { lines.append("ConnectionError " + Msg); }
    void Disconnected() override { lines.append("Disconnected"); }
    void CommandReceived(TCommBloc &Bloc) override
    {
        // All the fields are copied, not just the first Count, so a value left over from an
        // earlier, longer line would show in the list.
        QStringList fields(std::begin(Bloc.Fields), std::end(Bloc.Fields));
        // Six fields give five bars whatever the count: MSG and un with four empty fields become
        // "2:MSG|un||||".
        lines.append(QString::number(Bloc.Count) + u':' + fields.join(u'|'));
        // The hook runs after the line is written down, so lines fed from inside it land behind
        // the line that caused them.
        if (onLine)
            onLine(Bloc);
    }
};

} // namespace

class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    void framing_data();
    void framing();
    void longLineAcrossManyReads();
    void nestedReadDispatchesEachLineOnce();
    void textPastTheBoundEndsTheConnection_data();
    void textPastTheBoundEndsTheConnection();
    void lineAtTheBoundIsFramed_data();
    void lineAtTheBoundIsFramed();
    void connectForgetsTheOldConnection();
    void openRefusedIsUnreachable();
    void disconnectWhileIdleIsSilent();
    void sendWhileClosedGoesNowhere();

    void everyByteSurvivesTheWire();
    void unreachableServer();
    void relayWithoutHostIsUnreachable();
    void peerCloseAfterLastLines();
    void disconnectEndsAtOnceAndFlushes();
    void serverFloodEndsTheConnection();
};

// Each read is followed by "/" in the expected list, so the read that dispatches a line shows.
void TestTransport::framing_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("rest");

    // JOI has no line end yet and waits in the buffer, so the first "/" follows two lines and
    // JOINED appears once NED has come.
    QTest::newRow("two and a half lines in one read")
        << QByteArrayList{"MSG\tun\r\nDEL\tbob\r\nJOI", "NED\tsalon\r\n"}
        << QStringList{"2:MSG|un||||", "2:DEL|bob||||", "/", "2:JOINED|salon||||", "/"} << "";
    // A CR that ends a read may be text or half a line end; the LF opening the next read settles
    // it, so MSG is dispatched only there.
    QTest::newRow("CR LF split across reads")
        << QByteArrayList{"MSG\tx\r", "\nPING\r\n"}
        << QStringList{"/", "2:MSG|x||||", "1:PING|||||", "/"} << "";
    // The first line fills six fields and the second only four; the two empty places at its end
    // show that d and e do not linger.
    QTest::newRow("fewer fields after more")
        << QByteArrayList{"RCV-WRITEPV\ta\tb\tc\td\te\r\nNEW\tn\tN\t25\r\n"}
        << QStringList{"6:RCV-WRITEPV|a|b|c|d|e", "4:NEW|n|N|25||", "/"} << "";
    QTest::newRow("ACK alone") << QByteArrayList{"ACK\r\n"} << QStringList{"1:ACK|||||", "/"} << "";
    // Splitting stops at the sixth field, which takes the remaining text with its tabs, so Count
    // stays at 6 for eight values.
    QTest::newRow("more than six fields join the sixth")
        << QByteArrayList{"X\t1\t2\t3\t4\t5\t6\t7\r\nDEL\tbob\r\n"}
        << QStringList{"6:X|1|2|3|4|5\t6\t7", "2:DEL|bob||||", "/"} << "";
    // A line without text is still dispatched, with a count of 1 and an empty first field.
    QTest::newRow("empty line") << QByteArrayList{"\r\n\r\n"}
                                << QStringList{"1:|||||", "1:|||||", "/"} << "";
    // An empty field keeps its place between two tabs, and a tab at the end of the line opens one
    // more field: "MSG\t" counts 2.
    QTest::newRow("empty fields") << QByteArrayList{"NEW\tnick\t\tN\r\nMSG\t\r\n"}
                                  << QStringList{"4:NEW|nick||N||", "2:MSG|||||", "/"} << "";
    // Only the pair CR LF ends a line. Of the two CRs at the end, the first stays in the field and
    // the second belongs to the line end.
    QTest::newRow("bare CR and LF are text") << QByteArrayList{"MSG\ta\rb\nc\n\r\r\n"}
                                             << QStringList{"2:MSG|a\rb\nc\n\r||||", "/"} << "";
    // The LF at the very start has no character before it, so the search must go on past it to the
    // real line end.
    QTest::newRow("LF first, CR LF later")
        << QByteArrayList{"\nMSG\tx\r\n"} << QStringList{"2:\nMSG|x||||", "/"} << "";
    // Bytes are read as Windows-1252: 0x80 is the euro sign and 0x9f is U+0178, while 0x81, which
    // has no character there, becomes U+0081.
    QTest::newRow("bytes outside ASCII")
        << QByteArrayList{"MSG\tCaf\xe9 \x80\x81\x9f\xff\r\n"}
        << QStringList{QString::fromUtf16(u"2:MSG|Caf\u00e9 \u20ac\u0081\u0178\u00ff||||"), "/"}
        << "";
    QTest::newRow("nothing complete") << QByteArrayList{"RCV-WRITE\tbob", "\tH\r"}
                                      << QStringList{"/", "/"} << "RCV-WRITE\tbob\tH\r";
    QByteArrayList bytewise;
    for (char c : QByteArray("RCV-WRITE\tbob\tH\tP0\tsalut\r\nCLOSE\r\n"))
        bytewise.append(QByteArray(1, c));
    QStringList perByte;
    // The first line takes bytes 0 to 25, its LF being byte 25, so its entry goes in front of the
    // "/" of that read.
    for (int i = 0; i < bytewise.size(); ++i) {
        if (i == 25)
            perByte.append("5:RCV-WRITE|bob|H|P0|salut|");
        perByte.append("/");
    }
    // The LF of CLOSE is the last byte of all, so its entry belongs just before the final "/".
    perByte.insert(perByte.size() - 1, "1:CLOSE|||||");
    QTest::newRow("lines cut at every byte") << bytewise << perByte << "";
}

void TestTransport::framing()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(QStringList, expected);
    QFETCH(QString, rest);
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    socket->connectNow();
    for (const QByteArray &read : reads) {
        socket->feed(read);
        probe.lines.append("/");
    }
    QCOMPARE(probe.lines, expected);
    QCOMPARE(probe.RecvBuffer, rest);
}

void TestTransport::longLineAcrossManyReads()
{
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    socket->connectNow();
    // Each piece ends in a CR and the next begins with x, so every read stops at a possible half
    // line end that turns out to be text.
    const QByteArray piece = QByteArray(1023, 'x') + '\r';
    socket->feed("MSG\t");
    for (int i = 0; i < 1024; ++i)
        socket->feed(piece);
    QVERIFY(probe.lines.isEmpty());
    QCOMPARE(probe.RecvBuffer.size(), 4 + 1024 * 1024);
    // This LF pairs with the CR of the last piece. That CR is then part of the line end, which is
    // why the expected text is chopped by one.
    socket->feed("\nDEL\tbob\r\n");
    const QString text = QString::fromLatin1(piece.repeated(1024).chopped(1));
    QCOMPARE(probe.lines, (QStringList{"2:MSG|" + text + "||||", "2:DEL|bob||||"}));
    QVERIFY(probe.RecvBuffer.isEmpty());
}

// A line's event may run a nested event loop that reads again: the lines left in the buffer and
// the new ones are dispatched inside it, each once and in order; the outer read then stops.
void TestTransport::nestedReadDispatchesEachLineOnce()
{
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    socket->connectNow();
    // The test on "1" makes the hook feed once only; the lines dispatched by the nested read pass
    // through it without feeding more.
    probe.onLine = [&](const TCommBloc &Bloc) {
        if (Bloc.Fields[1] == "1")
            socket->feed("MSG\t3\r\nMSG\t4");
    };
    socket->feed("MSG\t1\r\nMSG\t2\r\n");
    socket->feed("\r\n");
    QCOMPARE(probe.lines,
             (QStringList{"2:MSG|1||||", "2:MSG|2||||", "2:MSG|3||||", "2:MSG|4||||"}));
    QVERIFY(probe.RecvBuffer.isEmpty());
}

// The lines before the flood are dispatched; then the connection ends as a lost one, its buffer
// emptied, also when the flood comes in a read nested in a line's event. A line past the bound
// counts as a flood whether its end has come or not, however the reads cut it.
void TestTransport::textPastTheBoundEndsTheConnection_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    QTest::addColumn<bool>("nested");
    QTest::addColumn<QStringList>("expected");

    const QByteArray flood(Bound + 1, 'x');
    const QStringList expected{"2:MSG|avant||||", "2:MSG|après||||", "Disconnected"};
    QTest::newRow("in the read of the last lines")
        << QByteArrayList{"MSG\tavant\r\nMSG\tapr\xe8s\r\n" + flood} << false << expected;
    QByteArrayList pieces{"MSG\tavant\r\nMSG\tapr\xe8s\r\n"};
    for (int i = 0; i < 5; ++i)
        pieces.append(QByteArray(Bound / 4, 'x'));
    QTest::newRow("over many reads") << pieces << false << expected;
    QTest::newRow("in a nested read")
        << QByteArrayList{"MSG\tavant\r\nMSG\tapr\xe8s\r\n"} << true << expected;

    const QByteArray before = "MSG\tavant\r\nMSG\tapr\xe8s\r\n";
    const QByteArray after = "\r\nMSG\tplus tard\r\n";
    QTest::newRow("a whole line in one read")
        << QByteArrayList{before + flood + after} << false << expected;
    QTest::newRow("a whole line split across two reads")
        << QByteArrayList{before + flood.left(Bound / 2), flood.mid(Bound / 2) + after} << false
        << expected;
    QByteArrayList quarters{before};
    for (qsizetype from = 0; from < flood.size(); from += Bound / 4)
        quarters.append(flood.mid(from, Bound / 4));
    quarters.last() += after;
    QTest::newRow("a whole line over many reads, its end with the last piece")
        << quarters << false << expected;
    QTest::newRow("a whole line whose CR and LF come apart")
        << QByteArrayList{before + flood + '\r', after.mid(1)} << false << expected;
}

void TestTransport::textPastTheBoundEndsTheConnection()
{
    QFETCH(QByteArrayList, reads);
    QFETCH(bool, nested);
    QFETCH(QStringList, expected);
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    socket->connectNow();
    if (nested) {
        probe.onLine = [&](const TCommBloc &Bloc) {
            if (Bloc.Fields[1] == "avant")
                socket->feed(QByteArray(Bound + 1, 'x'));
        };
    }
    // A closed socket reads nothing more.
    for (const QByteArray &read : reads) {
        if (socket->isOpen())
            socket->feed(read);
    }
    QCOMPARE(probe.lines, expected);
    QVERIFY(probe.RecvBuffer.isEmpty());
    QVERIFY(!probe.Connected);
    QVERIFY(!socket->isOpen());
}

void TestTransport::lineAtTheBoundIsFramed_data()
{
    QTest::addColumn<QByteArrayList>("reads");
    const QByteArray line(Bound, 'x');
    QTest::newRow("its end in the next read") << QByteArrayList{line, "\r\n"};
    QTest::newRow("its CR with it, its LF in the next read") << QByteArrayList{line + '\r', "\n"};
    QTest::newRow("in one read") << QByteArrayList{line + "\r\n"};
}

void TestTransport::lineAtTheBoundIsFramed()
{
    QFETCH(QByteArrayList, reads);
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    socket->connectNow();
    qsizetype held = 0;
    for (const QByteArray &read : reads) {
        socket->feed(read);
        QVERIFY(probe.Connected);
        held += read.size();
        if (&read != &reads.last())
            QCOMPARE(probe.RecvBuffer.size(), held);
    }
    QCOMPARE(probe.lines.size(), 1);
    QCOMPARE(probe.lines[0].size(), 2 + Bound + 5);
    QVERIFY(probe.RecvBuffer.isEmpty());
    // The room the line took goes back once it is dispatched.
    QCOMPARE(probe.RecvBuffer.capacity(), 0);
}

void TestTransport::connectForgetsTheOldConnection()
{
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    socket->connectNow();
    probe.Send("LOGIN", "bob", "secret");
    socket->feed("MSG\thalf a li");
    socket->dropNow();
    QCOMPARE(probe.lines, QStringList{"Disconnected"});
    QVERIFY(!probe.Connected);
    socket->connectNow();
    QVERIFY(probe.Connected);
    QVERIFY(probe.LastCommand.isEmpty() && probe.LastArg == QString() &&
            probe.RecvBuffer.isEmpty());
    socket->feed("ne\r\nMSG\tok\r\n");
    QCOMPARE(probe.lines, (QStringList{"Disconnected", "1:ne|||||", "2:MSG|ok||||"}));
}

void TestTransport::openRefusedIsUnreachable()
{
    TempSettings settings;
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    socket->refuseOpen = true;
    // The refusal is reported before Connect returns; no event loop runs in this test.
    probe.Connect();
    QCOMPARE(probe.lines, QStringList{"ConnectionError Serveur Bavardia injoignable"});
    socket->refuseOpen = false;
    probe.Connect();
    socket->feedError(); // an attempt that fails later
    socket->Close();     // and the component ending it: no Disconnected
    QCOMPARE(probe.lines, (QStringList{"ConnectionError Serveur Bavardia injoignable",
                                       "ConnectionError Serveur Bavardia injoignable"}));
    QCOMPARE(socket->Host, QStringLiteral(PNX_DEFAULT_HOST_FOR_TESTS));
    QCOMPARE(socket->Port, 1771);
}

void TestTransport::disconnectWhileIdleIsSilent()
{
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    // Nothing is connected yet, so this call leaves no entry. Of the two calls further down only
    // the first ends a connection, which makes one Disconnected in all.
    probe.Disconnect();
    socket->connectNow();
    socket->feedError(); // on an established connection: dropped
    probe.Disconnect();
    probe.Disconnect();
    QCOMPARE(probe.lines, QStringList{"Disconnected"});
}

void TestTransport::sendWhileClosedGoesNowhere()
{
    auto *socket = new BufferSocket;
    FramingProbe probe(socket);
    probe.Send("QUERY", "users");
    QVERIFY(socket->sent().isEmpty());
    QCOMPARE(probe.LastCommand, "QUERY");
    QCOMPARE(probe.LastArg, TArg("users"));
}

// Every byte but the line end crosses the real socket both ways unchanged, except that a CR or a
// NUL inside a field goes out as a space: no field the client sends holds a line break or ends
// early for a server that reads C strings.
void TestTransport::everyByteSurvivesTheWire()
{
    LiveLink live;
    QVERIFY(live.open());
    QByteArray bytes;
    for (int b = 0; b < 256; ++b) {
        if (b != '\t' && b != '\n')
            bytes.append(char(b));
    }
    QVERIFY(live.server.sendLine("MSG\t" + bytes));
    QTRY_COMPARE(live.link.events.size(), 1);
    QCOMPARE(live.link.events[0], "ServerMessage(" + FromAnsi(bytes) + ")");
    QCOMPARE(FromAnsi(bytes).size(), bytes.size());
    live.link.Send("WRITE", "P0", FromAnsi(bytes));
    QVERIFY(live.server.waitForLine(1));
    QCOMPARE(live.server.raw(),
             "WRITE\tP0\t" + QByteArray(bytes).replace('\r', ' ').replace('\0', ' ') + "\r\n");
}

void TestTransport::unreachableServer()
{
    LiveLink live;
    const QString endpoint = live.server.endpoint();
    // The endpoint is read first and then closed, which gives an address where nothing listens any
    // more.
    live.server.stopListening();
    live.settings.set("Proxy", endpoint);
    live.link.Connect();
    QTRY_COMPARE(live.link.events, QStringList{"ConnectionError(Serveur Bavardia injoignable)"});
    QVERIFY(!live.link.Connected);
}

void TestTransport::relayWithoutHostIsUnreachable()
{
    LiveLink live;
    // The port is one that listens, so the missing host alone makes the attempt fail. The error is
    // compared at once, without waiting.
    live.settings.set("Proxy", ":" + QString::number(live.server.port()));
    live.link.Connect();
    QCOMPARE(live.link.events, QStringList{"ConnectionError(Serveur Bavardia injoignable)"});
}

// What the server sent before closing is dispatched before the end of the connection; the
// error that comes with the close is not reported.
void TestTransport::peerCloseAfterLastLines()
{
    LiveLink live;
    QVERIFY(live.open());
    QVERIFY(live.server.sendLine("MSG\tau revoir"));
    live.server.closeClient();
    QTRY_COMPARE(live.link.events, (QStringList{"ServerMessage(au revoir)", "Disconnected"}));
    QVERIFY(!live.link.Connected);
}

void TestTransport::disconnectEndsAtOnceAndFlushes()
{
    LiveLink live;
    QVERIFY(live.open());
    live.link.Quit();
    live.link.Disconnect();
    // Compared without waiting: Disconnected is reported inside Disconnect, while the QUIT sent
    // just before must still reach the server.
    QCOMPARE(live.link.events, QStringList{"Disconnected"});
    QVERIFY(!live.link.Connected);
    QVERIFY(live.server.waitForDisconnect());
    QCOMPARE(live.server.raw(), "QUIT\r\n");
    QVERIFY(live.open()); // a new attempt works after it
    QCOMPARE(live.server.connections(), 2);
}

// A peer that sends text without end is cut off: the client closes the connection itself.
void TestTransport::serverFloodEndsTheConnection()
{
    LiveLink live;
    QVERIFY(live.open());
    QVERIFY(live.server.sendLine("MSG\tavant"));
    QVERIFY(live.server.sendBytes(QByteArray(Bound + 1024, 'x')));
    QTRY_COMPARE(live.link.events, (QStringList{"ServerMessage(avant)", "Disconnected"}));
    QVERIFY(!live.link.Connected);
    QVERIFY(live.link.RecvBuffer.isEmpty());
    // The server has not closed anything itself here, so the end it sees comes from the client.
    QVERIFY(live.server.waitForDisconnect());
}

QTEST_MAIN(TestTransport)
#include "tst_transport.moc"
