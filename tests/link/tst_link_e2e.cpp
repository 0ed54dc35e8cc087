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
};

void TestLinkEndToEnd::initTestCase()
{
    Live = new LiveChat(QStringLiteral(PNX_TESTSERVER));
    QVERIFY(Live->Start("Alain\tsecret1\tH\t1\t1\t30\tH\tParis\tbonjour\n"));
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

QTEST_MAIN(TestLinkEndToEnd)
#include "tst_link_e2e.moc"
