// The room tab: joining, members arriving, changing and leaving, the count, room lines with
// their highlighting, the server's notices and addressing a member from the list.
#include "TalkFixture.h"

#include "ListeConnectes.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QTest>

namespace {

// Text colours expected in the panes: green for arrivals, departures and staff messages, orange
// for alerts, blue for admins' messages, red for the other notices.
const QColor Green(0x00, 0x80, 0x00);
const QColor Red(0xFF, 0x00, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Orange(0xF0, 0xA0, 0x00);

// Gives each row of the member list as nick and status, for example "Bob/N", in list order. The
// position in the result is therefore also the row number, which addressing uses.
QStringList Nicks()
{
    QStringList Result;
    for (int I = 0; I < Chat->LC_Salon->Count(); ++I) {
        QString Nick, Status, Age, Category, Town, Room;
        // Fills all six variables from the row's text; the last four are needed for the call and
        // then dropped.
        SplitEntry(Chat->LC_Salon->ItemText(I), Nick, Status, Age, Category, Town, Room);
        Result.append(Nick + QLatin1Char('/') + Status);
    }
    return Result;
}

} // namespace

// Plays the server's side of a room: JOINED opens it, NEW, CHG and DEL alter the member list, and
// RCV-WRITE and MSG bring text. The tests then compare the list, the count label, the panes, the
// sounds and the tab marks. The state carried from one line to the next is mostly JustJoined,
// RoomCount and RoomModerator, so the order in which lines are fed matters. One fixture serves all
// the tests and is reset before each.
class TestRoom : public QObject
{
    Q_OBJECT

    TalkFixture *F = nullptr;

private slots:
    // Built once before the first test and owned by this class until cleanupTestCase deletes it.
    void initTestCase() { F = new TalkFixture; }
    void cleanupTestCase() { delete F; }
    void init() { F->Reset(); }

    void joined_data();
    void joined();
    void joinedEmptiesListButKeepsCount();
    void arrivalsAfterJoin_data();
    void arrivalsAfterJoin();
    void noNoticesWithNotifsUp();
    void departureNotice();
    void counters_data();
    void counters();
    void statusChange();
    void unknownMembers();
    void roomModerator();
    void highlighting_data();
    void highlighting();
    void ownLineMarksOnlyElsewhere();
    void infoMessage_data();
    void infoMessage();
    void addressing_data();
    void addressing();
    void missingFields();
};

void TestRoom::joined_data()
{
    QTest::addColumn<QString>("room");
    QTest::addColumn<QString>("notice");
    QTest::addColumn<QString>("caption");
    QTest::newRow("public") << "Accueil"
                            << "Vous avez rejoint le salon \"Accueil\""
                            << "Accueil";
    // The leading "!" makes the room private. Notice and caption lose it and say so in words,
    // while the stored room name keeps it.
    QTest::newRow("private") << "!secret"
                             << "Vous avez rejoint le salon privé \"secret\""
                             << "secret [Salon privé]";
    QTest::newRow("empty name") << ""
                                << "Vous avez rejoint le salon \"\""
                                << "";
}

void TestRoom::joined()
{
    QFETCH(QString, room);
    QFETCH(QString, notice);
    QFETCH(QString, caption);
    // Starts on another tab, so that finding the room active afterwards is the work of JOINED.
    Chat->ShowTab(Chat->OngletOptions);
    // Set beforehand to show that moderator rights from one room do not carry over to the next.
    ChatLink->RoomModerator = true;
    F->Feed(QStringLiteral("JOINED\t") + room);
    QCOMPARE(LastLine(Chat->Salon), notice);
    QCOMPARE(LastColour(Chat->Salon), Green);
    QVERIFY(!LastBold(Chat->Salon));
    QCOMPARE(Chat->Onglets->Caption(Chat->OngletSalon), caption);
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    QCOMPARE(ChatLink->CurrentRoom, room);
    QVERIFY(!ChatLink->RoomModerator);
    // Stays set until the first room line or departure; meanwhile NEW lines fill the list without
    // being announced.
    QVERIFY(Chat->JustJoined);
}

void TestRoom::joinedEmptiesListButKeepsCount()
{
    F->Feed(QStringLiteral("JOINED\tA"));
    F->Feed(QStringLiteral("NEW\tBob\tN\t30\tH\tLyon"));
    const int LinesBefore = LineCount(Chat->Salon);
    Chat->LigneSaisie->setText(QStringLiteral("à moitié tap"));
    F->Feed(QStringLiteral("JOINED\tB"));
    QCOMPARE(Chat->LC_Salon->Count(), 0);
    QCOMPARE(Chat->RoomCount, 0);
    // The list and RoomCount are already zero, but the label still shows the previous room until a
    // NEW or DEL rewrites it.
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
    // The text of the previous room stays in the pane; joining adds its own notice and nothing
    // else.
    QCOMPARE(LineCount(Chat->Salon), LinesBefore + 1);
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
    F->Feed(QStringLiteral("NEW\tAl\tN\t20\tF\tParis"));
    // The count restarts from zero: Bob from the previous room is gone from both the total and the
    // men.
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (1 F, 0 H)"));
}

void TestRoom::arrivalsAfterJoin_data()
{
    QTest::addColumn<QString>("ender");
    // Either of these lines ends the quiet period after joining.
    QTest::newRow("a room line") << "RCV-WRITE\tBob\tH\tP0\tsalut";
    QTest::newRow("a departure") << "DEL\tBob";
}

void TestRoom::arrivalsAfterJoin()
{
    QFETCH(QString, ender);
    // Notices are switched on, so the silence below can only come from having just joined.
    Chat->Notifs->setChecked(true);
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    const int Lines = LineCount(Chat->Salon);
    F->Feed(QStringLiteral("NEW\tAl\tN\t20\tH\tParis"));
    F->Feed(QStringLiteral("NEW\tBob\tN\t30\tH\tLyon"));
    F->Feed(QStringLiteral("NEW\tCarla\tN\t25\tF\tNice"));
    QCOMPARE(Chat->LC_Salon->Count(), 3);
    QCOMPARE(LineCount(Chat->Salon), Lines);
    QVERIFY(F->Sounds.isEmpty());

    F->Feed(ender);
    QVERIFY(!Chat->JustJoined);
    // A room line used as ender plays a sound of its own, which must not mix with that of the
    // arrival.
    F->Sounds.clear();
    F->Feed(QStringLiteral("NEW\tDany\tN\t40\tF\tPau"));
    QCOMPARE(LastLine(Chat->Salon), QStringLiteral("Dany a rejoint le salon."));
    QCOMPARE(LastColour(Chat->Salon), Green);
    // Sound 3 is the one for an announced arrival.
    QCOMPARE(F->Sounds, QList<int>{3});

    // The own nick arriving again is never announced.
    F->Sounds.clear();
    const int After = LineCount(Chat->Salon);
    // Al is the user's own nick; the quiet period is over by now, so it is the nick that keeps
    // this arrival silent.
    F->Feed(QStringLiteral("NEW\tAl\tN\t20\tH\tParis"));
    QCOMPARE(LineCount(Chat->Salon), After);
    QVERIFY(F->Sounds.isEmpty());
}

void TestRoom::noNoticesWithNotifsUp()
{
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    // A departure ends the quiet period, even for somebody not listed. What stays silent
    // afterwards is therefore due to the Notifs button not being down.
    F->Feed(QStringLiteral("DEL\tZoe"));
    const int Lines = LineCount(Chat->Salon);
    F->Feed(QStringLiteral("NEW\tDany\tN\t40\tF\tPau"));
    F->Feed(QStringLiteral("DEL\tDany"));
    QCOMPARE(LineCount(Chat->Salon), Lines);
    QVERIFY(F->Sounds.isEmpty());
}

void TestRoom::departureNotice()
{
    Chat->Notifs->setChecked(true);
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    F->Feed(QStringLiteral("NEW\tBob\tN\t30\tH\tLyon"));
    // Right after joining too: a departure is always told, without a sound.
    F->Feed(QStringLiteral("DEL\tBob"));
    QCOMPARE(LastLine(Chat->Salon), QStringLiteral("Bob a quitté le salon."));
    QCOMPARE(LastColour(Chat->Salon), Green);
    QVERIFY(F->Sounds.isEmpty());
    const int Lines = LineCount(Chat->Salon);
    // The user's own departure is not written, even with notices on.
    F->Feed(QStringLiteral("DEL\tAl"));
    QCOMPARE(LineCount(Chat->Salon), Lines);
}

void TestRoom::counters_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("text");
    // The fifth field decides the count: H adds to the men, F to the women. The label gives women
    // first, and "présent" takes its plural from two upwards.
    QTest::newRow("one man") << QStringList{"NEW\tBob\tN\t30\tH\tLyon"} << "1 présent (0 F, 1 H)";
    QTest::newRow("women first") << QStringList{"NEW\tBob\tN\t30\tH\tLyon",
                                                "NEW\tCarla\tN\t25\tF\tNice",
                                                "NEW\tDan\tN\t22\tH\tPau"}
                                 << "3 présents (1 F, 2 H)";
    // A, M and X belong to neither sex, so the total may exceed the sum of the two figures, here 3
    // against 0 and 0.
    QTest::newRow("staff and unstated count in the total only")
        << QStringList{"NEW\tAdm\tN\t50\tA\t", "NEW\tMod\tN\t40\tM\t", "NEW\tAnon\tN\t0\tX\t"}
        << "3 présents (0 F, 0 H)";
    QTest::newRow("lower-case letters are no sex")
        << QStringList{"NEW\tBob\tN\t30\th\tLyon", "NEW\tCarla\tN\t25\tf\tNice"}
        << "2 présents (0 F, 0 H)";
    QTest::newRow("everybody left")
        << QStringList{"NEW\tBob\tN\t30\tH\tLyon", "NEW\tCarla\tN\t25\tF\tNice", "DEL\tCarla",
                       "DEL\tBob"}
        << "0 présent (0 F, 0 H)";
    // DEL carries just a nick, so the sex to subtract has to come from the list entry being
    // removed: 2 (1 F, 1 H) becomes 1 (1 F, 0 H).
    QTest::newRow("leaving lowers the right sex")
        << QStringList{"NEW\tBob\tN\t30\tH\tLyon", "NEW\tCarla\tN\t25\tF\tNice", "DEL\tBob"}
        << "1 présent (1 F, 0 H)";
}

void TestRoom::counters()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, text);
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    for (const QString &Line : lines)
        F->Feed(Line);
    QCOMPARE(Chat->NbConnectes->text(), text);
    // The counter is kept apart from the list and must agree with it after every sequence.
    QCOMPARE(Chat->RoomCount, Chat->LC_Salon->Count());
}

void TestRoom::statusChange()
{
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    F->Feed(QStringLiteral("NEW\tBob\tN\t30\tH\tLyon"));
    F->Feed(QStringLiteral("NEW\tCarla\tN\t25\tF\tNice"));
    const QString Count = Chat->NbConnectes->text();
    const int Lines = LineCount(Chat->Salon);
    // Replaces the status, N by O, in the entry already there; the entry is neither added again
    // nor counted again.
    F->Feed(QStringLiteral("CHG\tBob\tO"));
    QVERIFY(Nicks().contains(QStringLiteral("Bob/O")));
    QCOMPARE(Chat->LC_Salon->Count(), 2);
    QCOMPARE(Chat->NbConnectes->text(), Count);
    QCOMPARE(LineCount(Chat->Salon), Lines);
    // Unlike a room line or a departure, a status change does not end the quiet period.
    QVERIFY(Chat->JustJoined);
}

void TestRoom::unknownMembers()
{
    Chat->Notifs->setChecked(true);
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    F->Feed(QStringLiteral("NEW\tBob\tN\t30\tH\tLyon"));
    // Nicks are matched with their case, so this finds nobody and Bob keeps his status.
    F->Feed(QStringLiteral("CHG\tbob\tO"));
    QCOMPARE(Nicks(), QStringList{QStringLiteral("Bob/N")});
    // Someone not listed leaving changes neither the list nor the count.
    F->Feed(QStringLiteral("DEL\tZoe"));
    QCOMPARE(Nicks(), QStringList{QStringLiteral("Bob/N")});
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
    // The departure is still told, although there was no entry to remove.
    QCOMPARE(LastLine(Chat->Salon), QStringLiteral("Zoe a quitté le salon."));
    F->Feed(QStringLiteral("DEL\tBob"));
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("0 présent (0 F, 0 H)"));
}

void TestRoom::roomModerator()
{
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    // M in the fifth field makes Bob a moderator, which must not give the user any rights.
    F->Feed(QStringLiteral("NEW\tBob\tN\t30\tM\tLyon"));
    QVERIFY(!ChatLink->IsModerator());
    // The same letter on the own nick is what grants them.
    F->Feed(QStringLiteral("NEW\tAl\tN\t20\tM\tParis"));
    QVERIFY(ChatLink->IsModerator());
    // CHG carries a status and no such letter, so the rights stay.
    F->Feed(QStringLiteral("CHG\tAl\tO"));
    QVERIFY(ChatLink->IsModerator());
    F->Feed(QStringLiteral("JOINED\tAutre"));
    QVERIFY(!ChatLink->IsModerator());
    F->Feed(QStringLiteral("NEW\tAl\tN\t20\tM\tParis"));
    // A further NEW for the own nick replaces the earlier answer, so the rights can be withdrawn
    // without leaving the room.
    F->Feed(QStringLiteral("NEW\tAl\tN\t20\tH\tParis"));
    QVERIFY(!ChatLink->IsModerator());
}

void TestRoom::highlighting_data()
{
    QTest::addColumn<QString>("own");
    QTest::addColumn<QString>("sender");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("highlighted");
    QTest::addColumn<QList<int>>("sounds");
    // The own nick is searched anywhere in the text and without regard to case: "Al" is found
    // inside "salut".
    QTest::newRow("Al in salut") << "Al"
                                 << "Bob"
                                 << "salut" << true << QList<int>{1};
    QTest::newRow("not named") << "Al"
                               << "Bob"
                               << "bonjour" << false << QList<int>{0};
    // An own line is highlighted whatever it says, and plays nothing.
    QTest::newRow("own line") << "Al"
                              << "Al"
                              << "bonjour" << true << QList<int>{};
    // To count as one's own, the sender must match exactly. "AL" is somebody else, and the text
    // does not contain the nick either.
    QTest::newRow("sender case counts") << "Al"
                                        << "AL"
                                        << "bonjour" << false << QList<int>{0};
    // Case is ignored for plain letters alone: "É" does not match "é", though "ric" would match in
    // any case.
    QTest::newRow("accented capital, lower-case in the line")
        << "Éric"
        << "Bob"
        << "salut éric" << false << QList<int>{0};
    // Here "É" is the same on both sides and "ric" matches "RIC", so the line is highlighted.
    QTest::newRow("accented capital as written") << "Éric"
                                                 << "Bob"
                                                 << "salut ÉRIC" << true << QList<int>{1};
    QTest::newRow("accented small letter, capital in the line")
        << "éric"
        << "Bob"
        << "salut ÉRIC" << false << QList<int>{0};
}

void TestRoom::highlighting()
{
    QFETCH(QString, own);
    QFETCH(QString, sender);
    QFETCH(QString, text);
    QFETCH(bool, highlighted);
    QFETCH(QList<int>, sounds);
    ChatLink->Nick = own;
    // Away from the room, since a tab that is shown takes no mark.
    Chat->ShowTab(Chat->OngletOptions);
    F->Feed(QStringLiteral("RCV-WRITE\t%1\tH\tP0\t%2").arg(sender, text));
    QCOMPARE(LastLine(Chat->Salon), sender + QStringLiteral("> ") + text);
    QCOMPARE(LastBold(Chat->Salon), highlighted);
    QCOMPARE(F->Sounds, sounds);
    // Highlighting chooses the mark: the room is in exactly one of the two sets afterwards.
    QCOMPARE(ImportantTabs.contains(Chat->OngletSalon), highlighted);
    QCOMPARE(NewTabs.contains(Chat->OngletSalon), !highlighted);
}

void TestRoom::ownLineMarksOnlyElsewhere()
{
    F->Feed(QStringLiteral("RCV-WRITE\tAl\tH\tP0\tmoi"));
    F->Feed(QStringLiteral("RCV-WRITE\tBob\tH\tP0\ttoi"));
    QVERIFY(!NewTabs.contains(Chat->OngletSalon));
    QVERIFY(!ImportantTabs.contains(Chat->OngletSalon));
    // Two lines but one sound: Bob's. Nothing is marked, because the room is on show.
    QCOMPARE(F->Sounds, QList<int>{0});
}

void TestRoom::infoMessage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<bool>("bold");
    QTest::addColumn<QList<int>>("sounds");
    QTest::newRow("alert") << "Alerte ! Bob a besoin d'aide" << Orange << true << QList<int>{6};
    QTest::newRow("problem reported")
        << "Bob signale un problème > salon" << Orange << true << QList<int>{6};
    // The opening word must have its capital. Otherwise the text falls through to the plain red
    // notice without a sound.
    QTest::newRow("alert is case-sensitive") << "alerte ! Bob" << Red << false << QList<int>{};
    QTest::newRow("admins' message") << "[Admins] Bob> réunion" << Blue << false << QList<int>{5};
    QTest::newRow("staff message") << "[Modos] Bob> bonjour" << Green << false << QList<int>{5};
    // This text has both the form of a message and the words of a kick. The message form is tried
    // first, hence green and sound 5 rather than red and sound 4.
    QTest::newRow("message before kick")
        << "Bob> Carla a été éjecté" << Green << false << QList<int>{5};
    QTest::newRow("kick") << "Carla a été éjecté du salon" << Red << false << QList<int>{4};
    // A kick notice that opens by speaking to the user is bold as well; its colour and sound are
    // those of any other kick.
    QTest::newRow("own kick") << "Vous avez été super-ignoré ; Bob a été super-ignoré" << Red
                              << true << QList<int>{4};
    // Speaking to the user is not enough: the wording is not that of a kick notice, so it is
    // neither bold nor heard.
    QTest::newRow("other words") << "Vous avez été éjecté" << Red << false << QList<int>{};
    // A tag with nothing behind it is no staff message, and must not be read past its end.
    QTest::newRow("short") << "[Admin]" << Red << false << QList<int>{};
    QTest::newRow("lost connection")
        << "La connexion avec le serveur a été interrompue." << Red << false << QList<int>{};
}

void TestRoom::infoMessage()
{
    QFETCH(QString, text);
    QFETCH(QColor, colour);
    QFETCH(bool, bold);
    QFETCH(QList<int>, sounds);
    F->Feed(QStringLiteral("MSG\t") + text);
    QCOMPARE(LastLine(Chat->Infos), text);
    QCOMPARE(LastColour(Chat->Infos), colour);
    QCOMPARE(LastBold(Chat->Infos), bold);
    QCOMPARE(F->Sounds, sounds);
    // Every notice marks the options page as important, whatever its colour or sound.
    QVERIFY(ImportantTabs.contains(Chat->OngletOptions));
}

void TestRoom::addressing_data()
{
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("empty line") << ""
                                << "Carla> ";
    // The ">" of "Bob> " is the second-to-last character, which is how an address standing alone
    // is recognised and replaced instead of added to.
    QTest::newRow("another address") << "Bob> "
                                     << "Carla> ";
    // A single character has no second-to-last one, so the line counts as text and is kept.
    QTest::newRow("one character") << "x"
                                   << "x";
    QTest::newRow("text") << "salut tout le monde"
                          << "salut tout le monde";
    // The test looks at that one position and nothing else, so this text is replaced too although
    // it is no address.
    QTest::newRow("second-to-last is >") << "un>b"
                                         << "Carla> ";
}

void TestRoom::addressing()
{
    QFETCH(QString, before);
    QFETCH(QString, after);
    F->Feed(QStringLiteral("NEW\tBob\tN\t30\tH\tLyon"));
    F->Feed(QStringLiteral("NEW\tCarla\tN\t25\tF\tNice"));
    Chat->LigneSaisie->setText(before);
    // The row is looked up by nick, so the test does not depend on how the list is ordered.
    QListWidgetItem *Carla = Chat->LC_Salon->item(Nicks().indexOf(QStringLiteral("Carla/N")));
    // Item rectangles are in the coordinates of the viewport, which is therefore the widget to
    // click.
    QTest::mouseClick(Chat->LC_Salon->viewport(), Qt::LeftButton, {},
                      Chat->LC_Salon->visualItemRect(Carla).center());
    QCOMPARE(Chat->LigneSaisie->text(), after);
    QCOMPARE(Chat->LigneSaisie->cursorPosition(), after.size());
    QVERIFY(Chat->LigneSaisie->hasFocus());
}

void TestRoom::missingFields()
{
    Chat->Notifs->setChecked(true);
    F->Feed(QStringLiteral("JOINED"));
    QCOMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QString());
    // The absent fifth field is empty and belongs to neither sex, so Bob counts in the total
    // alone.
    F->Feed(QStringLiteral("NEW\tBob"));
    // Without a nick an entry is still added, which brings the total to 2.
    F->Feed(QStringLiteral("NEW"));
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("2 présents (0 F, 0 H)"));
    F->Feed(QStringLiteral("CHG"));
    F->Feed(QStringLiteral("CHG\tBob"));
    F->Feed(QStringLiteral("RCV-WRITE\tBob\tH"));
    QCOMPARE(LastLine(Chat->Salon), QStringLiteral("Bob> "));
    F->Feed(QStringLiteral("RCV-WRITE"));
    // The empty nick matches the nameless entry added above, which is removed: the total falls
    // from 2 to 1 and Bob stays.
    F->Feed(QStringLiteral("DEL"));
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 0 H)"));
    F->Feed(QStringLiteral("MSG"));
    // An empty notice still takes a line of its own.
    QCOMPARE(LineCount(Chat->Infos), 1);
    QCOMPARE(Chat->Onglets->count(), 4);
}

QTEST_MAIN(TestRoom)
#include "tst_room.moc"
