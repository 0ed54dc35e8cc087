// The away state: going away and coming back with the button, the caption and the switch
// between invisible and super-invisible, the user's own lines ending it or not, and the
// answering-machine window.
#include "TalkFixture.h"

#include "Modal.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_Repondeur.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// The title while the user is not away; going away adds a space and the message in brackets.
const QString Caption = QStringLiteral("Parlenox 2.7 - Al");

using Act = std::function<void(TRepondeur *)>;

// Shows the window as the user meets it, active.
bool Opened(TRepondeur *R)
{
    R->show();
    R->activateWindow();
    return QTest::qWaitForWindowActive(R);
}

// Types Text into the window's message as the user does, in the focused window, then presses Key.
Act Type(const QString &Text, Qt::Key Key)
{
    // Text and Key are captured by copy: the act runs later, when the window opens, and the
    // arguments of this call are gone by then.
    return [Text, Key](TRepondeur *R) {
        if (!Opened(R))
            return;
        QLineEdit *Edit = R->Message->lineEdit();
        Edit->setFocus();
        // The window opens with a message already in the box, so it is cleared for Text to stand
        // alone.
        Edit->clear();
        QTest::keyClicks(Edit, Text);
        // Qt reports the Enter of the keypad as Key_Enter with the keypad modifier, and the main
        // one as Key_Return without it.
        QTest::keyClick(Edit, Key, Key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    };
}

// Types Text where the keyboard is once the window is open, then presses Key.
Act TypeAsOpened(const QString &Text, Qt::Key Key)
{
    return [Text, Key](TRepondeur *R) {
        // Unlike Type, this neither sets the focus nor clears the box: it tests where the window
        // itself puts the keyboard and what it has selected.
        QWidget *Focused = Opened(R) ? QApplication::focusWidget() : nullptr;
        if (!Focused)
            return;
        QTest::keyClicks(Focused, Text);
        QTest::keyClick(Focused, Key);
    };
}

} // namespace

// QTest carries the cells of a data column through Qt's meta-type system, so a column of Act needs
// this. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Act)

class TestAway : public TalkTestCase
{
    Q_OBJECT

private slots:
    void init();
    // QTest runs this after every data row, so an unexpected window fails a row even when its own
    // test does not look for one.
    void cleanup() { QCOMPARE(F->Answers.unexpected(), 0); }

    void awayAndBack_data();
    void awayAndBack();
    void secondAwayReplaces();
    void ownLines_data();
    void ownLines();
    void refusedWhilePending_data();
    void refusedWhilePending();
    void answeringMachineWindow();
    void answeringMachine_data();
    void answeringMachine();
    void releasingTheButton();
};

// Runs before every data row. The away state is set field by field and not through ClearAway,
// which would send lines to the server; a row that failed half way therefore leaves nothing away
// for the next.
void TestAway::init()
{
    F->Reset();
    ChatLink->AccountCategory = QChar();
    ChatLink->AwayText.clear();
    ChatLink->KeepWhileTalking = false;
    ChatLink->Away = false;
    Chat->BoutonRepondeur->setChecked(false);
    Chat->UpdateCaption(QString());
}

// The number sent with VISIBLE is the combo's index less one: index 1 (invisible) is 0 and index 0
// (super-invisible) is -1. Only an invisible user whose account is not of category X is switched,
// from 1 to 0 when going away and from 0 to 1 when coming back. The other rows expect the AWAY
// line alone and an index that stays.
void TestAway::awayAndBack_data()
{
    QTest::addColumn<QChar>("category");
    QTest::addColumn<int>("visibility");
    QTest::addColumn<QByteArrayList>("awaySent");
    QTest::addColumn<int>("awayIndex");
    QTest::addColumn<QByteArrayList>("backSent");
    QTest::addColumn<int>("backIndex");
    const QByteArrayList Away = {"AWAY\tparti"};
    const QByteArrayList Back = {"AWAY"};
    QTest::newRow("member, combo hidden at Invisible")
        << QChar() << 1 << Away + QByteArrayList{"VISIBLE\t-1"} << 0
        << Back + QByteArrayList{"VISIBLE\t0"} << 1;
    QTest::newRow("administrator invisible")
        << QChar('A') << 1 << Away + QByteArrayList{"VISIBLE\t-1"} << 0
        << Back + QByteArrayList{"VISIBLE\t0"} << 1;
    QTest::newRow("visible en rouge") << QChar('A') << 2 << Away << 2 << Back << 2;
    QTest::newRow("visible en civil") << QChar('A') << 3 << Away << 3 << Back << 3;
    QTest::newRow("X account invisible") << QChar('X') << 1 << Away << 1 << Back << 1;
    QTest::newRow("X account super-invisible") << QChar('X') << 0 << Away << 0 << Back << 0;
}

void TestAway::awayAndBack()
{
    QFETCH(QChar, category);
    QFETCH(int, visibility);
    QFETCH(QByteArrayList, awaySent);
    QFETCH(int, awayIndex);
    QFETCH(QByteArrayList, backSent);
    QFETCH(int, backIndex);
    ChatLink->AccountCategory = category;
    Chat->Visibilite->setCurrentIndex(visibility);

    QCOMPARE(F->SentBy([] { ChatLink->SetAway(QStringLiteral("parti"), false); }), awaySent);
    QVERIFY(Chat->BoutonRepondeur->isChecked());
    QCOMPARE(ChatLink->AwayText, QStringLiteral("parti"));
    QCOMPARE(Chat->windowTitle(), Caption + QStringLiteral(" (parti)"));
    QCOMPARE(Chat->Visibilite->currentIndex(), awayIndex);

    // Goes on from the state the first half left. Coming back is the same command without a
    // message, so the line is a bare AWAY with no tab.
    QCOMPARE(F->SentBy([] { ChatLink->ClearAway(); }), backSent);
    QVERIFY(!Chat->BoutonRepondeur->isChecked());
    QVERIFY(ChatLink->AwayText.isEmpty());
    QCOMPARE(Chat->windowTitle(), Caption);
    QCOMPARE(Chat->Visibilite->currentIndex(), backIndex);
}

// The first call has already moved the combo to super-invisible, so the second sends its AWAY line
// without another VISIBLE. Its keep flag, true after false, replaces the first one too.
void TestAway::secondAwayReplaces()
{
    ChatLink->SetAway(QStringLiteral("mange"), false);
    QCOMPARE(F->SentBy([] { ChatLink->SetAway(QStringLiteral("dort"), true); }),
             QByteArrayList{"AWAY\tdort"});
    QVERIFY(ChatLink->KeepWhileTalking);
    QCOMPARE(Chat->windowTitle(), Caption + QStringLiteral(" (dort)"));
}

void TestAway::ownLines_data()
{
    QTest::addColumn<bool>("keep");
    QTest::addColumn<bool>("privateLine");
    QTest::addColumn<QByteArrayList>("sent");
    const QByteArray Room = "WRITE\tP0\tcoucou";
    const QByteArray Private = "WRITEPV\tBo\tP0\tcoucou";
    QTest::newRow("room line, kept") << true << false << QByteArrayList{Room};
    QTest::newRow("private line, kept") << true << true << QByteArrayList{Private};
    QTest::newRow("room line, not kept")
        << false << false << QByteArrayList{"AWAY", "VISIBLE\t0", Room};
    // The order matters: the two lines that end the away state go out before the line the user
    // wrote.
    QTest::newRow("private line, not kept")
        << false << true << QByteArrayList{"AWAY", "VISIBLE\t0", Private};
}

void TestAway::ownLines()
{
    QFETCH(bool, keep);
    QFETCH(bool, privateLine);
    QFETCH(QByteArrayList, sent);
    ChatLink->SetAway(QStringLiteral("mange"), keep);
    // Run twice below. When the state is not kept, the first run sends three lines and the second
    // only the last of them, since the user is back by then; when it is kept, both runs send the
    // same single line.
    auto Talk = [privateLine] {
        if (privateLine)
            ChatLink->WritePV(QStringLiteral("Bo"), QStringLiteral("P0"), QStringLiteral("coucou"));
        else
            TalkFixture::Type(QStringLiteral("coucou"));
    };
    QCOMPARE(F->SentBy(Talk), sent);
    QCOMPARE(Chat->BoutonRepondeur->isChecked(), keep);
    QCOMPARE(Chat->windowTitle(), keep ? Caption + QStringLiteral(" (mange)") : Caption);
    // The next line finds the state as this one left it.
    QCOMPARE(F->SentBy(Talk), sent.mid(sent.size() - 1));
}

// The words "window" and "button" both stand for a click on the away button: it opens the window
// when the user is present and ends the away state when he is away. Any other text is typed into
// the talk line.
void TestAway::refusedWhilePending_data()
{
    QTest::addColumn<bool>("away"); // before the refused request
    QTest::addColumn<QString>("how");
    QTest::newRow("away by the window") << false << "window";
    QTest::newRow("away by command") << false << "/away mange";
    QTest::newRow("back by the button") << true << "button";
    QTest::newRow("back by command") << true << "/away";
    QTest::newRow("back by a line") << true << "salut";
}

// Refused while an answer is due: one warning, nothing sent, and the state shown stays the one
// the server knows.
void TestAway::refusedWhilePending()
{
    QFETCH(bool, away);
    QFETCH(QString, how);
    if (away)
        ChatLink->SetAway(QStringLiteral("parti"), false);
    // Taken after the away state is set up, so that the comparisons at the end show what the
    // refused request changed and not what SetAway did.
    const QString Title = Chat->windowTitle();
    const int Index = Chat->Visibilite->currentIndex();
    if (how == QLatin1String("window")) {
        // The click meets two windows in this row, the answering machine and then the warning, so
        // their answers are queued in that order. The other rows meet the warning alone.
        F->Answers.expect([](QWidget *Window) {
            auto *Dialog = qobject_cast<TRepondeur *>(Window);
            if (!Dialog)
                return int(mrCancel);
            Dialog->OK->click();
            return Dialog->result();
        });
    }
    F->Answers.expect(mrOk); // "Pas si vite !"
    ChatLink->AwaitingInfo = true;
    // A refused line has to stay in the talk line: the end of the test presses Return there
    // without typing it again. For "salut" the first line sent is then the bare AWAY, ahead of the
    // text itself.
    const QByteArrayList Sent = F->SentBy([&] {
        if (how == QLatin1String("window") || how == QLatin1String("button"))
            Chat->BoutonRepondeur->click();
        else
            TalkFixture::Type(how);
    });
    // Cleared before the first QCOMPARE, which leaves the function when it fails, and in time for
    // the repeated request at the end.
    ChatLink->AwaitingInfo = false;
    QCOMPARE(Sent, QByteArrayList{});
    // Nothing pending means that the warning, and in the first row the window too, really came up.
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(F->Answers.messages().last(),
             QStringLiteral("Pas si vite ! Attendez que le serveur réponde !"));
    // A click flips a checkable button by itself, so in the two rows that click it this shows that
    // the refusal put it back.
    QCOMPARE(Chat->BoutonRepondeur->isChecked(), away);
    QCOMPARE(ChatLink->Away, away);
    QCOMPARE(ChatLink->AwayText, away ? QStringLiteral("parti") : QString());
    QCOMPARE(Chat->windowTitle(), Title);
    QCOMPARE(Chat->Visibilite->currentIndex(), Index);
    // Once the answer is in, the same request goes through.
    if (how != QLatin1String("window") && how != QLatin1String("button"))
        QCOMPARE(F->SentBy([] { QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return); }).first(),
                 how == QLatin1String("/away mange") ? QByteArray("AWAY\tmange")
                                                     : QByteArray("AWAY"));
}

void TestAway::answeringMachineWindow()
{
    QStringList Seen;
    // The handler only notes what it sees and the comparison waits until the click is over:
    // QCOMPARE leaves its function with a plain return, which a lambda that gives an int cannot
    // do.
    F->Answers.expect([&Seen](QWidget *Window) {
        auto *Dialog = qobject_cast<TRepondeur *>(Window);
        if (!Dialog)
            return int(mrCancel);
        QStringList Items;
        for (int I = 0; I < Dialog->Message->count(); ++I)
            Items << Dialog->Message->itemText(I);
        Seen << (Dialog == Repondeur ? "the global" : "another window")
             << (Dialog->parent() == Chat ? "owned by the main window" : "another owner")
             << Dialog->windowTitle() << Dialog->Message->currentText() << Items.join(u'|')
             << Dialog->ToujoursOQP->text()
             << (Dialog->ToujoursOQP->isChecked() ? "ticked" : "unticked") << Dialog->OK->text()
             << (Dialog->OK->isDefault() ? "default" : "not default") << Dialog->Annuler->text();
        return int(mrCancel);
    });
    Chat->BoutonRepondeur->click();
    QCOMPARE(Seen, (QStringList{"the global", "owned by the main window", "Répondeur", "occupé",
                                "occupé|revient dans quelques instants|travaille|mange|"
                                "téléphone|dort|absent",
                                "Maintenir le répondeur même si je parle", "unticked", "Activer",
                                "default", "Annuler"}));
    // The global pointer named the window while it was open, as the first entry of Seen shows, and
    // is null again once it has closed.
    QVERIFY(Repondeur.isNull());
    QVERIFY(!Chat->BoutonRepondeur->isChecked());
}

void TestAway::answeringMachine_data()
{
    QTest::addColumn<Act>("act");
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<bool>("away");
    QTest::addColumn<bool>("keep");
    // The expected bytes are Latin-1, with é as the single byte E9. A hex escape takes in every
    // hex digit that follows it, so a letter from a to f right after one would need a split
    // literal.
    const QByteArray Busy = "AWAY\toccup\xe9";
    // Expected in every row that goes away, as for the invisible member in awayAndBack.
    const QByteArray Switch = "VISIBLE\t-1";
    QTest::newRow("Activer") << Act([](TRepondeur *R) { R->OK->click(); })
                             << QByteArrayList{Busy, Switch} << true << false;
    // An emptied box does not send an empty message: "occupé" goes out in its place.
    QTest::newRow("emptied") << Act([](TRepondeur *R) {
        R->Message->setEditText(QString());
        R->OK->click();
    }) << QByteArrayList{Busy, Switch}
                             << true << false;
    QTest::newRow("typed") << Act([](TRepondeur *R) {
        R->Message->setEditText(QStringLiteral("parti manger"));
        R->OK->click();
    }) << QByteArrayList{"AWAY\tparti manger", Switch}
                           << true << false;
    // The message has no length limit of its own.
    const QString Long(40000, QLatin1Char('a'));
    // The line sent is 40005 bytes long, "AWAY" and its tab included. Long is captured by copy
    // because it ends with this function, before the act runs.
    QTest::newRow("long text") << Act([Long](TRepondeur *R) {
        R->Message->setEditText(Long);
        R->OK->click();
    }) << QByteArrayList{"AWAY\t" + Long.toLatin1(), Switch}
                               << true << false;
    // Index 4 counts from 0: occupé, revient dans quelques instants, travaille, mange, téléphone.
    QTest::newRow("chosen") << Act([](TRepondeur *R) {
        R->Message->setCurrentIndex(4);
        R->OK->click();
    }) << QByteArrayList{"AWAY\tt\xe9l\xe9phone", Switch}
                            << true << false;
    QTest::newRow("kept while talking") << Act([](TRepondeur *R) {
        R->ToujoursOQP->setChecked(true);
        R->OK->click();
    }) << QByteArrayList{Busy, Switch} << true
                                        << true;
    QTest::newRow("Enter key") << Act([](TRepondeur *R) {
        R->show();
        QTest::keyClick(R->Message->lineEdit(), Qt::Key_Return);
    }) << QByteArrayList{Busy, Switch}
                               << true << false;
    // The first Enter takes the offered completion and activates.
    QTest::newRow("start of an offered message, Enter")
        << Type(QStringLiteral("rev"), Qt::Key_Return)
        << QByteArrayList{"AWAY\trevient dans quelques instants", Switch} << true << false;
    // "dort" is the only offered message that begins with "do", so two letters are enough to
    // complete it.
    QTest::newRow("Enter on the keypad") << Type(QStringLiteral("do"), Qt::Key_Enter)
                                         << QByteArrayList{"AWAY\tdort", Switch} << true << false;
    // No offered message begins this way, so nothing is completed and the text goes out as typed.
    QTest::newRow("own text, Enter") << Type(QStringLiteral("en retard"), Qt::Key_Return)
                                     << QByteArrayList{"AWAY\ten retard", Switch} << true << false;
    // The message is selected as the window opens: what the user types replaces it.
    QTest::newRow("typed over the message")
        << TypeAsOpened(QStringLiteral("parti"), Qt::Key_Return)
        << QByteArrayList{"AWAY\tparti", Switch} << true << false;
    QTest::newRow("start of an offered message over the message")
        << TypeAsOpened(QStringLiteral("rev"), Qt::Key_Return)
        << QByteArrayList{"AWAY\trevient dans quelques instants", Switch} << true << false;
    // This row and the two after it leave the window without activating: nothing is sent and the
    // button comes up again.
    QTest::newRow("Annuler") << Act([](TRepondeur *R) { R->Annuler->click(); }) << QByteArrayList{}
                             << false << false;
    QTest::newRow("Escape") << Act([](TRepondeur *R) { QTest::keyClick(R, Qt::Key_Escape); })
                            << QByteArrayList{} << false << false;
    QTest::newRow("close box") << Act([](TRepondeur *R) { R->close(); }) << QByteArrayList{}
                               << false << false;
}

void TestAway::answeringMachine()
{
    QFETCH(Act, act);
    QFETCH(QByteArrayList, sent);
    QFETCH(bool, away);
    QFETCH(bool, keep);
    F->Answers.expect([act](QWidget *Window) {
        auto *Dialog = qobject_cast<TRepondeur *>(Window);
        if (!Dialog)
            return int(mrCancel);
        // While the window is open the button is down.
        if (!Chat->BoutonRepondeur->isChecked())
            return int(mrNone);
        act(Dialog);
        // The act has clicked a button, pressed a key or closed the window by now, so the result
        // is the one the window gave itself.
        return Dialog->result();
    });
    // The click returns only when the window has closed, so the lines sent by activating are among
    // those compared.
    QCOMPARE(F->SentBy([] { Chat->BoutonRepondeur->click(); }), sent);
    // Without this check the rows that cancel would also pass if no window had opened, as they
    // expect nothing sent and nothing changed.
    QCOMPARE(F->Answers.pending(), 0);
    QVERIFY(Repondeur.isNull());
    QCOMPARE(Chat->BoutonRepondeur->isChecked(), away);
    QCOMPARE(ChatLink->KeepWhileTalking, keep);
    // The plain caption ends in the user's name, so a closing bracket at the end shows that a
    // message was added, whatever its text.
    QCOMPARE(Chat->windowTitle().endsWith(QLatin1Char(')')), away);
}

// The keep flag, true here, holds the away state against the user's own lines only: the button
// ends it all the same. No answer is queued, since this click is to open no window.
void TestAway::releasingTheButton()
{
    ChatLink->SetAway(QStringLiteral("mange"), true);
    QCOMPARE(F->SentBy([] { Chat->BoutonRepondeur->click(); }),
             QByteArrayList({"AWAY", "VISIBLE\t0"}));
    QVERIFY(!Chat->BoutonRepondeur->isChecked());
    QCOMPARE(Chat->windowTitle(), Caption);
}

// The test class is declared in a .cpp file, so its moc output has to be included after it;
// without that the members Q_OBJECT declares would have no definition.
QTEST_MAIN(TestAway)
#include "tst_away.moc"
