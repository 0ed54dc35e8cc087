// The input line: room and private lines with their style code, "/me " actions, the slash
// commands and what each one sends, exactly.
#include "TalkFixture.h"

#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QApplication>
#include <QTest>

class TestSend : public TalkTestCase
{
    Q_OBJECT

private slots:
    void init() { F->Reset(); }

    void commands_data();
    void commands();
    void commandControls();
    void visibleKeepsLevel_data();
    void visibleKeepsLevel();
    void profileIsGuarded();
    void styleCodes_data();
    void styleCodes();
    void noSelection();
    void privateTab_data();
    void privateTab();
    void sendButtonAndFocus();
    void emptyLine();
    void refusedWhilePending();
    void typedTextKept_data();
    void typedTextKept();
    void droppedWhileDown();
    void styleChoiceFocusesInput();
    void tabOrderFromTheInputLine();
};

void TestSend::commands_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArrayList>("sent");
    // The typed text doubles as the row's name. It is written in UTF-8 here, while the expected
    // bytes are those of a single-byte code page.
    auto row = [](const char *typed, QByteArrayList sent) {
        QTest::newRow(typed) << QString::fromUtf8(typed) << sent;
    };
    row("salut", {"WRITE\tP0\tsalut"});
    // Spaces at both ends are part of the line, and "é" goes out as the one byte E9.
    row("  espacé ", {"WRITE\tP0\t  espac\xe9 "});
    // An action needs "/me " in small letters and some text. It is sent as a line with style code
    // "C?".
    row("/me salue", {"WRITE\tC?\tsalue"});
    // In capitals it is no action but an ordinary command, passed on under its own name.
    row("/ME salue", {"ME\tsalue"});
    row("/me ", {"ME\t"});
    // A slash after "/me " starts a command of its own, and the "/me " is dropped.
    row("/me /quit", {"QUIT"});
    row("/me /kick X", {"KICK\tX"});
    // The first space ends the command name and the first colon ends the first argument.
    row("/kick X:?", {"KICK\tX\t?"});
    row("/ban X:!0", {"BAN\tX\t!0"});
    // Without a space this means coming back, so visibility is left alone.
    row("/away", {"AWAY"});
    row("/Away", {"AWAY"});
    // Going away from "Invisible" also goes super-invisible.
    row("/away ", {"AWAY\t", "VISIBLE\t-1"});
    row("/away parti manger", {"AWAY\tparti manger", "VISIBLE\t-1"});
    // AWAY takes a single argument: what follows the colon is not sent.
    row("/away a:b", {"AWAY\ta", "VISIBLE\t-1"});
    row("/profile", {"ASV-PROFILE"});
    row("/asv-profile X:y", {"ASV-PROFILE\tX"});
    row("/pv 0", {"PV\t0"});
    row("/pv 1", {"PV\t1"});
    // Values other than 0 and 1 are swallowed: nothing is sent, and the line is emptied all the
    // same.
    row("/pv 2", {});
    row("/pv", {});
    row("/visible 2", {"VISIBLE\t2"});
    row("/visible -1", {"VISIBLE\t-1"});
    row("/visible 7", {});
    row("/visible -2", {});
    row("/enum-s", {});
    row("/ENUM-C", {});
    row("/", {""});
    // Just the first colon separates; later ones stay in the second argument.
    row("/x a:b:c", {"X\ta\tb:c"});
    row("/x a :b", {"X\ta \tb"});
    // The colon alone gives two arguments, both empty, hence two tabs.
    row("/x :", {"X\t\t"});
    // The command name is put in capitals for plain letters alone, so accented ones keep their
    // case; arguments are left as typed.
    row("/éèà bÉ", {"\xe9\xe8\xe0\tb\xc9"});
}

void TestSend::commands()
{
    QFETCH(QString, typed);
    QFETCH(QByteArrayList, sent);
    QCOMPARE(F->SentBy([&] { TalkFixture::Type(typed); }), sent);
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
}

void TestSend::commandControls()
{
    TalkFixture::Type(QStringLiteral("/pv 0"));
    QVERIFY(Chat->RefuserPV->isChecked());
    TalkFixture::Type(QStringLiteral("/pv 1"));
    QVERIFY(!Chat->RefuserPV->isChecked());
    // The whole argument has to be "0". A value that merely begins with it changes nothing.
    TalkFixture::Type(QStringLiteral("/pv 0x"));
    QVERIFY(!Chat->RefuserPV->isChecked());
    TalkFixture::Type(QStringLiteral("/visible 2"));
    // The list starts at level -1, so the index is the level plus one: 2 gives 3 and -1 gives 0.
    QCOMPARE(Chat->Visibilite->currentIndex(), 3);
    TalkFixture::Type(QStringLiteral("/visible -1"));
    QCOMPARE(Chat->Visibilite->currentIndex(), 0);
    // A level outside the list leaves the selection where it was.
    TalkFixture::Type(QStringLiteral("/visible 9"));
    QCOMPARE(Chat->Visibilite->currentIndex(), 0);
}

void TestSend::visibleKeepsLevel_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArrayList>("sent");
    QTest::newRow("no argument") << "/visible" << QByteArrayList{"VISIBLE"};
    // An argument that is not a number goes out as an ordinary command with both parts, unlike a
    // number out of range, which is not sent.
    QTest::newRow("not a number") << "/visible haut:x" << QByteArrayList{"VISIBLE\thaut\tx"};
}

void TestSend::visibleKeepsLevel()
{
    QFETCH(QString, typed);
    QFETCH(QByteArrayList, sent);
    // Starts on an entry other than the first, so that a fallback to index 0 would be noticed.
    Chat->Visibilite->setCurrentIndex(2);
    QCOMPARE(F->SentBy([&] { TalkFixture::Type(typed); }), sent);
    QCOMPARE(Chat->Visibilite->currentIndex(), 2);
}

void TestSend::profileIsGuarded()
{
    QCOMPARE(F->SentBy([] { TalkFixture::Type(QStringLiteral("/profile Bob")); }),
             QByteArrayList{"ASV-PROFILE\tBob"});
    // The request is marked as unanswered, which is what makes guarded commands wait.
    QVERIFY(ChatLink->AwaitingInfo);
    // A raw command goes out all the same.
    QCOMPARE(F->SentBy([] { TalkFixture::Type(QStringLiteral("/kick Bob")); }),
             QByteArrayList{"KICK\tBob"});
}

void TestSend::styleCodes_data()
{
    QTest::addColumn<int>("style");
    QTest::addColumn<int>("colour");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("sent");
    // The code is one character for the style and one hexadecimal digit for the colour: index 10
    // gives A, 12 gives C and 15 gives F.
    QTest::newRow("Normal Noir") << 0 << 0 << "a" << QByteArray("WRITE\tP0\ta");
    QTest::newRow("Murmures Violet") << 1 << 10 << "a" << QByteArray("WRITE\tMA\ta");
    QTest::newRow("Hurlements Gris") << 2 << 12 << "a" << QByteArray("WRITE\tHC\ta");
    QTest::newRow("Vagues Multicolore") << 3 << 15 << "a" << QByteArray("WRITE\tVF\ta");
    QTest::newRow("plus fort Rose") << 4 << 9 << "a" << QByteArray("WRITE\t+9\ta");
    QTest::newRow("plus faible degrade") << 5 << 13 << "a" << QByteArray("WRITE\t-D\ta");
    // This style ignores the chosen colour and sends "?" in its place.
    QTest::newRow("Commentaire") << 6 << 5 << "a" << QByteArray("WRITE\tC?\ta");
    // An action uses the same code, whatever style and colour are selected.
    QTest::newRow("action") << 2 << 3 << "/me a" << QByteArray("WRITE\tC?\ta");
    // Without the space after it, "/me" is an ordinary command with no argument.
    QTest::newRow("/me alone is no action") << 2 << 3 << "/me" << QByteArray("ME");
}

void TestSend::styleCodes()
{
    QFETCH(int, style);
    QFETCH(int, colour);
    QFETCH(QString, typed);
    QFETCH(QByteArray, sent);
    Chat->Style->setCurrentIndex(style);
    Chat->Couleur->setCurrentIndex(colour);
    QCOMPARE(F->SentBy([&] { TalkFixture::Type(typed); }), QByteArrayList{sent});
}

void TestSend::noSelection()
{
    // A stored index outside a list leaves it without a selection: its first item counts.
    Chat->Style->setCurrentIndex(-1);
    Chat->Couleur->setCurrentIndex(-1);
    QCOMPARE(F->SentBy([] { TalkFixture::Type(QStringLiteral("a")); }),
             QByteArrayList{"WRITE\tP0\ta"});
}

void TestSend::privateTab_data()
{
    QTest::addColumn<QString>("partner");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("line") << "Bob"
                          << "coucou" << QByteArray("WRITEPV\tBob\tP0\tcoucou");
    QTest::newRow("action") << "Bob"
                            << "/me sourit" << QByteArray("WRITEPV\tBob\tC?\tsourit");
    // Commands go out as they are from a private page, without its partner being added.
    QTest::newRow("command") << "Bob"
                             << "/kick Bob" << QByteArray("KICK\tBob");
    // The page shown decides where a line goes, not its caption; judged by caption, this would be
    // taken for a fixed page.
    QTest::newRow("nick of a fixed page") << "Options"
                                          << "coucou" << QByteArray("WRITEPV\tOptions\tP0\tcoucou");
    QTest::newRow("nick of the room") << "Accueil"
                                      << "coucou" << QByteArray("WRITEPV\tAccueil\tP0\tcoucou");
}

void TestSend::privateTab()
{
    QFETCH(QString, partner);
    QFETCH(QString, typed);
    QFETCH(QByteArray, sent);
    // Gives the room's tab the caption that the last row uses as a nick.
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    OpenPvTab(partner);
    QCOMPARE(F->SentBy([&] { TalkFixture::Type(typed); }), QByteArrayList{sent});
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
    QCOMPARE(Chat->Onglets->ActivePage(), PvTabs.last()->Sheet);
}

void TestSend::sendButtonAndFocus()
{
    Chat->LigneSaisie->setText(QStringLiteral("par le bouton"));
    Chat->Couleur->setFocus();
    QCOMPARE(F->SentBy([] { QTest::mouseClick(Chat->Envoyer, Qt::LeftButton); }),
             QByteArrayList{"WRITE\tP0\tpar le bouton"});
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
    QVERIFY(Chat->LigneSaisie->hasFocus());
}

void TestSend::emptyLine()
{
    QCOMPARE(F->SentBy([] { TalkFixture::Type(QString()); }), QByteArrayList{});
    QCOMPARE(F->SentBy([] { QTest::mouseClick(Chat->Envoyer, Qt::LeftButton); }), QByteArrayList{});
}

void TestSend::refusedWhilePending()
{
    // Stands for a list still being received; while it is set, guarded requests are refused with a
    // message.
    ChatLink->Enumerating = true;
    // The line, then AWAY; the away state refused, no VISIBLE follows.
    F->Answers.expect(mrOk);
    F->Answers.expect(mrOk);
    QCOMPARE(F->SentBy([] {
        TalkFixture::Type(QStringLiteral("salut"));
        TalkFixture::Type(QStringLiteral("/away parti"));
    }),
             QByteArrayList{});
    QCOMPARE(F->Answers.messages(),
             QStringList(2, QStringLiteral("Pas si vite ! Attendez que le serveur réponde !")));
    // The second line typed replaced the first, and being refused as well it is the one that
    // remains.
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("/away parti"));
    // Raw commands pass the guard.
    QCOMPARE(F->SentBy([] { TalkFixture::Type(QStringLiteral("/mode +l")); }),
             QByteArrayList{"MODE\t+l"});
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
    ChatLink->Enumerating = false;
}

void TestSend::typedTextKept_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("privateTab");
    QTest::addColumn<QByteArray>("sentLater");
    QTest::newRow("room line") << "salut" << false << QByteArray("WRITE\tP0\tsalut");
    QTest::newRow("private line") << "coucou" << true << QByteArray("WRITEPV\tBob\tP0\tcoucou");
    QTest::newRow("action") << "/me rit" << false << QByteArray("WRITE\tC?\trit");
    QTest::newRow("profile") << "/profile Bob" << false << QByteArray("ASV-PROFILE\tBob");
    QTest::newRow("back") << "/away" << false << QByteArray("AWAY");
}

// Refused because an answer is due, the line stays as typed; once the answer is in, Enter sends it.
void TestSend::typedTextKept()
{
    QFETCH(QString, typed);
    QFETCH(bool, privateTab);
    QFETCH(QByteArray, sentLater);
    if (privateTab)
        OpenPvTab(QStringLiteral("Bob"));
    // The refusal shows one box; pending() at zero below proves that it did appear.
    F->Answers.expect(mrOk);
    ChatLink->AwaitingAck = true;
    QCOMPARE(F->SentBy([&] { TalkFixture::Type(typed); }), QByteArrayList{});
    ChatLink->AwaitingAck = false;
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(Chat->LigneSaisie->text(), typed);
    // Return is pressed without typing again, so what goes out is the text that was kept.
    const QByteArrayList Sent =
        F->SentBy([] { QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return); });
    // value(0) gives an empty array when nothing was sent, so that case fails the comparison
    // instead of reading past the list.
    QCOMPARE(Sent.value(0), sentLater);
    QVERIFY(Chat->LigneSaisie->text().isEmpty());
    // The profile row has just sent a request that gets no answer here, so its flag is taken down.
    ChatLink->AwaitingInfo = false;
}

// Down, Envoyer is disabled and Enter sends nothing either: the text waits in the line.
void TestSend::droppedWhileDown()
{
    ChatLink->SetAway(QStringLiteral("parti"), false);
    ChatLink->Disconnect();
    QVERIFY(F->Server.waitForDisconnect());
    Chat->ShowTab(Chat->OngletSalon);
    // Taken before typing, to show at the end that no message box appeared while the link was
    // down.
    const int Shown = F->Answers.shown().size();
    TalkFixture::Type(QStringLiteral("salut"));
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("salut"));
    QTest::mouseClick(Chat->Envoyer, Qt::LeftButton);
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("salut"));
    // Nothing was sent: the away state is as it was.
    QVERIFY(ChatLink->Away);
    QVERIFY(Chat->BoutonRepondeur->isChecked());
    // Even run by hand, a line the link cannot take stays.
    Chat->LigneSaisie->setText(QStringLiteral("/kick Bob"));
    // Called directly because the disabled button would swallow a click before reaching it.
    Chat->EnvoyerClick();
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("/kick Bob"));
    Chat->LigneSaisie->setText(QStringLiteral("salut"));
    Chat->EnvoyerClick();
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("salut"));
    QCOMPARE(F->Answers.shown().size(), Shown);
    QVERIFY(F->Connect());
    // An empty action: nothing typed while the link was down may have been queued and sent after
    // reconnecting.
    QCOMPARE(F->SentBy([] {}), QByteArrayList{});
    // Controls and away state are put back by hand, since the tests that follow use the same
    // window and link.
    Chat->EnableLinkControls(true);
    ChatLink->IdleTicks = 0;
    ChatLink->ClearAway();
}

void TestSend::styleChoiceFocusesInput()
{
    Chat->Style->setFocus();
    Chat->Style->activated(2);
    QVERIFY(Chat->LigneSaisie->hasFocus());
    Chat->Couleur->setFocus();
    Chat->Couleur->activated(1);
    QVERIFY(Chat->LigneSaisie->hasFocus());
}

// Tab goes from the input line to the colour and style lists; the speed buttons, "Envoyer"
// among them, take no keyboard focus, not even when they are clicked.
void TestSend::tabOrderFromTheInputLine()
{
    Chat->LigneSaisie->setFocus();
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Chat->Couleur);
    QTest::keyClick(Chat->Couleur, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), Chat->Style);
    QTest::keyClick(Chat->Style, Qt::Key_Backtab);
    QTest::keyClick(Chat->Couleur, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Chat->LigneSaisie);
    Chat->LigneSaisie->setText(QStringLiteral("pas envoyé"));
    QTest::mouseClick(Chat->Nettoyer, Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), Chat->LigneSaisie);
    QCOMPARE(F->SentBy([] { QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return); }),
             QByteArrayList{"WRITE\tP0\tpas envoy\xe9"});
}

QTEST_MAIN(TestSend)
#include "tst_send.moc"
