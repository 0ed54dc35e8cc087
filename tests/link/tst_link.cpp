// The link once the user is in: a loss and its notice, the automatic reconnection counted down by
// hand, its failures and their explanations, the restore after the re-login, the user's own
// disconnection and reconnection, and the tick's keep-alive and automatic away.
#include "ExpireDeadline.h"
#include "TalkFixture.h"
#include "WaitFor.h"

#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "Texte.h"
#include "U_Chat.h"
#include "U_EspacePerso.h"
#include "U_Repondeur.h"

#include <QTcpServer>
#include <QTest>
#include <QTimer>

namespace {

const QString Lost = QStringLiteral("red: La connexion avec le serveur a été interrompue.");
const QString Announced = QStringLiteral("blue: Reconnexion automatique en cours...");
const QString Periodic = QStringLiteral("blue: Parlenox tentera périodiquement de se reconnecter.");
const QString Unreachable = QStringLiteral("red: Reconnexion immédiate impossible.");
const QString NotDetected =
    QStringLiteral("red: Le serveur n'a pas encore détecté votre déconnexion.");
const QString Done = QStringLiteral("green: Reconnexion effectuée.");
const QString NoMoreAttempts =
    QStringLiteral("blue: Parlenox ne tentera plus de se reconnecter automatiquement.");

// Long enough for a local server's answers, short enough that a test sees it run out.
constexpr int ShortDeadlineMs = 1500;
constexpr int PingEveryMs = 100;

// Turns a style into the prefix used by the expected lines. QColor::name() gives lower-case
// "#rrggbb", hence the lower-case literals. An unlisted colour comes through as its hex name, so a
// failed comparison shows which colour was really used.
QString Describe(const TCharStyle &Style)
{
    const QString Name = ToQColor(Style.Colour).name();
    QString Text = Name == QLatin1String("#ff0000")   ? QStringLiteral("red")
                   : Name == QLatin1String("#0000ff") ? QStringLiteral("blue")
                   : Name == QLatin1String("#008000") ? QStringLiteral("green")
                                                      : Name;
    if (Style.Bold)
        Text += QStringLiteral(" bold");
    return Text;
}

// Every line of the "Options" pane as "colour[ bold]: text".
QStringList InfoLines()
{
    // Flattens the pane into strings, so that one QCOMPARE checks wording, colour, order and the
    // absence of extra lines together.
    QStringList Lines;
    const TLineStore &Infos = Chat->Infos->Lines();
    for (int Line = 0; Line < Infos.Count(); ++Line) {
        const QString Text = Infos.Text(Line).toString();
        if (Text.trimmed().isEmpty())
            continue;
        // The style of the last run stands for the whole line; a differently styled start, such as
        // a prefix, goes unnoticed. Blank lines are skipped first, so back() is asked only of
        // lines that hold text.
        const TCharStyle Last = Infos.Runs(Line).back().Style();
        // mid(1) drops the first character of the stored line, which is why the expected texts
        // start directly with their first word.
        Lines << Describe(Last) + QStringLiteral(": ") + Text.mid(1);
    }
    return Lines;
}

// Calls the timer's handler directly, so thirty ticks take no real time. A zero or negative count
// does nothing, which Attempt relies on not to loop when IdleTicks is already positive.
void Tick(int Count)
{
    for (int I = 0; I < Count; ++I)
        Chat->TimerTimer();
}

// The buttons that go grey together when the link is lost and come back together after a restore.
// Reconnexion is left out because it follows rules of its own: it is hidden during an automatic
// countdown.
QList<QToolButton *> LinkControls()
{
    return {Chat->Envoyer, Chat->Deconnexion, Chat->RafraichirListeSalons,
            Chat->RafraichirConnectes};
}

} // namespace

class TestLink : public QObject
{
    Q_OBJECT

    TalkFixture *F = nullptr;
    // What the server answers to the next LOGIN; empty: it closes the connection instead.
    QByteArray LoginReply;
    // The server answers nothing at all, or nothing to the line that starts so.
    bool Silent = false;
    QByteArray SilentAt;
    QString ClosedEndpoint;
    int DefaultDeadline = 0;

    // The server closes its end, and the wait lasts until the client has noticed. Without it a
    // test would look at the window before the loss was handled.
    bool LoseLink()
    {
        F->Server.closeClient();
        return waitUntil([] { return !ChatLink->Connected; });
    }

    // The attempt started by the last tick reaches the server, which greets it.
    bool Greet(int ConnectionsBefore, const QByteArray &Greeting = "ACK")
    {
        // The count must have risen as well as a client being there; otherwise the greeting could
        // go to the connection of before. The server speaks first in this protocol, so nothing
        // more comes from the client until this line is sent.
        return waitUntil([&] {
                   return F->Server.connections() > ConnectionsBefore && F->Server.hasClient();
               }) &&
               F->Server.sendLine(Greeting);
    }

    // One attempt: the server reachable or not, the countdown ticked out, the greeting given.
    bool Attempt(bool Reachable)
    {
        // The endpoint must be in place before the ticks, because the last of them starts the
        // attempt. The connection count is likewise read beforehand, or a quick connection would
        // already be included and Greet would wait for another.
        F->Settings.set(QStringLiteral("Proxy"), Reachable ? F->Server.endpoint() : ClosedEndpoint);
        const int Before = F->Server.connections();
        // Ticks out exactly what is left of the countdown: 30 ticks from -30, 20 from -20. If the
        // counter is not negative no tick runs, and the check below reports that no attempt began.
        Tick(-ChatLink->IdleTicks);
        if (!ChatLink->Reconnecting)
            return false;
        // An unreachable server has nobody to greet, so the attempt counts as made once it has
        // started; its failure arrives later and the caller has to wait for it.
        return !Reachable || Greet(Before);
    }

    void Answer(ScriptedServer &Server, const QByteArray &Line)
    {
        // The isEmpty() test is needed because startsWith() is true for an empty prefix, which
        // would silence the server altogether.
        if (Silent || (!SilentAt.isEmpty() && Line.startsWith(SilentAt)))
            return;
        // Lines not listed here, such as ENTER, VISIBLE or QUIT, get no reply. Tests that need
        // one, like JOINED, feed it to the client themselves.
        if (Line == "PROTOCOL\t2.1")
            Server.sendLine("ACK");
        else if (Line == "QUERY\tparlenox")
            Server.sendLine("INFO\t2.9"); // a newer version: no window may come of it
        else if (Line.startsWith("LOGIN\t") && LoginReply.isEmpty())
            Server.closeClient();
        else if (Line.startsWith("LOGIN\t"))
            Server.sendLine(LoginReply);
    }

private slots:
    void initTestCase()
    {
        F = new TalkFixture;
        F->Server.setResponder(
            [this](ScriptedServer &Server, const QByteArray &Line) { Answer(Server, Line); });
        QTcpServer Closed;
        QVERIFY(Closed.listen(QHostAddress::LocalHost, 0));
        ClosedEndpoint = QStringLiteral("127.0.0.1:%1").arg(Closed.serverPort());
        DefaultDeadline = ChatLink->Deadline->interval();
    }
    void cleanupTestCase() { delete F; }
    void init();
    void cleanup();

    void lostWhileChatting();
    void closedByServer();
    void countdown();
    void failures_data();
    void failures();
    void lostDuringHandshake_data();
    void lostDuringHandshake();
    void attemptMisbehaves_data();
    void attemptMisbehaves();
    void attemptPingedSilence_data();
    void attemptPingedSilence();
    void wayBackAfterTheLastRefusal_data();
    void wayBackAfterTheLastRefusal();
    void leavingMisbehaves_data();
    void leavingMisbehaves();
    void restore_data();
    void restore();
    void startingRoomThroughAnEarlyLoss();
    void ownDisconnection();
    void keepAlive_data();
    void keepAlive();
    void autoAway_data();
    void autoAway();
    void idleCounterReset_data();
    void idleCounterReset();
    void lineWhileDown();
    void autoAwayWaits_data();
    void autoAwayWaits();
    void reconnectedWhileChoosing();
    void rejoinKeepsTypedText_data();
    void rejoinKeepsTypedText();
    void lossKeepsTypedText_data();
    void lossKeepsTypedText();
};

void TestLink::init()
{
    F->Reset();
    // Proxy and LoginReply come before Connect(), since the login below goes through the same
    // scripted server and needs its "ACK".
    F->Settings.set(QStringLiteral("Proxy"), F->Server.endpoint());
    LoginReply = "ACK";
    Silent = false;
    SilentAt.clear();
    ChatLink->Password = QStringLiteral("secret");
    ChatLink->AccountCategory = QChar();
    // The link outlives the tests, so what an earlier one left in it is put back field by field.
    // ReconnectAttempts matters most: the explanation of a failure depends on its value, and a
    // leftover count would move or suppress that line.
    ChatLink->Reconnecting = false;
    ChatLink->ReconnectAttempts = 0;
    ChatLink->SilentDisconnect = false;
    ChatLink->AwayText.clear();
    ChatLink->KeepWhileTalking = false;
    ChatLink->Away = false;
    ChatLink->AutoAwayDue = false;
    ChatLink->CurrentRoom = QStringLiteral("Salle");
    Chat->EnableLinkControls(true);
    Chat->Deconnexion->show();
    Chat->Reconnexion->hide();
    Chat->Reconnexion->setEnabled(false);
    Chat->BoutonRepondeur->setChecked(false);
    Chat->AutoAway->setChecked(true);
    // A failed check in init() makes Qt Test skip the test function, so no test runs on a link
    // that did not come up.
    QVERIFY(F->Connect());
    // Set after the login, so that tick counts start from a known zero. Clearing the server's
    // lines last leaves the login out of what a test sees.
    ChatLink->IdleTicks = 0;
    Chat->UpdateCaption(QString());
    F->Server.clear();
}

// Whatever state a test left, the link goes down without a word before the next one.
void TestLink::cleanup()
{
    ChatLink->Reconnecting = true;
    ChatLink->SilentDisconnect = true;
    ChatLink->Disconnect();
    ChatLink->Deadline->setInterval(DefaultDeadline);
    QVERIFY(F->Server.waitForDisconnect());
    QCOMPARE(F->Answers.unexpected(), 0);
}

void TestLink::lostWhileChatting()
{
    QVERIFY(LoseLink());
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletOptions);
    QCOMPARE(InfoLines(), QStringList({Lost, Announced}));
    QVERIFY(F->Sounds.isEmpty());
    for (QToolButton *Button : LinkControls())
        QVERIFY2(!Button->isEnabled(), qPrintable(Button->objectName()));
    // In an automatic outage Deconnexion stays in place, merely disabled, and Reconnexion stays
    // hidden. The two change places only when the user leaves by hand, as in ownDisconnection.
    QVERIFY(!Chat->Deconnexion->isHidden());
    QVERIFY(Chat->Reconnexion->isHidden());
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Al [Déconnecté]"));
    // The loss itself counts as one, so the first failed reconnection brings the counter to 2.
    QCOMPARE(ChatLink->ReconnectAttempts, 1);
    // The counter goes up by one a tick, so -30 means that the thirtieth tick starts the attempt.
    QCOMPARE(ChatLink->IdleTicks, -30);
}

void TestLink::closedByServer()
{
    TalkFixture::Feed(QStringLiteral("CLOSE"));
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    // After a CLOSE the red notice is missing and only the announcement appears; the countdown is
    // the same as for a dropped connection.
    QCOMPARE(InfoLines(), QStringList({Announced}));
    for (QToolButton *Button : LinkControls())
        QVERIFY(!Button->isEnabled());
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Al [Déconnecté]"));
    QCOMPARE(ChatLink->IdleTicks, -30);
}

void TestLink::countdown()
{
    QVERIFY(LoseLink());
    // Read before the ticks, since Greet has to see the count rise above it.
    const int Before = F->Server.connections();
    Tick(10);
    // Typed during the countdown: dropped, and the countdown goes on.
    TalkFixture::Type(QStringLiteral("salut"));
    // -30 plus 10 ticks. With the link up, a typed line would have put the counter back to 0 and
    // so cancelled the countdown.
    QCOMPARE(ChatLink->IdleTicks, -20);
    // Nineteen more ticks reach -1, the last value before the attempt; the single tick that
    // follows must be the one that starts it.
    Tick(19);
    QVERIFY(!ChatLink->Reconnecting);
    Tick(1);
    QVERIFY(ChatLink->Reconnecting);
    QVERIFY(Greet(Before));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    QCOMPARE(InfoLines(), QStringList({Lost, Announced, Done}));
    // Looked at after the link is restored, so it also shows that the dropped line was not kept
    // and sent later.
    QVERIFY(!F->Server.lines().contains("WRITE\tP0\tsalut"));
}

void TestLink::failures_data()
{
    // u: server unreachable; s: LOGIN refused "encore connecté"; r: LOGIN refused otherwise;
    // g: the greeting refused.
    QTest::addColumn<QString>("attempts");
    QTest::addColumn<QStringList>("lines"); // after the notice and the announcement
    QTest::addColumn<bool>("stopped");
    const QString Refused = QStringLiteral("red bold: Mot de passe incorrect.");
    const QString Maintenance = QStringLiteral("red bold: Serveur en maintenance");
    QTest::newRow("unreachable thrice") << "uuu" << QStringList{Unreachable, Periodic} << false;
    QTest::newRow("still connected, then unreachable")
        << "su" << QStringList{NotDetected, Periodic} << false;
    QTest::newRow("unreachable, then still connected")
        << "us" << QStringList{Unreachable, Periodic} << false;
    QTest::newRow("still connected twice") << "ss" << QStringList{NotDetected, Periodic} << false;
    QTest::newRow("refused") << "r" << QStringList{Refused, NoMoreAttempts} << true;
    QTest::newRow("still connected, then refused")
        << "sr" << QStringList{NotDetected, Periodic, Refused, NoMoreAttempts} << true;
    QTest::newRow("greeting refused") << "g" << QStringList{Maintenance, NoMoreAttempts} << true;
}

void TestLink::failures()
{
    QFETCH(QString, attempts);
    QFETCH(QStringList, lines);
    QFETCH(bool, stopped);
    QVERIFY(LoseLink());
    for (const QChar Kind : attempts) {
        const int Count = ChatLink->ReconnectAttempts;
        LoginReply = Kind == u's' ? "NAK\tLe pseudo Al est encore connect\xe9 !"
                                  : "NAK\tMot de passe incorrect.";
        F->Settings.set(QStringLiteral("Proxy"), F->Server.endpoint());
        if (Kind == u'g') {
            const int Before = F->Server.connections();
            Tick(30);
            QVERIFY(Greet(Before, "NAK\tServeur en maintenance"));
        } else {
            QVERIFY(Attempt(Kind != u'u'));
        }
        if (Kind == u'r' || Kind == u'g') {
            QVERIFY(waitUntil([&] { return InfoLines().size() == lines.size() + 2; }));
            continue;
        }
        QVERIFY(waitUntil([&] { return ChatLink->ReconnectAttempts == Count + 1; }));
        QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
        QCOMPARE(ChatLink->IdleTicks, -30);
    }
    QCOMPARE(InfoLines().mid(2), lines);
    // Waiting: the next attempt is still ahead; stopped: the counter counts up past any, and
    // the way back is the user's.
    Tick(29);
    QCOMPARE(ChatLink->IdleTicks > 0, stopped);
    QVERIFY(!Chat->Deconnexion->isEnabled());
    QCOMPARE(Chat->Deconnexion->isHidden(), stopped);
    QCOMPARE(Chat->Reconnexion->isHidden(), !stopped);
    QCOMPARE(Chat->Reconnexion->isEnabled(), stopped);
}

void TestLink::lostDuringHandshake_data()
{
    QTest::addColumn<QByteArray>("loginReply");
    // An empty reply makes Answer close the connection on LOGIN; the other row sends CLOSE in
    // place of an answer.
    QTest::newRow("connection closed") << QByteArray();
    QTest::newRow("CLOSE") << QByteArray("CLOSE");
}

// Nothing told why the attempt failed: it counts as one more failure, and the next one follows.
void TestLink::lostDuringHandshake()
{
    QFETCH(QByteArray, loginReply);
    QVERIFY(LoseLink());
    LoginReply = loginReply;
    QVERIFY(Attempt(true));
    // Attempt() returns as soon as the greeting is sent, so LOGIN and its outcome are still to
    // come. The 2 is the loss plus this failure.
    QVERIFY(waitUntil([] { return ChatLink->ReconnectAttempts == 2; }));
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    QCOMPARE(ChatLink->IdleTicks, -30);
    // The second loss of the connection brings no second red notice; it is reported as a failed
    // attempt.
    QCOMPARE(InfoLines(), QStringList({Lost, Announced, Unreachable, Periodic}));
    // A good login on the next countdown shows that the failed attempt left nothing behind that
    // blocks a later one.
    LoginReply = "ACK";
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
}

void TestLink::attemptMisbehaves_data()
{
    // The server stays silent at one step of an attempt, or refuses without a reason, or refuses
    // the greeting for a reason worth retrying and keeps the socket open.
    QTest::addColumn<QByteArray>("silentAt"); // "greeting": no greeting at all
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("loginReply");
    QTest::addColumn<QStringList>("lines"); // after the notice and the announcement
    QTest::addColumn<bool>("stopped");
    const QStringList Again{Unreachable, Periodic};
    const QStringList NoReason{QStringLiteral("red bold: Le serveur a refusé la connexion."),
                               NoMoreAttempts};
    QTest::newRow("silent instead of greeting")
        << QByteArray("greeting") << QByteArray() << QByteArray("ACK") << Again << false;
    QTest::newRow("silent after PROTOCOL")
        << QByteArray("PROTOCOL") << QByteArray("ACK") << QByteArray("ACK") << Again << false;
    QTest::newRow("silent after the version query")
        << QByteArray("QUERY") << QByteArray("ACK") << QByteArray("ACK") << Again << false;
    QTest::newRow("silent after LOGIN")
        << QByteArray("LOGIN") << QByteArray("ACK") << QByteArray("ACK") << Again << false;
    QTest::newRow("greeting refused without reason")
        << QByteArray() << QByteArray("NAK") << QByteArray("ACK") << NoReason << true;
    QTest::newRow("login refused without reason")
        << QByteArray() << QByteArray("ACK") << QByteArray("NAK\t") << NoReason << true;
    QTest::newRow("greeting refused for now, closed late")
        << QByteArray() << QByteArray("NAK\tAl est encore connect\xe9") << QByteArray("ACK")
        << QStringList{NotDetected, Periodic} << false;
}

// Each way counts as one failure: silence runs the deadline out, a bare refusal is final and
// is not taken for the announcement, and the client hangs up on a refused greeting itself.
void TestLink::attemptMisbehaves()
{
    QFETCH(QByteArray, silentAt);
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, loginReply);
    QFETCH(QStringList, lines);
    QFETCH(bool, stopped);
    QVERIFY(LoseLink());
    // "greeting" is a mark for this test and not a line of the protocol: the server stays silent
    // there simply because Greet is not called.
    SilentAt = silentAt == "greeting" ? QByteArray() : silentAt;
    LoginReply = loginReply;
    const int Before = F->Server.connections();
    Tick(30);
    QVERIFY(ChatLink->Reconnecting);
    // Connected is already true here, although nothing has been greeted or logged in: it tells of
    // the connection, not of the session.
    if (silentAt == "greeting")
        QVERIFY(waitUntil([&] { return F->Server.connections() > Before && ChatLink->Connected; }));
    else
        QVERIFY(Greet(Before, greeting));
    if (!silentAt.isEmpty()) {
        // The line the server ignores must have arrived first, so that the deadline run out below
        // belongs to that step and not to an earlier one.
        QVERIFY(silentAt == "greeting" ||
                waitUntil([&] { return F->Server.lastLine().startsWith(silentAt); }));
        QVERIFY(ExpireDeadline());
    }
    QVERIFY(waitUntil([&] { return InfoLines().size() == lines.size() + 2; }));
    // The client ends the connection itself; the server's close, whenever it comes, adds nothing.
    QVERIFY(F->Server.waitForDisconnect());
    QVERIFY(!ChatLink->Connected);
    // A deadline left running could fire during the next attempt and cut it short.
    QVERIFY(!ChatLink->Deadline->isActive());
    QCOMPARE(InfoLines().mid(2), lines);
    // A final refusal leaves the count at the 1 of the loss; a failure that will be retried makes
    // it 2.
    QCOMPARE(ChatLink->ReconnectAttempts, stopped ? 1 : 2);
    Tick(29);
    QCOMPARE(ChatLink->IdleTicks > 0, stopped);
    if (stopped)
        return;
    // The silence is lifted before the next countdown, otherwise the retry would stall at the same
    // step. The final comparison then allows one new line, the success.
    SilentAt.clear();
    LoginReply = "ACK";
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    QCOMPARE(InfoLines().mid(2), lines + QStringList{Done});
}

void TestLink::attemptPingedSilence_data()
{
    QTest::addColumn<QByteArray>("silentAt"); // "greeting": no greeting at all
    QTest::addColumn<int>("attempt");         // the ones before it find no server
    for (const char *Step : {"greeting", "PROTOCOL", "QUERY", "LOGIN"}) {
        QTest::addRow("attempt 1, %s", Step) << QByteArray(Step) << 1;
        QTest::addRow("attempt 2, %s", Step) << QByteArray(Step) << 2;
    }
}

// A server that keeps the attempt's link busy with PING and never answers at one step: the
// attempt fails when the time counted from that step's request runs out, as a silent one does.
void TestLink::attemptPingedSilence()
{
    QFETCH(QByteArray, silentAt);
    QFETCH(int, attempt);
    QVERIFY(LoseLink());
    for (int I = 1; I < attempt; ++I) {
        QVERIFY(Attempt(false));
        QVERIFY(waitUntil([I] { return ChatLink->ReconnectAttempts == I + 1; }));
    }
    F->Settings.set(QStringLiteral("Proxy"), F->Server.endpoint());
    ChatLink->Deadline->setInterval(ShortDeadlineMs);
    Silent = silentAt == "greeting";
    SilentAt = silentAt;
    QTimer Pinger;
    Pinger.setInterval(PingEveryMs);
    connect(&Pinger, &QTimer::timeout, this, [this] { F->Server.sendLine("PING"); });
    Pinger.start();
    F->Server.clear();
    const int Before = F->Server.connections();
    Tick(-ChatLink->IdleTicks);
    QVERIFY(ChatLink->Reconnecting);
    if (Silent)
        QVERIFY(waitUntil([&] { return F->Server.connections() > Before && ChatLink->Connected; }));
    else
        QVERIFY(Greet(Before));
    QVERIFY(waitUntil([&] { return ChatLink->ReconnectAttempts == attempt + 1; },
                      20 * ShortDeadlineMs));
    QVERIFY(F->Server.waitForDisconnect());
    Pinger.stop();
    QVERIFY(!ChatLink->Connected);
    QCOMPARE(ChatLink->IdleTicks, -30);
    QCOMPARE(InfoLines(), QStringList({Lost, Announced, Unreachable, Periodic}));
    QByteArrayList Requests = F->Server.lines();
    const qsizetype Pongs = Requests.removeAll("PONG");
    QVERIFY2(Pongs >= 3, qPrintable(QString::number(Pongs)));
    // The attempt got as far as the step, and no further.
    QCOMPARE(Requests.isEmpty() ? QByteArray("greeting") : Requests.last().left(silentAt.size()),
             silentAt);
}

void TestLink::wayBackAfterTheLastRefusal_data()
{
    QTest::addColumn<QByteArray>("greeting");
    QTest::addColumn<QByteArray>("loginReply");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("login refused")
        << QByteArray("ACK") << QByteArray("NAK\tMot de passe incorrect.")
        << QStringLiteral("red bold: Mot de passe incorrect.");
    QTest::newRow("login refused without reason")
        << QByteArray("ACK") << QByteArray("NAK")
        << QStringLiteral("red bold: Le serveur a refusé la connexion.");
    QTest::newRow("greeting refused")
        << QByteArray("NAK\tServeur en maintenance") << QByteArray("ACK")
        << QStringLiteral("red bold: Serveur en maintenance");
}

// The automatic attempts end, and "Reconnexion" starts them again: a failed one is retried
// every 30 ticks, a successful one puts the user back online.
void TestLink::wayBackAfterTheLastRefusal()
{
    QFETCH(QByteArray, greeting);
    QFETCH(QByteArray, loginReply);
    QFETCH(QString, refusal);
    QVERIFY(LoseLink());
    LoginReply = loginReply;
    const int Before = F->Server.connections();
    Tick(30);
    QVERIFY(Greet(Before, greeting));
    QVERIFY(waitUntil([] { return InfoLines().contains(NoMoreAttempts); }));
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    QCOMPARE(InfoLines(), QStringList({Lost, Announced, refusal, NoMoreAttempts}));
    QVERIFY(Chat->Deconnexion->isHidden());
    QVERIFY(!Chat->Reconnexion->isHidden());
    QVERIFY(Chat->Reconnexion->isEnabled());
    Tick(60);
    QVERIFY(!ChatLink->Connected);
    QCOMPARE(F->Server.connections(), Before + 1);

    // Pressed while the server cannot be reached: the attempts go on by themselves.
    F->Settings.set(QStringLiteral("Proxy"), ClosedEndpoint);
    Chat->Reconnexion->click();
    QVERIFY(Chat->Reconnexion->isHidden());
    QVERIFY(!Chat->Deconnexion->isHidden());
    QVERIFY(waitUntil([] { return ChatLink->IdleTicks == -30; }));
    QCOMPARE(InfoLines().mid(4), QStringList({Unreachable, Periodic}));
    LoginReply = "ACK";
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    for (QToolButton *Button : LinkControls())
        QVERIFY2(Button->isEnabled(), qPrintable(Button->objectName()));
    QVERIFY(Chat->Reconnexion->isHidden());
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Al"));
}

void TestLink::leavingMisbehaves_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("lines");
    // Only an explicit CLOSE leaves the pane empty; a closed socket or a silent server still gives
    // the red notice, though the user asked to leave.
    QTest::newRow("CLOSE") << "CLOSE" << QStringList{};
    QTest::newRow("closed") << "closed" << QStringList{Lost};
    QTest::newRow("silent") << "silent" << QStringList{Lost};
    QTest::newRow("closed late") << "late" << QStringList{Lost};
}

// After QUIT the server may close, send CLOSE, or neither: the client ends up off by the user
// in each case, Reconnexion usable and no automatic attempt.
void TestLink::leavingMisbehaves()
{
    QFETCH(QString, how);
    QFETCH(QStringList, lines);
    const int Connections = F->Server.connections();
    Chat->Deconnexion->click();
    QVERIFY(waitUntil([this] { return F->Server.lastLine() == "QUIT"; }));
    // The deadline bounds the wait for the server's goodbye. "silent" and "late" both run it out,
    // and the client then hangs up by itself.
    QVERIFY(ChatLink->Deadline->isActive());
    if (how == QLatin1String("CLOSE"))
        TalkFixture::Feed(QStringLiteral("CLOSE"));
    else if (how == QLatin1String("closed"))
        F->Server.closeClient();
    else
        QVERIFY(ExpireDeadline());
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    QVERIFY(F->Server.waitForDisconnect());
    // The server's close comes after the client has already gone; the comparison below shows that
    // it adds no second notice.
    if (how == QLatin1String("late"))
        F->Server.closeClient();
    QCOMPARE(InfoLines(), lines);
    QVERIFY(Chat->Reconnexion->isEnabled());
    QVERIFY(!Chat->Reconnexion->isHidden());
    QVERIFY(Chat->Deconnexion->isHidden());
    QVERIFY(!Chat->Envoyer->isEnabled());
    QVERIFY(!ChatLink->Deadline->isActive());
    // Twice the length of a countdown, enough for an automatic attempt to show itself if one had
    // been scheduled.
    Tick(60);
    QVERIFY(!ChatLink->Reconnecting);
    QCOMPARE(F->Server.connections(), Connections);
}

void TestLink::restore_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("visibility");
    QTest::addColumn<bool>("away");
    QTest::addColumn<bool>("choosing"); // the answering machine open: the button down
    QTest::addColumn<QString>("awayText");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("refusePV");
    QTest::addColumn<QChar>("category");
    QTest::addColumn<QByteArrayList>("sent"); // after LOGIN
    QTest::addColumn<QString>("caption");
    // VISIBLE goes out twice: a 0 before the room is entered, then the user's own setting. The
    // value sent is the index of Visibilite minus one, so index 1 gives 0, index 3 gives 2 and
    // index 0 gives -1.
    const QByteArrayList Plain = {"VISIBLE\t0", "ENTER\tSalle", "VISIBLE\t0"};
    QTest::newRow("room") << "Salle" << 1 << false << false << "" << false << false << QChar()
                          << Plain << "Parlenox 2.7 - Al";
    // With no room to go back to, ENTER is sent bare, without a tab or an empty field.
    QTest::newRow("no room yet") << "" << 1 << false << false << "" << false << false << QChar()
                                 << QByteArrayList{"VISIBLE\t0", "ENTER", "VISIBLE\t0"}
                                 << "Parlenox 2.7 - Al";
    QTest::newRow("visible en civil")
        << "Salle" << 3 << false << false << "" << false << false << QChar('A')
        << QByteArrayList{"VISIBLE\t0", "ENTER\tSalle", "VISIBLE\t2"} << "Parlenox 2.7 - Al";
    QTest::newRow("away, switched")
        << "Salle" << 0 << true << false << "mange" << true << false << QChar()
        << Plain.mid(0, 2) + QByteArrayList{"VISIBLE\t-1", "AWAY\tmange"}
        << "Parlenox 2.7 - Al (mange)";
    // The away state itself decides whether AWAY is sent, not its text: an empty text still goes
    // out as an empty field, while the caption shows no brackets.
    QTest::newRow("away with an empty text")
        << "Salle" << 0 << true << false << "" << true << false << QChar()
        << Plain.mid(0, 2) + QByteArrayList{"VISIBLE\t-1", "AWAY\t"} << "Parlenox 2.7 - Al";
    // Nothing is chosen yet: the server is told nothing of an away state.
    QTest::newRow("answering machine open") << "Salle" << 1 << false << true << "" << false << false
                                            << QChar() << Plain << "Parlenox 2.7 - Al";
    QTest::newRow("away, X account")
        << "Salle" << 1 << true << false << "dort" << false << false << QChar('X')
        << Plain + QByteArrayList{"AWAY\tdort"} << "Parlenox 2.7 - Al (dort)";
    // PV is sent after the visibility, and only in the row where private dialogues are refused.
    // The room's accent travels as the one Latin-1 byte \xe9.
    QTest::newRow("private dialogues refused")
        << "!Caché" << 1 << false << false << "" << false << true << QChar()
        << QByteArrayList{"VISIBLE\t0", "ENTER\t!Cach\xe9", "VISIBLE\t0", "PV\t0"}
        << "Parlenox 2.7 - Al";
}

void TestLink::restore()
{
    QFETCH(QString, room);
    QFETCH(int, visibility);
    QFETCH(bool, away);
    QFETCH(bool, choosing);
    QFETCH(QString, awayText);
    QFETCH(bool, keep);
    QFETCH(bool, refusePV);
    QFETCH(QChar, category);
    QFETCH(QByteArrayList, sent);
    QFETCH(QString, caption);
    ChatLink->CurrentRoom = room;
    ChatLink->AccountCategory = category;
    ChatLink->AwayText = awayText;
    ChatLink->KeepWhileTalking = keep;
    ChatLink->Away = away;
    Chat->Visibilite->setCurrentIndex(visibility);
    // The button is down both when away and while the text is being chosen, so it cannot tell the
    // two apart; the Away field does.
    Chat->BoutonRepondeur->setChecked(away || choosing);
    Chat->RefuserPV->setChecked(refusePV);
    QVERIFY(LoseLink());
    // Cleared between the loss and the attempt, so that the list starts with the new handshake.
    F->Server.clear();
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    // The marker is sent after the restore, so once it arrives every line before it has arrived
    // too. It is the last line received and is taken off before the comparison, which checks order
    // as well as content.
    QVERIFY(F->WaitForMarker());
    QByteArrayList Lines = F->Server.lines();
    Lines.removeLast();
    QCOMPARE(Lines,
             QByteArrayList({"PROTOCOL\t2.1", "QUERY\tparlenox", "LOGIN\tAl\tsecret"}) + sent);
    QCOMPARE(InfoLines(), QStringList({Lost, Announced, Done}));
    QVERIFY(!ChatLink->Reconnecting);
    for (QToolButton *Button : LinkControls())
        QVERIFY(Button->isEnabled());
    QCOMPARE(Chat->windowTitle(), caption);
    QCOMPARE(ChatLink->IdleTicks, 0);
}

// The link drops after the personal space's ENTER and before its JOINED: the reconnection
// enters the room that was asked for, not the server's default one.
void TestLink::startingRoomThroughAnEarlyLoss()
{
    ChatLink->CurrentRoom.clear(); // no room joined yet, as at the start
    EspacePerso = new TEspacePerso;
    EspacePerso->Salon->setText(QStringLiteral("Jardin"));
    EspacePerso->OKClick();
    QCOMPARE(EspacePerso->result(), int(mrOk));
    delete EspacePerso.data();
    QVERIFY(F->WaitForMarker());
    QVERIFY(F->Server.lines().contains("ENTER\tJardin"));
    QVERIFY(LoseLink());
    F->Server.clear();
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    QVERIFY(F->WaitForMarker());
    QVERIFY(F->Server.lines().contains("ENTER\tJardin"));
    QVERIFY(!F->Server.lines().contains("ENTER"));
}

// Deconnexion, then Reconnexion: no automatic attempt, no announcement, and the count of the
// last outage goes on, so the explanation comes at the second failure here.
void TestLink::ownDisconnection()
{
    Chat->Deconnexion->click();
    QVERIFY(waitUntil([this] { return F->Server.lastLine() == "QUIT"; }));
    QVERIFY(Chat->Deconnexion->isHidden());
    QVERIFY(!Chat->Reconnexion->isHidden());
    // Reconnexion replaces the other button at once but stays disabled until the connection is
    // really down.
    QVERIFY(!Chat->Reconnexion->isEnabled());
    QVERIFY(LoseLink());
    QCOMPARE(InfoLines(), QStringList({Lost}));
    QVERIFY(Chat->Reconnexion->isEnabled());
    QVERIFY(!Chat->Envoyer->isEnabled());
    Tick(60);
    QVERIFY(!ChatLink->Reconnecting);

    F->Settings.set(QStringLiteral("Proxy"), ClosedEndpoint);
    // By hand, the attempt starts with the click, without a countdown.
    Chat->Reconnexion->click();
    QVERIFY(ChatLink->Reconnecting);
    QVERIFY(!Chat->Deconnexion->isHidden());
    QVERIFY(!Chat->Deconnexion->isEnabled());
    QVERIFY(Chat->Reconnexion->isHidden());
    // Leaving by hand is not counted, so this failure is number 1 and brings no explanation. The
    // countdown of -30 shows that automatic attempts take over from here.
    QVERIFY(waitUntil([] { return ChatLink->ReconnectAttempts == 1; }));
    QCOMPARE(InfoLines(), QStringList({Lost}));
    QCOMPARE(ChatLink->IdleTicks, -30);

    LoginReply = "NAK\tLe pseudo Al est encore connect\xe9 !";
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return ChatLink->ReconnectAttempts == 2; }));
    // The count reaches 2 and the explanation appears with the reason of this second failure, not
    // of the unreachable server before it.
    QCOMPARE(InfoLines(), QStringList({Lost, NotDetected, Periodic}));

    LoginReply = "ACK";
    // The refused attempt must have closed its connection before the next countdown is ticked out.
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    QCOMPARE(InfoLines(), QStringList({Lost, NotDetected, Periodic, Done}));
    QVERIFY(Chat->Deconnexion->isEnabled());
    QVERIFY(Chat->Reconnexion->isHidden());
}

void TestLink::keepAlive_data()
{
    QTest::addColumn<int>("ticks");
    QTest::addColumn<int>("lineEvery"); // 0: no line
    QTest::addColumn<bool>("pending");
    QTest::addColumn<bool>("leaving"); // QUIT sent, the server still to close
    QTest::addColumn<QByteArrayList>("sent");
    QTest::newRow("29 ticks") << 29 << 0 << false << false << QByteArrayList{};
    QTest::newRow("30 ticks") << 30 << 0 << false << false << QByteArrayList{"PONG"};
    QTest::newRow("90 ticks") << 90 << 0 << false << false
                              << QByteArrayList{"PONG", "PONG", "PONG"};
    QTest::newRow("a line every 29 ticks")
        << 87 << 29 << false << false
        << QByteArrayList{"WRITE\tP0\tx", "WRITE\tP0\tx", "WRITE\tP0\tx"};
    QTest::newRow("answer pending") << 60 << 0 << true << false << QByteArrayList{};
    QTest::newRow("after QUIT") << 60 << 0 << false << true << QByteArrayList{};
}

void TestLink::keepAlive()
{
    QFETCH(int, ticks);
    QFETCH(int, lineEvery);
    QFETCH(bool, pending);
    QFETCH(bool, leaving);
    QFETCH(QByteArrayList, sent);
    if (leaving) {
        Chat->Deconnexion->click();
        QVERIFY(waitUntil([this] { return F->Server.lastLine() == "QUIT"; }));
    }
    QCOMPARE(F->SentBy([&] {
        ChatLink->AwaitingInfo = pending;
        for (int I = 1; I <= ticks; ++I) {
            Tick(1);
            if (lineEvery && I % lineEvery == 0)
                ChatLink->Write(QStringLiteral("P0"), QStringLiteral("x"));
        }
        ChatLink->AwaitingInfo = false;
    }),
             sent);
}

void TestLink::autoAway_data()
{
    QTest::addColumn<bool>("autoAway");
    QTest::addColumn<bool>("awayDown");
    QTest::addColumn<bool>("goesAway");
    QTest::newRow("idle ten minutes") << true << false << true;
    QTest::newRow("AutoAway up") << false << false << false;
    QTest::newRow("already away") << true << true << false;
}

void TestLink::autoAway()
{
    QFETCH(bool, autoAway);
    QFETCH(bool, awayDown);
    QFETCH(bool, goesAway);
    Chat->AutoAway->setChecked(autoAway);
    Chat->BoutonRepondeur->setChecked(awayDown);
    // Two ticks short of the limit: the first reaches 599 and sends nothing, the second reaches
    // 600.
    ChatLink->IdleTicks = 598;
    QCOMPARE(F->SentBy([] { Tick(1); }), QByteArrayList{});
    // The text carries the time of day, which may change while the tick runs; it is read on both
    // sides and either value is accepted.
    const QString Before = TimeText();
    const QByteArrayList Sent = F->SentBy([] { Tick(1); });
    const QString After = TimeText();
    if (!goesAway) {
        // 600 is also a multiple of 30, so the keep-alive is due even when the automatic away is
        // not.
        QCOMPARE(Sent, QByteArrayList{"PONG"});
        return;
    }
    QCOMPARE(Sent.size(), 3);
    QCOMPARE(Sent[0], QByteArray("PONG"));
    // Five characters are "AWAY" and its tab; the line after next checks that they are what was
    // cut off.
    const QString Text = QString::fromLatin1(Sent[1]).mid(5);
    QVERIFY2(Text == "absent depuis " + Before || Text == "absent depuis " + After,
             qPrintable(Text));
    QCOMPARE(Sent[1].left(5), QByteArray("AWAY\t"));
    QCOMPARE(Sent[2], QByteArray("VISIBLE\t-1"));
    QVERIFY(Chat->BoutonRepondeur->isChecked());
    // The automatic away ends as soon as the user talks.
    QVERIFY(!ChatLink->KeepWhileTalking);
    QCOMPARE(Chat->windowTitle(), "Parlenox 2.7 - Al (" + Text + ")");
    // Once per idle stretch: back by hand, the counter goes on past 600.
    ChatLink->ClearAway();
    // From 600 to 630 there is one PONG, at 630, and no second AWAY.
    QCOMPARE(F->SentBy([] { Tick(30); }), QByteArrayList{"PONG"});
}

void TestLink::idleCounterReset_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("idleAfter");
    QTest::newRow("room line") << "write" << 0;
    QTest::newRow("private line") << "writepv" << 0;
    QTest::newRow("typed line") << "typed" << 0;
    QTest::newRow("entering a room") << "enter" << 0;
    // Asking for another room leaves the counter alone, whereas entering one resets it. A slash
    // command does not count as talking either.
    QTest::newRow("joining another room") << "join" << 100;
    QTest::newRow("slash command") << "command" << 100;
}

void TestLink::idleCounterReset()
{
    QFETCH(QString, action);
    QFETCH(int, idleAfter);
    // Away from zero, so that a reset and an untouched counter can be told apart.
    ChatLink->IdleTicks = 100;
    if (action == QLatin1String("write"))
        ChatLink->Write(QStringLiteral("P0"), QStringLiteral("x"));
    else if (action == QLatin1String("writepv"))
        ChatLink->WritePV(QStringLiteral("Bo"), QStringLiteral("P0"), QStringLiteral("x"));
    else if (action == QLatin1String("typed"))
        TalkFixture::Type(QStringLiteral("bonjour"));
    else if (action == QLatin1String("enter"))
        ChatLink->Enter(QStringLiteral("Salle"));
    else if (action == QLatin1String("join"))
        ChatLink->Join(QStringLiteral("Autre"));
    else
        TalkFixture::Type(QStringLiteral("/alarm"));
    QCOMPARE(ChatLink->IdleTicks, idleAfter);
}

// Down, a line is dropped, the countdown is left alone, and an away state that does not survive
// talking still ends here.
void TestLink::lineWhileDown()
{
    QVERIFY(LoseLink());
    // Set while the link is down, with false for an away state that ends on talking.
    ChatLink->SetAway(QStringLiteral("mange"), false);
    Tick(10);
    ChatLink->WritePV(QStringLiteral("Bo"), QStringLiteral("P0"), QStringLiteral("x"));
    // -30 plus 10 ticks; the private line did not reset it to 0 as it would with the link up.
    // Twenty more ticks then start the attempt as planned.
    QCOMPARE(ChatLink->IdleTicks, -20);
    QVERIFY(!Chat->BoutonRepondeur->isChecked());
    QVERIFY(ChatLink->AwayText.isEmpty());
    Tick(20);
    QVERIFY(ChatLink->Reconnecting);
}

void TestLink::autoAwayWaits_data()
{
    QTest::addColumn<QString>("obstacle");
    QTest::newRow("answer due") << "answer";
    QTest::newRow("list being sent") << "list";
    QTest::newRow("leaving") << "leaving";
    QTest::newRow("off by the user") << "off";
    QTest::newRow("reconnection by hand") << "reconnection";
}

// When the automatic away cannot go out at once, no window opens and nothing changes; it goes
// out on the first tick of the same idle stretch that can send it.
void TestLink::autoAwayWaits()
{
    QFETCH(QString, obstacle);
    // The first two obstacles are flags set directly. The other three begin with the user's
    // disconnection: "leaving" stops after QUIT with the server still there, and the last two go
    // on to lose the link.
    if (obstacle == QLatin1String("answer"))
        ChatLink->AwaitingInfo = true;
    else if (obstacle == QLatin1String("list"))
        ChatLink->Enumerating = true;
    else
        Chat->Deconnexion->click();
    if (obstacle == QLatin1String("off") || obstacle == QLatin1String("reconnection"))
        QVERIFY(LoseLink());
    if (obstacle == QLatin1String("reconnection")) {
        Silent = true; // the handshake stalls at PROTOCOL
        const int Before = F->Server.connections();
        Chat->Reconnexion->click();
        // The connection is up and greeted but the login is unfinished: being connected is not
        // enough for the away state to go out.
        QVERIFY(Greet(Before));
        QVERIFY(waitUntil([] { return ChatLink->Connected; }));
    }
    F->Server.clear();
    // Five ticks from 599 run the counter to 604 where nothing resets it, so the client is tried
    // at the limit and again past it.
    ChatLink->IdleTicks = 599;
    Tick(5);
    QVERIFY(!Chat->BoutonRepondeur->isChecked());
    QVERIFY(!ChatLink->Away);
    QVERIFY(ChatLink->AwayText.isEmpty());
    QVERIFY(!Chat->windowTitle().contains(QStringLiteral("absent")));
    // The marker needs a working connection. Where there is one, it makes sure that lines still on
    // their way are seen by the loop below.
    if (ChatLink->Connected)
        QVERIFY(F->WaitForMarker());
    for (const QByteArray &Line : F->Server.lines())
        QVERIFY2(!Line.startsWith("AWAY") && !Line.startsWith("VISIBLE"), Line.constData());
    // The remaining obstacles are not lifted here, so the later sending is checked for the two
    // flags alone.
    if (obstacle != QLatin1String("answer") && obstacle != QLatin1String("list"))
        return;
    ChatLink->AwaitingInfo = false;
    ChatLink->Enumerating = false;
    const QByteArrayList Sent = F->SentBy([] { Tick(1); });
    // Past 600 and not on a multiple of 30, this tick sends the away state without a PONG beside
    // it.
    QCOMPARE(Sent.size(), 2);
    QVERIFY(Sent[0].startsWith("AWAY\tabsent depuis "));
    QCOMPARE(Sent[1], QByteArray("VISIBLE\t-1"));
    QVERIFY(Chat->BoutonRepondeur->isChecked());
    // Once per idle stretch.
    ChatLink->ClearAway();
    // Still the same idle stretch, so clearing the away state by hand does not bring it back.
    QCOMPARE(F->SentBy([] { Tick(5); }), QByteArrayList{});
}

// The reconnection completes while the answering machine is open, then "Annuler": the server was
// never told of an away state, and the client shows none.
void TestLink::reconnectedWhileChoosing()
{
    // The handler runs while the dialog is open, so the loss, the countdown and the whole new
    // login happen inside the click that opened it. It has to be queued before that click, which
    // does not return until the dialog closes.
    F->Answers.expect([this](QWidget *Window) {
        auto *Dialog = qobject_cast<TRepondeur *>(Window);
        if (!Dialog || !LoseLink() || !Attempt(true) ||
            !waitUntil([] { return InfoLines().contains(Done); }) || !F->WaitForMarker())
            return int(mrNone);
        Dialog->Annuler->click();
        return Dialog->result();
    });
    Chat->BoutonRepondeur->click();
    // Shows that the dialog did open and that the handler was used up.
    QCOMPARE(F->Answers.pending(), 0);
    QVERIFY(F->WaitForMarker());
    QVERIFY(F->Server.lines().contains("ENTER\tSalle"));
    // The restore sends VISIBLE lines of its own, so just the away value -1 is excluded here,
    // along with AWAY.
    for (const QByteArray &Line : F->Server.lines())
        QVERIFY2(!Line.startsWith("AWAY") && Line != "VISIBLE\t-1", Line.constData());
    QVERIFY(!Chat->BoutonRepondeur->isChecked());
    QVERIFY(!ChatLink->Away);
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Al"));
    QCOMPARE(Chat->Visibilite->currentIndex(), 1);
}

void TestLink::rejoinKeepsTypedText_data()
{
    QTest::addColumn<bool>("privateTab");
    QTest::newRow("room tab") << false;
    QTest::newRow("private tab") << true;
}

// Typed while the link was down, the text is still there once the room is joined again, on the
// tab it was typed on; a JOINED of the user's own making still starts a fresh line.
void TestLink::rejoinKeepsTypedText()
{
    QFETCH(bool, privateTab);
    if (privateTab)
        OpenPvTab(QStringLiteral("Bob"));
    // The page in front before the loss, the room's or the private one, is the one expected to be
    // in front after the room is joined again.
    TTabSheet *const Tab = Chat->Onglets->ActivePage();
    QVERIFY(LoseLink());
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletOptions);
    // The loss brought the options page forward, so the test goes back to its tab before typing,
    // as a user would.
    Chat->ShowTab(Tab);
    Chat->LigneSaisie->setText(QStringLiteral("à moitié"));
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    // The scripted server does not answer ENTER, so the room's confirmation is fed by hand. As the
    // reply to the restore's own ENTER it updates the caption but moves neither the page nor the
    // text.
    TalkFixture::Feed(QStringLiteral("JOINED\tSalle"));
    QCOMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Salle"));
    QCOMPARE(Chat->Onglets->ActivePage(), Tab);
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("à moitié"));
    // A second JOINED no longer belongs to the reconnection: it brings the room tab forward and
    // empties the input line.
    TalkFixture::Feed(QStringLiteral("JOINED\tAutre"));
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
}

void TestLink::lossKeepsTypedText_data()
{
    QTest::addColumn<bool>("privateTab");
    QTest::addColumn<bool>("rejoinFirst"); // the room is joined again before the user returns
    QTest::newRow("room tab") << false << false;
    QTest::newRow("private tab") << true << false;
    QTest::newRow("room tab, rejoined first") << false << true;
    QTest::newRow("private tab, rejoined first") << true << true;
}

// Typed and not sent when the link is lost, the text waits for the user's return to its tab,
// whichever way the user comes back; a change the user makes drops it as ever.
void TestLink::lossKeepsTypedText()
{
    QFETCH(bool, privateTab);
    QFETCH(bool, rejoinFirst);
    OpenPvTab(QStringLiteral("Bob"));
    TTabSheet *const Pv = FindOrCreatePv(QStringLiteral("Bob"))->Sheet;
    TTabSheet *const Tab = privateTab ? Pv : Chat->OngletSalon;
    TTabSheet *const Other = privateTab ? Chat->OngletSalon : Pv;
    Chat->ShowTab(Tab);
    auto Click = [](TTabSheet *Page) {
        TOwnerDrawTabBar *Tabs = Chat->Onglets->Tabs();
        QTest::mouseClick(Tabs, Qt::LeftButton, {},
                          Tabs->tabRect(Chat->Onglets->indexOf(Page)).center());
        return Chat->Onglets->ActivePage() == Page;
    };
    Chat->LigneSaisie->setText(QStringLiteral("à moitié"));
    QVERIFY(LoseLink());
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletOptions);
    if (rejoinFirst) {
        QVERIFY(Attempt(true));
        QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
        TalkFixture::Feed(QStringLiteral("JOINED\tSalle"));
        QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
        QCOMPARE(Chat->LigneSaisie->text(), privateTab ? QString() : QStringLiteral("à moitié"));
    }
    QVERIFY(Tab == Chat->Onglets->ActivePage() || Click(Tab));
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("à moitié"));
    // Given back once: the user's own change from a tab with text empties the line.
    QVERIFY(Click(Other));
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
    QVERIFY(Click(Tab));
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
}

QTEST_MAIN(TestLink)
#include "tst_link.moc"
