// The link once the user is in: a loss and its notice, the automatic reconnection counted down by
// hand, its failures and their explanations, the restore after the re-login, the user's own
// disconnection and reconnection, and the tick's keep-alive and automatic away.
#include "TalkFixture.h"
#include "WaitFor.h"

#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "Texte.h"
#include "U_Chat.h"

#include <QTcpServer>
#include <QTest>

namespace {

const QString Lost = QStringLiteral("red: La connexion avec le serveur a été interrompue.");
const QString Announced = QStringLiteral("blue: Reconnexion automatique en cours...");
const QString Periodic = QStringLiteral("blue: Parlenox tentera périodiquement de se reconnecter.");
const QString Unreachable = QStringLiteral("red: Reconnexion immédiate impossible.");
const QString NotDetected =
    QStringLiteral("red: Le serveur n'a pas encore détecté votre déconnexion.");
const QString Done = QStringLiteral("green: Reconnexion effectuée.");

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
    QStringList Lines;
    const TLineStore &Infos = Chat->Infos->Lines();
    for (int Line = 0; Line < Infos.Count(); ++Line) {
        const QString Text = Infos.Text(Line).toString();
        if (Text.trimmed().isEmpty())
            continue;
        const TCharStyle Last = Infos.Runs(Line).back().Style();
        Lines << Describe(Last) + QStringLiteral(": ") + Text.mid(1);
    }
    return Lines;
}

void Tick(int Count)
{
    for (int I = 0; I < Count; ++I)
        Chat->TimerTimer();
}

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
    QString ClosedEndpoint;

    bool LoseLink()
    {
        F->Server.closeClient();
        return waitUntil([] { return !ChatLink->Connected; });
    }

    // The attempt started by the last tick reaches the server, which greets it.
    bool Greet(int ConnectionsBefore, const QByteArray &Greeting = "ACK")
    {
        return waitUntil([&] {
                   return F->Server.connections() > ConnectionsBefore && F->Server.hasClient();
               }) &&
               F->Server.sendLine(Greeting);
    }

    // One attempt: the server reachable or not, the countdown ticked out, the greeting given.
    bool Attempt(bool Reachable)
    {
        F->Settings.set(QStringLiteral("Proxy"), Reachable ? F->Server.endpoint() : ClosedEndpoint);
        const int Before = F->Server.connections();
        Tick(-ChatLink->IdleTicks);
        if (!ChatLink->Reconnecting)
            return false;
        return !Reachable || Greet(Before);
    }

    void Answer(ScriptedServer &Server, const QByteArray &Line)
    {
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
    void restore_data();
    void restore();
    void ownDisconnection();
    void keepAlive_data();
    void keepAlive();
    void autoAway_data();
    void autoAway();
    void idleCounterReset_data();
    void idleCounterReset();
    void lineWhileDown();
    void autoAwayWhileOff();
};

void TestLink::init()
{
    F->Reset();
    F->Settings.set(QStringLiteral("Proxy"), F->Server.endpoint());
    LoginReply = "ACK";
    ChatLink->Password = QStringLiteral("secret");
    ChatLink->AccountCategory = QChar();
    ChatLink->Reconnecting = false;
    ChatLink->ReconnectAttempts = 0;
    ChatLink->SilentDisconnect = false;
    ChatLink->AwayText.clear();
    ChatLink->KeepWhileTalking = false;
    ChatLink->CurrentRoom = QStringLiteral("Salle");
    Chat->EnableLinkControls(true);
    Chat->Deconnexion->show();
    Chat->Reconnexion->hide();
    Chat->Reconnexion->setEnabled(false);
    Chat->BoutonRepondeur->setChecked(false);
    Chat->AutoAway->setChecked(true);
    QVERIFY(F->Connect());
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
    QVERIFY(!Chat->Deconnexion->isHidden());
    QVERIFY(Chat->Reconnexion->isHidden());
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Al [Déconnecté]"));
    QCOMPARE(ChatLink->ReconnectAttempts, 1);
    QCOMPARE(ChatLink->IdleTicks, -30);
}

void TestLink::closedByServer()
{
    TalkFixture::Feed(QStringLiteral("CLOSE"));
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    QCOMPARE(InfoLines(), QStringList({Announced}));
    for (QToolButton *Button : LinkControls())
        QVERIFY(!Button->isEnabled());
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Al [Déconnecté]"));
    QCOMPARE(ChatLink->IdleTicks, -30);
}

void TestLink::countdown()
{
    QVERIFY(LoseLink());
    const int Before = F->Server.connections();
    Tick(10);
    // Typed during the countdown: dropped, and the countdown goes on.
    TalkFixture::Type(QStringLiteral("salut"));
    QCOMPARE(ChatLink->IdleTicks, -20);
    Tick(19);
    QVERIFY(!ChatLink->Reconnecting);
    Tick(1);
    QVERIFY(ChatLink->Reconnecting);
    QVERIFY(Greet(Before));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    QCOMPARE(InfoLines(), QStringList({Lost, Announced, Done}));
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
    QTest::newRow("unreachable thrice") << "uuu" << QStringList{Unreachable, Periodic} << false;
    QTest::newRow("still connected, then unreachable")
        << "su" << QStringList{NotDetected, Periodic} << false;
    QTest::newRow("unreachable, then still connected")
        << "us" << QStringList{Unreachable, Periodic} << false;
    QTest::newRow("still connected twice") << "ss" << QStringList{NotDetected, Periodic} << false;
    QTest::newRow("refused") << "r" << QStringList{Refused} << true;
    QTest::newRow("still connected, then refused")
        << "sr" << QStringList{NotDetected, Periodic, Refused} << true;
    QTest::newRow("greeting refused")
        << "g" << QStringList{QStringLiteral("red bold: Serveur en maintenance")} << true;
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
    // Waiting: the next attempt is still ahead; stopped: the counter counts up past any.
    Tick(29);
    QCOMPARE(ChatLink->IdleTicks > 0, stopped);
    QVERIFY(!Chat->Deconnexion->isEnabled());
    QVERIFY(Chat->Reconnexion->isHidden());
}

void TestLink::lostDuringHandshake_data()
{
    QTest::addColumn<QByteArray>("loginReply");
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
    QVERIFY(waitUntil([] { return ChatLink->ReconnectAttempts == 2; }));
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    QCOMPARE(ChatLink->IdleTicks, -30);
    QCOMPARE(InfoLines(), QStringList({Lost, Announced, Unreachable, Periodic}));
    LoginReply = "ACK";
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
}

void TestLink::restore_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<int>("visibility");
    QTest::addColumn<bool>("away");
    QTest::addColumn<QString>("awayText");
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("refusePV");
    QTest::addColumn<QChar>("category");
    QTest::addColumn<QByteArrayList>("sent"); // after LOGIN
    QTest::addColumn<QString>("caption");
    const QByteArrayList Plain = {"VISIBLE\t0", "ENTER\tSalle", "VISIBLE\t0"};
    QTest::newRow("room") << "Salle" << 1 << false << "" << false << false << QChar() << Plain
                          << "Parlenox 2.7 - Al";
    QTest::newRow("no room yet") << "" << 1 << false << "" << false << false << QChar()
                                 << QByteArrayList{"VISIBLE\t0", "ENTER", "VISIBLE\t0"}
                                 << "Parlenox 2.7 - Al";
    QTest::newRow("visible en civil")
        << "Salle" << 3 << false << "" << false << false << QChar('A')
        << QByteArrayList{"VISIBLE\t0", "ENTER\tSalle", "VISIBLE\t2"} << "Parlenox 2.7 - Al";
    QTest::newRow("away, switched")
        << "Salle" << 0 << true << "mange" << true << false << QChar()
        << Plain.mid(0, 2) + QByteArrayList{"VISIBLE\t-1", "AWAY\tmange"}
        << "Parlenox 2.7 - Al (mange)";
    QTest::newRow("answering machine open")
        << "Salle" << 1 << true << "" << false << false << QChar()
        << Plain + QByteArrayList{"AWAY\t", "VISIBLE\t-1"} << "Parlenox 2.7 - Al";
    QTest::newRow("away, X account")
        << "Salle" << 1 << true << "dort" << false << false << QChar('X')
        << Plain + QByteArrayList{"AWAY\tdort"} << "Parlenox 2.7 - Al (dort)";
    QTest::newRow("private dialogues refused")
        << "!Caché" << 1 << false << "" << false << true << QChar()
        << QByteArrayList{"VISIBLE\t0", "ENTER\t!Cach\xe9", "VISIBLE\t0", "PV\t0"}
        << "Parlenox 2.7 - Al";
}

void TestLink::restore()
{
    QFETCH(QString, room);
    QFETCH(int, visibility);
    QFETCH(bool, away);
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
    Chat->Visibilite->setCurrentIndex(visibility);
    Chat->BoutonRepondeur->setChecked(away);
    Chat->RefuserPV->setChecked(refusePV);
    QVERIFY(LoseLink());
    F->Server.clear();
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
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

// Deconnexion, then Reconnexion: no automatic attempt, no announcement, and the count of the
// last outage goes on, so the explanation comes at the second failure here.
void TestLink::ownDisconnection()
{
    Chat->Deconnexion->click();
    QVERIFY(waitUntil([this] { return F->Server.lastLine() == "QUIT"; }));
    QVERIFY(Chat->Deconnexion->isHidden());
    QVERIFY(!Chat->Reconnexion->isHidden());
    QVERIFY(!Chat->Reconnexion->isEnabled());
    QVERIFY(LoseLink());
    QCOMPARE(InfoLines(), QStringList({Lost}));
    QVERIFY(Chat->Reconnexion->isEnabled());
    QVERIFY(!Chat->Envoyer->isEnabled());
    Tick(60);
    QVERIFY(!ChatLink->Reconnecting);

    F->Settings.set(QStringLiteral("Proxy"), ClosedEndpoint);
    Chat->Reconnexion->click();
    QVERIFY(ChatLink->Reconnecting);
    QVERIFY(!Chat->Deconnexion->isHidden());
    QVERIFY(!Chat->Deconnexion->isEnabled());
    QVERIFY(Chat->Reconnexion->isHidden());
    QVERIFY(waitUntil([] { return ChatLink->ReconnectAttempts == 1; }));
    QCOMPARE(InfoLines(), QStringList({Lost}));
    QCOMPARE(ChatLink->IdleTicks, -30);

    LoginReply = "NAK\tLe pseudo Al est encore connect\xe9 !";
    QVERIFY(Attempt(true));
    QVERIFY(waitUntil([] { return ChatLink->ReconnectAttempts == 2; }));
    QCOMPARE(InfoLines(), QStringList({Lost, NotDetected, Periodic}));

    LoginReply = "ACK";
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
    QTest::addColumn<QByteArrayList>("sent");
    QTest::newRow("29 ticks") << 29 << 0 << false << QByteArrayList{};
    QTest::newRow("30 ticks") << 30 << 0 << false << QByteArrayList{"PONG"};
    QTest::newRow("90 ticks") << 90 << 0 << false << QByteArrayList{"PONG", "PONG", "PONG"};
    QTest::newRow("a line every 29 ticks")
        << 87 << 29 << false << QByteArrayList{"WRITE\tP0\tx", "WRITE\tP0\tx", "WRITE\tP0\tx"};
    QTest::newRow("answer pending") << 60 << 0 << true << QByteArrayList{};
}

void TestLink::keepAlive()
{
    QFETCH(int, ticks);
    QFETCH(int, lineEvery);
    QFETCH(bool, pending);
    QFETCH(QByteArrayList, sent);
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
    ChatLink->IdleTicks = 598;
    QCOMPARE(F->SentBy([] { Tick(1); }), QByteArrayList{});
    const QString Before = TimeText();
    const QByteArrayList Sent = F->SentBy([] { Tick(1); });
    const QString After = TimeText();
    if (!goesAway) {
        QCOMPARE(Sent, QByteArrayList{"PONG"});
        return;
    }
    QCOMPARE(Sent.size(), 3);
    QCOMPARE(Sent[0], QByteArray("PONG"));
    const QString Text = QString::fromLatin1(Sent[1]).mid(5);
    QVERIFY2(Text == "absent depuis " + Before || Text == "absent depuis " + After,
             qPrintable(Text));
    QCOMPARE(Sent[1].left(5), QByteArray("AWAY\t"));
    QCOMPARE(Sent[2], QByteArray("VISIBLE\t-1"));
    QVERIFY(Chat->BoutonRepondeur->isChecked());
    QVERIFY(!ChatLink->KeepWhileTalking);
    QCOMPARE(Chat->windowTitle(), "Parlenox 2.7 - Al (" + Text + ")");
    // Once per idle stretch: back by hand, the counter goes on past 600.
    ChatLink->ClearAway();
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
    QTest::newRow("joining another room") << "join" << 100;
    QTest::newRow("slash command") << "command" << 100;
}

void TestLink::idleCounterReset()
{
    QFETCH(QString, action);
    QFETCH(int, idleAfter);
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
    ChatLink->SetAway(QStringLiteral("mange"), false);
    Tick(10);
    ChatLink->WritePV(QStringLiteral("Bo"), QStringLiteral("P0"), QStringLiteral("x"));
    QCOMPARE(ChatLink->IdleTicks, -20);
    QVERIFY(!Chat->BoutonRepondeur->isChecked());
    QVERIFY(ChatLink->AwayText.isEmpty());
    Tick(20);
    QVERIFY(ChatLink->Reconnecting);
}

// Off by the user, the counter still reaches 600: the away state is set locally, and the
// reconnection by hand sends it.
void TestLink::autoAwayWhileOff()
{
    Chat->Deconnexion->click();
    QVERIFY(LoseLink());
    ChatLink->IdleTicks = 599;
    Tick(1);
    QVERIFY(Chat->BoutonRepondeur->isChecked());
    QVERIFY(ChatLink->AwayText.startsWith(QStringLiteral("absent depuis ")));
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Al [Déconnecté]"));
    QCOMPARE(Chat->Visibilite->currentIndex(), 0);
    const int Before = F->Server.connections();
    F->Server.clear();
    Chat->Reconnexion->click();
    QVERIFY(Greet(Before));
    QVERIFY(waitUntil([] { return InfoLines().contains(Done); }));
    QVERIFY(F->WaitForMarker());
    QVERIFY(F->Server.lines().contains("AWAY\t" + ChatLink->AwayText.toLatin1()));
    QVERIFY(F->Server.lines().contains("VISIBLE\t-1"));
}

QTEST_MAIN(TestLink)
#include "tst_link.moc"
