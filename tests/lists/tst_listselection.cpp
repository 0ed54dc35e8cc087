// The selection of the three lists while the server adds, changes and removes their items: it
// stays on the item the user chose, or on nothing, and what acts on the selection follows it.
#include "TalkFixture.h"

#include "ListeConnectes.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QScrollBar>
#include <QTest>

namespace {

QString NickAt(TSortedListBox *List, int Row)
{
    QString Nick, Status, Age, Category, Town, Room;
    SplitEntry(List->ItemText(Row), Nick, Status, Age, Category, Town, Room);
    return Nick;
}

int RowOf(TSortedListBox *List, const QString &Nick)
{
    for (int Row = 0; Row < List->Count(); ++Row)
        if (NickAt(List, Row) == Nick)
            return Row;
    return -1;
}

// No horizontal bar, entries as wide as the list, and the last one in sight at the end.
void TakesTheWholeWidth(TSortedListBox *List)
{
    QVERIFY(!List->horizontalScrollBar()->isVisible());
    QCOMPARE(List->horizontalScrollBar()->maximum(), 0);
    List->scrollToBottom();
    for (const int Row : {0, List->Count() - 1})
        QCOMPARE(List->visualItemRect(List->item(Row)).width(), List->viewport()->width());
    QVERIFY(List->visualItemRect(List->item(List->Count() - 1)).bottom() <
            List->viewport()->height());
}

// A click on the entry of that nick, as the user makes it.
void ClickOn(TSortedListBox *List, const QString &Nick)
{
    const int Row = RowOf(List, Nick);
    QVERIFY2(Row >= 0, qPrintable(Nick));
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                      List->visualItemRect(List->item(Row)).center());
}

// The room as the server lists it to an administrator named Al: in the list's order Eve (an
// administrator), Dan (a room moderator), Bob, Al, then Cid and Fay, ignored and super-ignored.
void FillRoom()
{
    for (const char *Line :
         {"NEW\tAl\tN\t20\tX\t", "NEW\tBob\tN\t25\tH\tParis", "NEW\tCid\tI\t30\tF\tLyon",
          "NEW\tDan\tN\t40\tM\t", "NEW\tEve\tN\t35\tA\t", "NEW\tFay\ti\t22\tH\tNice"})
        TalkFixture::Feed(QString::fromLatin1(Line));
}

} // namespace

class TestListSelection : public TalkTestCase
{
    Q_OBJECT

private slots:
    void init()
    {
        F->Reset();
        ChatLink->AccountCategory = QChar('A');
        ChatLink->RoomModerator = false;
        Chat->LC_Generale->Clear();
        Chat->ListeSalons->Clear();
    }
    void cleanup()
    {
        ChatLink->Enumerating = false;
        QCOMPARE(F->Answers.unexpected(), 0);
    }

    void memberLines_data();
    void memberLines();
    void userListArriving();
    void userListByKeyboard();
    void roomListArriving();
    void entriesCutAtTheEdge();
    void keyboardFromNoSelection_data();
    void keyboardFromNoSelection();
    void keyboardFocusShown();
    void clicksThatDoNotSelect_data();
    void clicksThatDoNotSelect();
};

// After each line the selection is the one listed ("" for none), the member list's hint and the
// administrator's buttons describe it, and "Expulser" finally acts on it.
void TestListSelection::memberLines_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("after");
    QTest::newRow("nothing selected")
        << "" << QStringList{"NEW\tGus\tN\t30\tH\t", "CHG\tBob\tO", "DEL\tDan", "DEL\tEve"}
        << QStringList{"", "", "", ""};
    QTest::newRow("arrivals before and after it")
        << "Bob" << QStringList{"NEW\tAbe\tN\t50\tA\t", "NEW\tZoe\tN\t19\tF\t"}
        << QStringList{"Bob", "Bob"};
    QTest::newRow("others change status")
        << "Bob" << QStringList{"CHG\tEve\tO", "CHG\tAl\tI", "CHG\tFay\tN", "CHG\tDan\tV"}
        << QStringList{"Bob", "Bob", "Bob", "Bob"};
    QTest::newRow("others leave") << "Bob" << QStringList{"DEL\tDan", "DEL\tEve", "DEL\tAl"}
                                  << QStringList{"Bob", "Bob", "Bob"};
    QTest::newRow("its status changes, then its neighbour leaves")
        << "Eve" << QStringList{"CHG\tEve\tN", "DEL\tDan", "DEL\tBob"} << QStringList{"", "", ""};
    QTest::newRow("it leaves, then its neighbours")
        << "Bob" << QStringList{"DEL\tBob", "DEL\tAl", "DEL\tDan", "NEW\tBob\tN\t25\tH\tParis"}
        << QStringList{"", "", "", ""};
    QTest::newRow("the last one leaves after the one before it")
        << "Fay" << QStringList{"DEL\tCid", "CHG\tCid\tN", "DEL\tFay", "DEL\tAl"}
        << QStringList{"Fay", "Fay", "", ""};
    QTest::newRow("a nick not listed")
        << "Dan" << QStringList{"CHG\tXav\tN", "DEL\tXav"} << QStringList{"Dan", "Dan"};
}

void TestListSelection::memberLines()
{
    QFETCH(QString, selected);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, after);
    FillRoom();
    TSortedListBox *List = Chat->LC_Salon;
    if (!selected.isEmpty())
        ClickOn(List, selected);
    QCOMPARE(GetSelectedNick(List), selected);

    for (int I = 0; I < lines.size(); ++I) {
        F->Feed(lines[I]);
        const QString &X = after[I];
        QCOMPARE(GetSelectedNick(List), X);
        QCOMPARE(List->selectedItems().size(), X.isEmpty() ? 0 : 1);
        if (X.isEmpty()) {
            QVERIFY(List->Hint().isEmpty());
        } else {
            QString Nick, Status, Age, Category, Town, Room;
            SplitEntry(List->ItemText(List->ItemIndex()), Nick, Status, Age, Category, Town, Room);
            QCOMPARE(List->Hint(), EntryHint(Nick, Status, Age, Category, Town));
        }
        QCOMPARE(Chat->Expulser->isEnabled(), !X.isEmpty());
        QCOMPARE(Chat->Expulser->toolTip(),
                 X.isEmpty() ? QString() : QStringLiteral("Expulser ") + X);
    }
    const QByteArrayList Sent = F->SentBy([] { Chat->ExpulserClick(); });
    QCOMPARE(Sent, after.last().isEmpty() ? QByteArrayList{}
                                          : QByteArrayList{"KICK\t" + after.last().toLatin1()});
}

// The user picks someone while the list is still coming in; the entries that follow, before and
// after that one, leave it selected.
void TestListSelection::userListArriving()
{
    Chat->SkipUserListRefresh = true;
    Chat->ShowTab(Chat->OngletListeConnectes);
    ChatLink->EnumConnected();
    F->Feed(QStringLiteral("ENUM\tBob\tH\t30\tLyon\t!"));
    F->Feed(QStringLiteral("ENUM\tLea\tF\t22\tNice\tAccueil"));
    TSortedListBox *List = Chat->LC_Generale;
    ClickOn(List, QStringLiteral("Lea"));
    QVERIFY(Chat->RejoindreConnecte->isEnabled());
    for (const char *Line : {"ENUM\tAbe\tA\t50\t\tBar", "ENUM\tAnne\tF\t20\t\t!",
                             "ENUM\tZed\tH\t40\t\tBar", "END-ENUM"}) {
        F->Feed(QString::fromLatin1(Line));
        QCOMPARE(GetSelectedNick(List), QStringLiteral("Lea"));
    }
    QCOMPARE(List->Hint(), QStringLiteral("Lea : F, 22, Nice"));
    QCOMPARE(F->SentBy([] { Chat->RejoindreConnecte->click(); }), QByteArrayList{"JOIN\tAccueil"});
}

// The arrow keys set the buttons and the hint as a click does.
void TestListSelection::userListByKeyboard()
{
    Chat->SkipUserListRefresh = true;
    Chat->ShowTab(Chat->OngletListeConnectes);
    ChatLink->EnumConnected();
    for (const char *Line : {"ENUM\tAl\tX\t20\t\tBar", "ENUM\tBob\tH\t30\tLyon\t!",
                             "ENUM\tLea\tF\t22\tNice\tAccueil", "END-ENUM"})
        F->Feed(QString::fromLatin1(Line));
    TSortedListBox *List = Chat->LC_Generale;
    ClickOn(List, QStringLiteral("Lea"));
    struct Step
    {
        QString Nick, Hint;
        bool Dialogue, Join;
    };
    for (const Step &S :
         {Step{"Bob", "Bob : H, 30, Lyon", true, false}, Step{"Al", "Al : X, 20", false, true}}) {
        QTest::keyClick(List, Qt::Key_Down);
        QCOMPARE(GetSelectedNick(List), S.Nick);
        QCOMPARE(List->Hint(), S.Hint);
        QVERIFY(Chat->ProfilConnecte->isEnabled());
        QCOMPARE(Chat->DialoguerConnecte->isEnabled(), S.Dialogue);
        QCOMPARE(Chat->RejoindreConnecte->isEnabled(), S.Join);
    }
}

void TestListSelection::roomListArriving()
{
    Chat->SkipRoomListRefresh = true;
    Chat->ShowTab(Chat->OngletListeSalons);
    ChatLink->EnumRooms();
    F->Feed(QStringLiteral("ENUM\tMusique\t4"));
    F->Feed(QStringLiteral("ENUM\tCinéma\t2"));
    TSortedListBox *List = Chat->ListeSalons;
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                      List->visualItemRect(List->item(1)).center());
    QCOMPARE(List->ItemText(List->ItemIndex()), QStringLiteral("Musique\t [4]"));
    for (const char *Line : {"ENUM\tAccueil\t12", "ENUM\tZen\t1", "ENUM\tJeux\t3", "END-ENUM"}) {
        F->Feed(QString::fromUtf8(Line));
        QCOMPARE(List->ItemText(List->ItemIndex()), QStringLiteral("Musique\t [4]"));
    }
    QCOMPARE(F->SentBy([] { Chat->RejoindreSalon->click(); }), QByteArrayList{"JOIN\tMusique"});
}

// Many arrivals, long entries and resizes: a list never shows a horizontal bar, and every entry
// takes the list's whole width, to be cut at its edge.
void TestListSelection::entriesCutAtTheEdge()
{
    for (int I = 0; I < 40; ++I) {
        F->Feed(QStringLiteral("NEW\tmembre%1_%2\tN\t30\tH\tLyon")
                    .arg(I)
                    .arg(QString(I % 7 * 6, u'w')));
        QCoreApplication::processEvents();
        TakesTheWholeWidth(Chat->LC_Salon);
        if (QTest::currentTestFailed())
            return;
    }
    Chat->SkipUserListRefresh = true;
    Chat->ShowTab(Chat->OngletListeConnectes);
    ChatLink->EnumConnected();
    for (int I = 0; I < 40; ++I)
        F->Feed(QStringLiteral("ENUM\tconnecte%1\tH\t30\tLyon\t%2").arg(I).arg(QString(I, u'w')));
    F->Feed(QStringLiteral("END-ENUM"));
    const QSize Before = Chat->size();
    for (const int Wider : {300, 0, 150, 0}) {
        Chat->resize(Before + QSize(Wider, 0));
        QCoreApplication::processEvents();
        TakesTheWholeWidth(Chat->LC_Generale);
        if (QTest::currentTestFailed())
            break;
    }
    Chat->resize(Before);
}

void TestListSelection::keyboardFromNoSelection_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("down") << int(Qt::Key_Down);
    QTest::newRow("up") << int(Qt::Key_Up);
}

// Tabbed into with nothing selected, or after its selection went, a list's first arrow selects
// its first entry.
void TestListSelection::keyboardFromNoSelection()
{
    QFETCH(int, key);
    FillRoom();
    TSortedListBox *List = Chat->LC_Salon;
    Chat->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Chat));
    List->setFocus(Qt::TabFocusReason);
    QCOMPARE(List->ItemIndex(), -1);
    QTest::keyClick(List, Qt::Key(key));
    QCOMPARE(GetSelectedNick(List), QStringLiteral("Eve"));
    QTest::keyClick(List, Qt::Key_Down);
    QCOMPARE(GetSelectedNick(List), QStringLiteral("Dan"));
    F->Feed(QStringLiteral("DEL\tDan"));
    QCOMPARE(List->ItemIndex(), -1);
    QTest::keyClick(List, Qt::Key(key));
    QCOMPARE(GetSelectedNick(List), QStringLiteral("Eve"));
}

// The list that has the keyboard marks the entry the arrows start from, and only that list.
void TestListSelection::keyboardFocusShown()
{
    FillRoom();
    TSortedListBox *List = Chat->LC_Salon;
    Chat->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(Chat));
    const QRect First = List->visualItemRect(List->item(0));
    const QRect Second = List->visualItemRect(List->item(1));
    Chat->LigneSaisie->setFocus();
    const QImage Without = List->viewport()->grab().toImage();
    List->setFocus(Qt::TabFocusReason);
    const QImage With = List->viewport()->grab().toImage();
    QVERIFY(With.copy(First) != Without.copy(First));
    QCOMPARE(With.copy(Second), Without.copy(Second));
    QTest::keyClick(List, Qt::Key_Down);
    QTest::keyClick(List, Qt::Key_Down);
    const QImage Moved = List->viewport()->grab().toImage();
    QVERIFY(Moved.copy(Second) != With.copy(Second));
    Chat->LigneSaisie->setFocus();
    QVERIFY(List->viewport()->grab().toImage().copy(Second) != Moved.copy(Second));
}

void TestListSelection::clicksThatDoNotSelect_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<int>("button");
    QTest::addColumn<bool>("below");
    QTest::newRow("right click on an entry") << "" << int(Qt::RightButton) << false;
    QTest::newRow("right click, another selected") << "Bob" << int(Qt::RightButton) << false;
    QTest::newRow("middle click") << "Bob" << int(Qt::MiddleButton) << false;
    QTest::newRow("right double click") << "" << int(Qt::RightButton) << false;
    QTest::newRow("below the last entry") << "Bob" << int(Qt::LeftButton) << true;
    QTest::newRow("below, nothing selected") << "" << int(Qt::LeftButton) << true;
}

// Only the left button selects, on an entry: the other clicks leave the selection, the buttons
// and the input line's address as they were.
void TestListSelection::clicksThatDoNotSelect()
{
    QFETCH(QString, selected);
    QFETCH(int, button);
    QFETCH(bool, below);
    FillRoom();
    TSortedListBox *List = Chat->LC_Salon;
    if (!selected.isEmpty())
        ClickOn(List, selected);
    const QString Address = Chat->LigneSaisie->text();
    const bool Buttons = Chat->Expulser->isEnabled();
    const QRect Last = List->visualItemRect(List->item(List->Count() - 1));
    const QPoint At = below ? QPoint(Last.center().x(), Last.bottom() + 10)
                            : List->visualItemRect(List->item(RowOf(List, "Dan"))).center();
    QVERIFY(List->viewport()->rect().contains(At));
    QTest::mouseClick(List->viewport(), Qt::MouseButton(button), {}, At);
    if (QTest::currentDataTag() == QLatin1String("right double click"))
        QTest::mouseDClick(List->viewport(), Qt::MouseButton(button), {}, At);
    QCOMPARE(GetSelectedNick(List), selected);
    QCOMPARE(List->selectedItems().size(), selected.isEmpty() ? 0 : 1);
    QCOMPARE(Chat->LigneSaisie->text(), Address);
    QCOMPARE(Chat->Expulser->isEnabled(), Buttons);
    QCOMPARE(PvTabs.size(), 0);
}

QTEST_MAIN(TestListSelection)
#include "tst_listselection.moc"
