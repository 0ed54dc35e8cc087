// An administrator's client (this process, logged in through its own windows) and a member on a
// raw socket, both on pnx-testserver: the staff's buttons reach the server, and what it answers
// comes back into the lists, the buttons and the Options pane.
#include "ClientTestKit.h"
#include "RawPeer.h"
#include "WaitFor.h"

#include "ListeConnectes.h"
#include "Modal.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_EcrireOptions.h"
#include "U_ReglagesSons.h"

#include <QTest>

namespace {

// Selects Carla as a click in the list would, once the server's lines have listed her.
bool SelectCarla()
{
    // The member list fills only as lines come in, so the lambda reads it afresh on each try and
    // returns false while Carla is absent.
    return waitUntil([] {
        const auto Entries = RoomEntries();
        for (int I = 0; I < Entries.size(); ++I) {
            if (Entries[I].first == QLatin1String("Carla")) {
                // The index must be set before the click handler runs, because the handler is
                // called by hand here and works on the current selection.
                Chat->LC_Salon->SetItemIndex(I);
                Chat->LC_SalonClick();
                return true;
            }
        }
        return false;
    });
}

} // namespace

// Qt Test runs the slots in declaration order and they share one session: memberArrives logs Carla
// in for the slots after it, and expel must stay last because it closes her connection.
class TestModerationEndToEnd : public QObject
{
    Q_OBJECT

    LiveChat *Live = nullptr;
    RawPeer Carla;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void memberArrives();
    void superIgnore();
    void appointModerator();
    void alarmReachesTheAdministrator();
    void messageForEverybody();
    void expel();
};

void TestModerationEndToEnd::initTestCase()
{
    Live = new LiveChat(QStringLiteral(PNX_TESTSERVER));
    // The 25 in Carla's account returns in the NEW line that appointModerator expects, so the two
    // must change together.
    QVERIFY(Live->Start("root\tsecret1\tA\t1\t1\t40\tH\tParis\tadmin\n"
                        "Carla\tsecret2\tF\t1\t1\t25\tF\tLyon\tsalut\n"));
    Live->RecordSounds();
    QVERIFY(
        Live->Enter(QStringLiteral("root"), QStringLiteral("secret1"), QStringLiteral("Accueil")));
    QVERIFY(ChatLink->IsAdmin());
    QVERIFY(Chat->PanneauFctA->isVisible());
    QTRY_COMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Accueil"));
}

void TestModerationEndToEnd::cleanupTestCase()
{
    // Live is assigned first in initTestCase, so it is released here even when a later check there
    // fails.
    delete Live;
}

void TestModerationEndToEnd::memberArrives()
{
    QVERIFY(Carla.open(Live->Server.port()));
    QVERIFY(Carla.logIn("Carla", "secret2"));
    Carla.send({"ENTER", "Accueil"});
    QVERIFY(!Carla.expect({"JOINED", "Accueil"}).isEmpty());
    QVERIFY(SelectCarla());
    QCOMPARE(Chat->Expulser->toolTip(), QStringLiteral("Expulser Carla"));
}

void TestModerationEndToEnd::superIgnore()
{
    QVERIFY(SelectCarla());
    Chat->SuperIgnorer->click();
    QTRY_COMPARE(LastInfo(), QStringLiteral("Carla a été super-ignoré par root."));
    QVERIFY(SelectCarla());
    QCOMPARE(GetSelectedStatus(Chat->LC_Salon), QStringLiteral("i"));
    QCOMPARE(Chat->SuperIgnorer->toolTip(), QStringLiteral("Annuler le SI de Carla"));

    // The same button now lifts the super-ignore, which hands Carla on to the next slots as she
    // was.
    Chat->SuperIgnorer->click();
    QTRY_COMPARE(LastInfo(), QStringLiteral("Le super-ignore de Carla a été levé par root."));
}

void TestModerationEndToEnd::appointModerator()
{
    QVERIFY(SelectCarla());
    QCOMPARE(Chat->ModerA->toolTip(), QStringLiteral("Nommer Carla modérateur"));
    Chat->ModerA->click();
    QVERIFY(!Carla.expect({"NEW", "Carla", "N", "25", "M"}).isEmpty());
    // The selection is redone on every try, so the category is read from the entry as it then
    // stands, even if the list was updated in between.
    QTRY_VERIFY(SelectCarla() && GetSelectedCategory(Chat->LC_Salon) == QLatin1String("M"));
    QCOMPARE(Chat->ModerA->toolTip(), QStringLiteral("Retirer les droits de Carla"));
    Chat->ModerA->click();
    QTRY_VERIFY(SelectCarla() && GetSelectedCategory(Chat->LC_Salon) == QLatin1String("F"));
}

void TestModerationEndToEnd::alarmReachesTheAdministrator()
{
    // The sounds are compared as an exact list below, so any recorded by earlier slots must go
    // first.
    Live->Sounds.clear();
    Carla.send({"ALARM"});
    QTRY_COMPARE(LastInfo(),
                 QStringLiteral("Alerte ! Carla signale un problème dans le salon Accueil."));
    QCOMPARE(Live->Sounds, QList<int>{SoundAdminAlert});
}

void TestModerationEndToEnd::messageForEverybody()
{
    // The answer is queued before the click because the dialogue is modal. Clicking OK inside it
    // opens the confirmation in turn, so mrYes has to be queued before that click too.
    Live->Answers.expect([this](QWidget *Window) {
        auto *Dialog = qobject_cast<TEcrireOptions *>(Window);
        if (!Dialog)
            return int(mrCancel);
        Live->Answers.expect(mrYes); // the confirmation
        Dialog->Message->setText(QStringLiteral("Maintenance à minuit"));
        Dialog->ATous->setChecked(true);
        Dialog->OK->click();
        return Dialog->result();
    });
    Chat->EcrireMessage->click();
    // The raw socket sees Latin-1 bytes: à is the single byte E0, and the space after it ends the
    // hex escape.
    QVERIFY(!Carla.expect({"MSG", "[Infos] root > Maintenance \xe0 minuit"}).isEmpty());
    QTRY_COMPARE(LastInfo(), QStringLiteral("[Infos] root > Maintenance à minuit"));
}

void TestModerationEndToEnd::expel()
{
    QVERIFY(SelectCarla());
    Chat->Expulser->click();
    QVERIFY(!Carla.expect({"CLOSE"}).isEmpty());
    QVERIFY(Carla.closedByServer());
    // Only root's own entry remains, so nothing is selected and the button goes grey.
    QTRY_COMPARE(Chat->LC_Salon->Count(), 1);
    QCOMPARE(LastInfo(), QStringLiteral("Carla a été éjecté par root."));
    QVERIFY(!Chat->Expulser->isEnabled());
}

QTEST_MAIN(TestModerationEndToEnd)
#include "tst_moderation_e2e.moc"
