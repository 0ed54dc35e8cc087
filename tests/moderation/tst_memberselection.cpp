// The member list moved by the keyboard or by dragging: the buttons, their hints, the list's hint
// and the input line's address follow the member the list shows selected, and every button acts
// on that member.
#include "RoomMembers.h"
#include "TalkFixture.h"

#include "PNXSocket.h"
#include "U_Chat.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

namespace {

QPoint Centre(const QString &Nick)
{
    TSortedListBox *List = Chat->LC_Salon;
    for (int Row = 0; Row < List->Count(); ++Row) {
        QString N, Status, Age, Category, Town, Room;
        SplitEntry(List->ItemText(Row), N, Status, Age, Category, Town, Room);
        if (N == Nick)
            return List->visualItemRect(List->item(Row)).center();
    }
    return {};
}

// Pressed on one member, moved over the list, released on another.
void Drag(const QString &From, const QString &To)
{
    QWidget *Area = Chat->LC_Salon->viewport();
    const QPoint Start = Centre(From);
    const QPoint End = Centre(To);
    QTest::mousePress(Area, Qt::LeftButton, {}, Start);
    for (const QPoint At : {(Start + End) / 2, End}) {
        QMouseEvent Move(QEvent::MouseMove, At, Area->mapToGlobal(At), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(Area, &Move);
    }
    QTest::mouseRelease(Area, Qt::LeftButton, {}, End);
}

// The buttons that act on the selected member X, with the line each sends for X; an empty line
// for a button that must be disabled for X.
QList<std::pair<QToolButton *, QByteArray>> MemberButtons(const QString &X)
{
    const QByteArray Nick = X.toLatin1();
    const bool Own = X == ChatLink->Nick;
    const QByteArray Op = GetSelectedCategory(Chat->LC_Salon) == QLatin1String("M") ? "-o" : "+o";
    const bool Administrator = GetSelectedCategory(Chat->LC_Salon) == QLatin1String("A");
    return {{Chat->IgnorerA, Own ? QByteArray() : "IGNORE\t" + Nick},
            {Chat->SuperIgnorer, "SUPER-IGNORE\t" + Nick},
            {Chat->ModerA, Administrator ? QByteArray() : "MODE\t" + Op + "\t" + Nick},
            {Chat->ExpulserSalon, "KICK\t" + Nick},
            {Chat->Expulser, "KICK\t" + Nick},
            {Chat->BannirSalon, Own ? QByteArray() : "MODE\t+b\t" + Nick},
            {Chat->Bannir, Own ? QByteArray() : "BAN\t" + Nick + "\t20"}};
}

} // namespace

class TestMemberSelection : public TalkTestCase
{
    Q_OBJECT

private slots:
    void init()
    {
        F->Reset();
        ChatLink->AccountCategory = QChar('A');
        ChatLink->RoomModerator = false;
        FillRoom();
    }
    void cleanup() { QCOMPARE(F->Answers.unexpected(), 0); }

    void moves_data();
    void moves();
    void arrowsKeepTheList();
};

// The room lists Eve, Dan, Bob, Al, Cid and Fay in that order; the user is Al, an administrator.
void TestMemberSelection::moves_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("act");
    QTest::addColumn<QString>("after");
    QTest::newRow("arrow down") << "Bob"
                                << "down"
                                << "Al";
    QTest::newRow("arrow up") << "Bob"
                              << "up"
                              << "Dan";
    QTest::newRow("two arrows down") << "Dan"
                                     << "down down"
                                     << "Al";
    QTest::newRow("home") << "Cid"
                          << "home"
                          << "Eve";
    QTest::newRow("end") << "Bob"
                         << "end"
                         << "Fay";
    QTest::newRow("page down") << "Eve"
                               << "pagedown"
                               << "Fay";
    QTest::newRow("dragged onto someone else") << ""
                                               << "drag Bob Eve"
                                               << "Eve";
    QTest::newRow("dragged onto oneself") << ""
                                          << "drag Bob Al"
                                          << "Al";
}

void TestMemberSelection::moves()
{
    QFETCH(QString, start);
    QFETCH(QString, act);
    QFETCH(QString, after);
    TSortedListBox *List = Chat->LC_Salon;
    if (!start.isEmpty())
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Centre(start));
    QCOMPARE(GetSelectedNick(List), start);

    const QStringList Words = act.split(u' ');
    if (Words[0] == QLatin1String("drag")) {
        Drag(Words[1], Words[2]);
    } else {
        const QMap<QString, Qt::Key> Keys = {{"down", Qt::Key_Down},
                                             {"up", Qt::Key_Up},
                                             {"home", Qt::Key_Home},
                                             {"end", Qt::Key_End},
                                             {"pagedown", Qt::Key_PageDown}};
        for (const QString &Key : Words)
            QTest::keyClick(List, Keys.value(Key));
    }
    QCOMPARE(GetSelectedNick(List), after);

    QString Nick, Status, Age, Category, Town, Room;
    SplitEntry(List->ItemText(List->ItemIndex()), Nick, Status, Age, Category, Town, Room);
    QCOMPARE(List->Hint(), EntryHint(Nick, Status, Age, Category, Town));
    QCOMPARE(Chat->LigneSaisie->text(), after + QStringLiteral("> "));
    QCOMPARE(Chat->Profil->toolTip(), QStringLiteral("Afficher le profil de ") + after);
    QCOMPARE(Chat->Expulser->toolTip(), QStringLiteral("Expulser ") + after);
    QCOMPARE(Chat->Bannir->toolTip(), after == ChatLink->Nick ? QString()
                                                              : QStringLiteral("Bannir ") + after +
                                                                    QStringLiteral(" 20 minutes"));

    for (const auto &[Button, Line] : MemberButtons(after)) {
        QCOMPARE(Button->isEnabled(), !Line.isEmpty());
        if (Line.isEmpty())
            continue;
        QCOMPARE(F->SentBy([Button] { Button->click(); }), QByteArrayList{Line});
        QCOMPARE(GetSelectedNick(List), after);
    }
}

// Walking the list with the arrows does not send the keyboard to the input line at each step.
void TestMemberSelection::arrowsKeepTheList()
{
    TSortedListBox *List = Chat->LC_Salon;
    Chat->show();
    QApplication::setActiveWindow(Chat);
    List->setFocus();
    QTRY_VERIFY(List->hasFocus());
    for (int Step = 0; Step < 3; ++Step)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // With nothing selected, the first step selects Eve, the first member.
    QCOMPARE(GetSelectedNick(List), QStringLiteral("Bob"));
    QVERIFY(List->hasFocus());
    QCOMPARE(Chat->LigneSaisie->text(), QStringLiteral("Bob> "));
}

QTEST_MAIN(TestMemberSelection)
#include "tst_memberselection.moc"
