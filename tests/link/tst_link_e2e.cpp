// The user's own disconnection and reconnection against pnx-testserver: the re-login puts the
// user back in the room with the away state, and the server's "encore connecté" refusal leads to
// a retry, not to the end of the attempts.
#include "ClientTestKit.h"
#include "RawPeer.h"
#include "WaitFor.h"

#include "ListeConnectes.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QTest>

namespace {

const QByteArray Accounts = "Alain\tsecret1\tH\t1\t1\t30\tH\tParis\tbonjour\n";

// The status letter of the own entry in the room list; empty while it is not listed.
QString OwnStatus()
{
    for (const auto &Entry : RoomEntries())
        if (Entry.first == ChatLink->Nick)
            return Entry.second;
    return QString();
}

} // namespace

class TestLinkEndToEnd : public QObject
{
    Q_OBJECT

    LiveChat *Live = nullptr;

    // Leaves the user disconnected by hand, the server having closed the link after QUIT.
    void DisconnectByHand()
    {
        Chat->Deconnexion->click();
        QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
        QCOMPARE(LastInfo(), QStringLiteral("La connexion avec le serveur a été interrompue."));
        QVERIFY(Chat->Reconnexion->isEnabled());
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void backInTheRoomAndAway();
    void stillConnectedRetries();
    void serverRestarted();
};

void TestLinkEndToEnd::initTestCase()
{
    Live = new LiveChat(QStringLiteral(PNX_TESTSERVER));
    QVERIFY(Live->Start(Accounts));
    QVERIFY(Live->Enter(QStringLiteral("Alain"), QStringLiteral("secret1")));
    QTRY_COMPARE(OwnStatus(), QStringLiteral("N"));
}

void TestLinkEndToEnd::cleanupTestCase()
{
    delete Live;
}

void TestLinkEndToEnd::backInTheRoomAndAway()
{
    ChatLink->SetAway(QStringLiteral("mange"), false);
    QTRY_COMPARE(OwnStatus(), QStringLiteral("O"));
    DisconnectByHand();

    Chat->Reconnexion->click();
    QTRY_COMPARE(ChatLink->Reconnecting, false);
    QCOMPARE(LastInfo(), QStringLiteral("Reconnexion effectuée."));
    QTRY_COMPARE(OwnStatus(), QStringLiteral("O"));
    QCOMPARE(Chat->LC_Salon->Count(), 1);
    QCOMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Bavardia Accueil"));
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Alain (mange)"));
    QVERIFY(Chat->Deconnexion->isEnabled());
    QCOMPARE(Live->Answers.unexpected(), 0);
}

// Someone else holds the nick when the user reconnects: the server's refusal is of the kind
// worth retrying, and the next attempt gets in once the nick is free.
void TestLinkEndToEnd::stillConnectedRetries()
{
    ChatLink->ClearAway();
    QTRY_COMPARE(OwnStatus(), QStringLiteral("N"));
    DisconnectByHand();
    RawPeer Other;
    QVERIFY(Other.open(Live->Server.port()));
    QVERIFY(Other.logIn("Alain", "secret1"));

    const int Attempts = ChatLink->ReconnectAttempts;
    Chat->Reconnexion->click();
    QVERIFY(waitUntil([&] { return ChatLink->ReconnectAttempts == Attempts + 1; }));
    QCOMPARE(ChatLink->IdleTicks, -30);
    QVERIFY(ChatLink->Reconnecting);

    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    // The server closes after QUIT, once it has let go of the nick.
    Other.send({"QUIT"});
    QVERIFY(Other.closedByServer());
    for (int I = 0; I < 30; ++I)
        Chat->TimerTimer();
    QTRY_COMPARE(ChatLink->Reconnecting, false);
    QCOMPARE(LastInfo(), QStringLiteral("Reconnexion effectuée."));
    QTRY_COMPARE(OwnStatus(), QStringLiteral("N"));
}

// The server goes down under a user who is away in a room of their choosing and typing a line,
// and comes back on the same port: the automatic reconnection puts back the room and the away
// state, and the line is still there to be finished and sent.
void TestLinkEndToEnd::serverRestarted()
{
    ChatLink->Join(QStringLiteral("Jardin"));
    QTRY_COMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Jardin"));
    ChatLink->SetAway(QStringLiteral("mange"), false);
    QTRY_COMPARE(OwnStatus(), QStringLiteral("O"));
    Chat->LigneSaisie->setText(QStringLiteral("je disais donc"));

    const quint16 Port = Live->Server.port();
    Live->Server.stop();
    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    QCOMPARE(LastInfo(), QStringLiteral("Reconnexion automatique en cours..."));
    QCOMPARE(ChatLink->IdleTicks, -30);
    // Typed on while the link is down: Enter keeps the line.
    Chat->ShowTab(Chat->OngletSalon);
    Chat->LigneSaisie->setText(QStringLiteral("je disais donc que"));
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);

    QVERIFY(Live->Server.start(Accounts, {QStringLiteral("--port"), QString::number(Port)}));
    QCOMPARE(Live->Server.port(), Port);
    for (int I = 0; I < 30; ++I)
        Chat->TimerTimer();
    QTRY_COMPARE(ChatLink->Reconnecting, false);
    QTRY_COMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Jardin"));
    QTRY_COMPARE(OwnStatus(), QStringLiteral("O"));
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Alain (mange)"));
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("je disais donc que"));

    // Sent now, the line ends the away state first, as any line does.
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    QTRY_COMPARE(OwnStatus(), QStringLiteral("N"));
    QTRY_COMPARE(LastLine(Chat->Salon).endsWith(QStringLiteral("je disais donc que")), true);
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
    QCOMPARE(Live->Answers.unexpected(), 0);
}

QTEST_MAIN(TestLinkEndToEnd)
#include "tst_link_e2e.moc"
