// Two people in one room of pnx-testserver: this process's client (logged in through its own
// windows) and a second client speaking the protocol on a raw socket. They see each other arrive,
// talk in the room, talk privately, and see each other leave.
#include "ClientTestKit.h"
#include "RawPeer.h"

#include "ListeConnectes.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_ReglagesSons.h"

#include <QTest>

// Plays one continuous conversation between a windowed client and a raw-socket peer, checking each
// exchange from both ends: the bytes the peer receives and what the client's widgets show. The
// slots share Live and Carla and depend on their declared order: initTestCase starts the server
// and logs Alain in, bothArrive connects Carla, and the later slots talk over that same
// connection. Client-side results that depend on the network are polled with QTRY_COMPARE, because
// they appear only once the event loop has handled the incoming line.
class TestTalkEndToEnd : public QObject
{
    Q_OBJECT

    LiveChat *Live = nullptr;
    // Opened in bothArrive and closed at the end of arrivalsAndDepartures, so the slots in between
    // cannot run on their own.
    RawPeer Carla;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bothArrive();
    void talkInTheRoom();
    void talkPrivately();
    void arrivalsAndDepartures();
};

void TestTalkEndToEnd::initTestCase()
{
    Live = new LiveChat(QStringLiteral(PNX_TESTSERVER));
    QVERIFY(Live->Start("Alain\tsecret1\tH\t1\t1\t30\tH\tParis\tbonjour\n"
                        "Carla\tsecret2\tF\t1\t1\t25\tF\tLyon\tsalut\n"));
    Live->RecordSounds();
    QVERIFY(
        Live->Enter(QStringLiteral("Alain"), QStringLiteral("secret1"), QStringLiteral("Accueil")));
    QCOMPARE(ChatLink->Nick, QStringLiteral("Alain"));
    QTRY_COMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Accueil"));
}

void TestTalkEndToEnd::cleanupTestCase()
{
    delete Live;
}

void TestTalkEndToEnd::bothArrive()
{
    // Waiting for a count of one first means the later rise to two can only come from Carla.
    QTRY_COMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
    QVERIFY(Carla.open(Live->Server.port()));
    QVERIFY(Carla.logIn("Carla", "secret2"));
    Carla.send({"ENTER", "Accueil"});
    QCOMPARE(Carla.expect({"JOINED"}), (QByteArrayList{"JOINED", "Accueil"}));
    // Field 4 is the category: in NEW, Alain, status, 30, H, Paris it is the H.
    QCOMPARE(Carla.expect({"NEW", "Alain"}).value(4), QByteArray("H"));

    QTRY_COMPARE(Chat->NbConnectes->text(), QStringLiteral("2 présents (1 F, 1 H)"));
    QStringList Nicks;
    for (const auto &Entry : RoomEntries())
        Nicks.append(Entry.first);
    // Sorted so that the comparison does not depend on the order of the member list.
    Nicks.sort();
    QCOMPARE(Nicks, (QStringList{"Alain", "Carla"}));
}

void TestTalkEndToEnd::talkInTheRoom()
{
    Live->Sounds.clear();
    Carla.send({"WRITE", "P2", "bonjour alain"});
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Carla> bonjour alain"));
    // The line says "alain" in lower case and still counts as a mention of Alain. The whole list
    // is compared, so an extra sound would fail too.
    QCOMPARE(Live->Sounds, QList<int>{SoundRoomMention});

    Chat->LigneSaisie->setText(QStringLiteral("salut Carla, ça va ?"));
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    // The ç travels as the single byte E7. The literal is split after it because a hex escape
    // would otherwise swallow the following "a" as another digit.
    QCOMPARE(Carla.expect({"RCV-WRITE", "Alain"}), (QByteArrayList{"RCV-WRITE", "Alain", "H", "P0",
                                                                   "salut Carla, \xe7"
                                                                   "a va ?"}));
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Alain> salut Carla, ça va ?"));

    Chat->LigneSaisie->setText(QStringLiteral("/me danse"));
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    // Field 3 is the style: /me sends C? where an ordinary line has P0.
    QCOMPARE(Carla.expect({"RCV-WRITE", "Alain"}).value(3), QByteArray("C?"));
}

void TestTalkEndToEnd::talkPrivately()
{
    Live->Sounds.clear();
    Carla.send({"WRITEPV", "Alain", "P0", "on se parle ?"});
    QTRY_COMPARE(PvTabs.size(), 1);
    TPv *Pv = PvTabs.first();
    QCOMPARE(Chat->Onglets->Caption(Pv->Sheet), QStringLiteral("Carla"));
    // An incoming dialogue must not take the page away from the user; its tab is only marked as
    // important.
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    QVERIFY(ImportantTabs.contains(Pv->Sheet));
    QCOMPARE(Live->Sounds, QList<int>{SoundPrivateMessage});
    QCOMPARE(LastLine(Pv->RichEdit), QStringLiteral("Carla> on se parle ?"));

    // Clicking the middle of the tab's rectangle changes page the way a user does, through the tab
    // bar.
    QTest::mouseClick(Chat->Onglets->Tabs(), Qt::LeftButton, {},
                      Chat->Onglets->Tabs()->tabRect(Chat->Onglets->indexOf(Pv->Sheet)).center());
    QCOMPARE(Chat->Onglets->ActivePage(), Pv->Sheet);
    QVERIFY(Chat->PanneauFctPv->isVisible());
    Chat->LigneSaisie->setText(QStringLiteral("oui"));
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    QCOMPARE(Carla.expect({"RCV-WRITEPV", "Alain", "Alain"}),
             (QByteArrayList{"RCV-WRITEPV", "Alain", "Alain", "H", "P0", "oui"}));
    QTRY_COMPARE(LastLine(Pv->RichEdit), QStringLiteral("Alain> oui"));

    QTest::mouseClick(Chat->TerminerPv, Qt::LeftButton);
    // Not polled: the page must already be gone when the click returns.
    QVERIFY(PvTabs.isEmpty());
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    // The dialogue is over on the server too: the next line opens a fresh page.
    Carla.send({"WRITEPV", "Alain", "P0", "encore moi"});
    QTRY_COMPARE(PvTabs.size(), 1);
    QCOMPARE(LastLine(PvTabs.first()->RichEdit), QStringLiteral("Carla> encore moi"));
}

void TestTalkEndToEnd::arrivalsAndDepartures()
{
    Chat->Notifs->setChecked(true);
    Live->Sounds.clear();
    Carla.send({"JOIN", "Jardin"});
    QCOMPARE(Carla.expect({"JOINED"}), (QByteArrayList{"JOINED", "Jardin"}));
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Carla a quitté le salon."));
    // A plain compare is enough, since the count must already be right when the departure line is
    // shown.
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
    Carla.send({"JOIN", "Accueil"});
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Carla a rejoint le salon."));
    // Carla left and came back, yet one sound is expected: the departure makes none.
    QCOMPARE(Live->Sounds, QList<int>{SoundArrival});
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("2 présents (1 F, 1 H)"));

    Carla.close();
    QTRY_COMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
}

QTEST_MAIN(TestTalkEndToEnd)
#include "tst_talk_e2e.moc"
