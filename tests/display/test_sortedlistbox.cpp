/*
 * Drives a TSortedListBox through its own calls and through Qt events sent to it, then compares
 * order, selection, signals and painted pixels with what is expected. Slots whose names end in
 * _data build tables of rows, and QtTest runs the slot of the same name once for each row. The
 * static helpers translate between texts and row numbers, because a row number changes whenever an
 * item is added or removed before it. Each test builds its own list, so no test depends on another
 * having run first.
 */
#include "SortedListBox.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

// The sorted owner-drawn list box.
class TestSortedListBox : public QObject
{
    Q_OBJECT

    static QStringList Texts(const TSortedListBox &List)
    {
        // Reads through Count and ItemText, so the result is the order the control itself reports.
        QStringList Result;
        for (int I = 0; I < List.Count(); ++I)
            Result << List.ItemText(I);
        return Result;
    }

    static QString Selected(const TSortedListBox &List)
    {
        // With no selection ItemIndex is negative, and the null string returned here compares
        // equal to the empty text in the tables.
        return List.ItemIndex() < 0 ? QString() : List.ItemText(List.ItemIndex());
    }

    static void Select(TSortedListBox &List, const QString &Text)
    {
        // A text that is not in the list makes indexOf return -1, which SetItemIndex takes as no
        // selection. With duplicates the first one is selected.
        List.SetItemIndex(int(Texts(List).indexOf(Text)));
    }

    // A shown list of four items, each of them 19 pixels high.
    static void Fill(TSortedListBox &List)
    {
        // These letters leave gaps, so that a test can add an item such as "c" or "e" between two
        // neighbours.
        for (const char *Text : {"b", "d", "f", "h"})
            List.Add(QString::fromLatin1(Text));
        // Four rows of 19 pixels take 76, so all of them fit in the height of 100 and none has to
        // be scrolled into view before a click.
        List.resize(120, 100);
        List.show();
        // QVERIFY expands to a plain return on failure, so this helper has to return void. Waiting
        // for exposure means the rows are laid out before their rectangles are used.
        QVERIFY(QTest::qWaitForWindowExposed(&List));
    }

    static QPoint Centre(TSortedListBox &List, int Row)
    {
        // The point is in viewport coordinates, so mouse events using it must go to the viewport
        // and not to the list.
        return List.visualItemRect(List.item(Row)).center();
    }

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("case ignored") << QStringList{"b", "C", "a"} << QStringList{"a", "b", "C"};
        // The accent does not push a word behind the plain letters: "élise" comes before "emma"
        // because l precedes m once é counts as e.
        QTest::newRow("accents with their letter") << QStringList{"zoé", "élise", "Eric", "emma"}
                                                   << QStringList{"élise", "emma", "Eric", "zoé"};
        // Texts that differ only in case still have one fixed order, whatever the order of
        // arrival. The first differing letter decides and the capital goes first, so "Bob"
        // precedes "bOb" at the first letter.
        QTest::newRow("equal but for case, any arrival")
            << QStringList{"bob", "BOB", "Bob", "bOb"} << QStringList{"BOB", "Bob", "bOb", "bob"};
        // The tab ends the shorter name and must sort before the b that continues the longer one.
        QTest::newRow("prefix first")
            << QStringList{"5bobby\tN", "5bob\tN"} << QStringList{"5bob\tN", "5bobby\tN"};
        QTest::newRow("digit leads")
            << QStringList{"7a", "1z", "3m"} << QStringList{"1z", "3m", "7a"};
        // Equal texts are both kept, not merged.
        QTest::newRow("duplicates") << QStringList{"x", "x"} << QStringList{"x", "x"};
    }

    void order()
    {
        QFETCH(QStringList, added);
        QFETCH(QStringList, sorted);
        TSortedListBox List;
        for (const QString &Text : added)
            List.Add(Text);
        QCOMPARE(Texts(List), sorted);
    }

    void insertionMatchesAFullSort()
    {
        TSortedListBox List;
        QStringList All;
        // The fixed seed gives the same texts on every run, so a failure can be repeated.
        QRandomGenerator Random(7);
        // The few letters, in both cases, with accents and a tab, make near ties and duplicates
        // frequent.
        const QString Letters = QStringLiteral("aAbBeéÉzZ\t");
        for (int I = 0; I < 500; ++I) {
            QString Text;
            // The limit is drawn again on each pass, which favours short texts. The first pass
            // always runs and K never gets past 5, so lengths are 1 to 6.
            for (int K = 0; K < 1 + int(Random.bounded(6)); ++K)
                Text += Letters.at(Random.bounded(Letters.length()));
            All << Text;
            List.Add(Text);
        }
        // std::sort is not stable, so the two orders can only be relied on to agree if
        // CompareTexts returns 0 for nothing but identical texts.
        std::sort(All.begin(), All.end(),
                  [&](const QString &A, const QString &B) { return List.CompareTexts(A, B) < 0; });
        QCOMPARE(Texts(List), All);
    }

    void addReturnsThePlace()
    {
        TSortedListBox List;
        QCOMPARE(List.Add("m"), 0);
        QCOMPARE(List.Add("a"), 0);
        QCOMPARE(List.Add("z"), 2);
        // The list is a, m, z at this point, and N goes after m with case ignored, so it takes
        // index 2 and moves z to 3.
        QCOMPARE(List.Add("N"), 2);
        List.Delete(0);
        QCOMPARE(Texts(List), QStringList({"m", "N", "z"}));
        // An index past the end gives an empty text.
        QCOMPARE(List.ItemText(7), QString());
    }

    void itemIndexIsTheSelection()
    {
        TSortedListBox List;
        List.Add("a");
        List.Add("b");
        QCOMPARE(List.ItemIndex(), -1);
        List.SetItemIndex(1);
        QCOMPARE(List.ItemIndex(), 1);
        // Adding before the selected item keeps the selection on it.
        List.Add("0");
        // "0" sorts before "a", so the selected "b" moves from index 1 to 2.
        QCOMPARE(List.ItemIndex(), 2);
        List.Delete(2);
        // Deleting the selected item leaves nothing selected; no neighbour takes over.
        QCOMPARE(List.ItemIndex(), -1);
        List.SetItemIndex(-1);
        QCOMPARE(List.ItemIndex(), -1);
    }

    // "+x" adds x, "-x" deletes the item x; after each event the selection is as listed.
    void eventsLeaveTheSelection_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QStringList>("after");
        QTest::newRow("nothing selected")
            << "" << QStringList{"+a", "-b", "+z", "-d", "-z"} << QStringList{"", "", "", "", ""};
        QTest::newRow("others added")
            << "d" << QStringList{"+a", "+e", "+c", "+dd"} << QStringList{"d", "d", "d", "d"};
        QTest::newRow("others removed")
            << "d" << QStringList{"-b", "-f", "-h"} << QStringList{"d", "d", "d"};
        QTest::newRow("selected removed, then its neighbours")
            << "d" << QStringList{"-d", "-f", "-b"} << QStringList{"", "", ""};
        // An item added again with the same text is a new item and does not regain the selection.
        QTest::newRow("selected put back, then a neighbour removed")
            << "h" << QStringList{"-h", "+h", "-f", "-h"} << QStringList{"", "", "", ""};
        QTest::newRow("first selected, the next removed")
            << "b" << QStringList{"-d", "+c", "-c"} << QStringList{"b", "b", "b"};
        QTest::newRow("last selected, the one before removed")
            << "h" << QStringList{"-f", "-d"} << QStringList{"h", "h"};
        QTest::newRow("only item removed") << "b" << QStringList{"-d", "-f", "-h", "-b", "+b"}
                                           << QStringList{"b", "b", "b", "", ""};
    }

    void eventsLeaveTheSelection()
    {
        QFETCH(QString, selected);
        QFETCH(QStringList, events);
        QFETCH(QStringList, after);
        TSortedListBox List;
        Fill(List);
        List.setFocus();
        Select(List, selected);
        // The spy counts from here on, so it covers only the adds and deletes below.
        QSignalSpy Clicks(&List, &TSortedListBox::OnClick);
        for (int I = 0; I < events.size(); ++I) {
            const QString Text = events[I].mid(1);
            if (events[I].startsWith(u'+'))
                List.Add(Text);
            else
                List.Delete(int(Texts(List).indexOf(Text)));
            QCOMPARE(Selected(List), after[I]);
            // Checks the view's own selection as well, so that ItemIndex and the highlighted rows
            // cannot disagree.
            QCOMPARE(List.selectedItems().size(), after[I].isEmpty() ? 0 : 1);
        }
        QCOMPARE(Clicks.count(), 0);
    }

    // After a removal the arrow keys go on from the item that stays selected.
    void keyboardGoesOnFromTheSelection()
    {
        TSortedListBox List;
        Fill(List);
        Select(List, QStringLiteral("f"));
        // Removes d, leaving b, f, h with f now at index 1. Down must then reach h, and two steps
        // up must reach b through f.
        List.Delete(1);
        QTest::keyClick(&List, Qt::Key_Down);
        QCOMPARE(Selected(List), QStringLiteral("h"));
        QTest::keyClick(&List, Qt::Key_Up);
        QTest::keyClick(&List, Qt::Key_Up);
        QCOMPARE(Selected(List), QStringLiteral("b"));
    }

    void userMovesRaiseOnClick_data()
    {
        QTest::addColumn<QString>("act");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("after");
        QTest::addColumn<int>("clicks");
        // The first word of act chooses the branch in the test; what follows is a row number, a
        // key name or a text.
        QTest::newRow("click") << "click 2"
                               << ""
                               << "f" << 1;
        // A click counts even when it does not change the selection, whereas an arrow key that
        // cannot move raises nothing.
        QTest::newRow("click on the selected item") << "click 1"
                                                    << "d"
                                                    << "d" << 1;
        // Pressed on b, dragged over d, released on f.
        QTest::newRow("press on one, release on another") << "drag 0 2"
                                                          << ""
                                                          << "f" << 3;
        QTest::newRow("arrow down") << "key down"
                                    << "d"
                                    << "f" << 1;
        QTest::newRow("arrow up") << "key up"
                                  << "d"
                                  << "b" << 1;
        QTest::newRow("home") << "key home"
                              << "f"
                              << "b" << 1;
        QTest::newRow("end") << "key end"
                             << "b"
                             << "h" << 1;
        QTest::newRow("arrow at the end") << "key down"
                                          << "h"
                                          << "h" << 0;
        QTest::newRow("program selects") << "select f"
                                         << ""
                                         << "f" << 0;
        QTest::newRow("program adds") << "add c"
                                      << "d"
                                      << "d" << 0;
        QTest::newRow("program deletes the selected") << "delete 1"
                                                      << "d"
                                                      << "" << 0;
        QTest::newRow("program clears") << "clear"
                                        << "d"
                                        << "" << 0;
    }

    // Every OnClick finds the selection already where the user moved it.
    void userMovesRaiseOnClick()
    {
        QFETCH(QString, act);
        QFETCH(QString, selected);
        QFETCH(QString, after);
        QFETCH(int, clicks);
        TSortedListBox List;
        Fill(List);
        Select(List, selected);
        QStringList Seen;
        // Records the selection during the signal, not after it, so a signal sent before the
        // selection has moved would show up here.
        connect(&List, &TSortedListBox::OnClick, &List, [&] { Seen << Selected(List); });

        const QStringList Words = act.split(u' ');
        QWidget *Area = List.viewport();
        if (Words[0] == "click") {
            QTest::mouseClick(Area, Qt::LeftButton, {}, Centre(List, Words[1].toInt()));
        } else if (Words[0] == "drag") {
            const QPoint From = Centre(List, Words[1].toInt());
            const QPoint To = Centre(List, Words[2].toInt());
            QTest::mousePress(Area, Qt::LeftButton, {}, From);
            // Rows are equally high, so the midpoint between rows 0 and 2 lies in row 1. The
            // press, the move to row 1 and the move to row 2 make the 3 clicks; the release adds
            // none.
            for (const QPoint At : {(From + To) / 2, To}) {
                // No button causes a move, hence NoButton, while the left button is passed as
                // still held, which makes the move a drag.
                QMouseEvent Move(QEvent::MouseMove, At, Area->mapToGlobal(At), Qt::NoButton,
                                 Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(Area, &Move);
            }
            QTest::mouseRelease(Area, Qt::LeftButton, {}, To);
        } else if (Words[0] == "key") {
            const QMap<QString, Qt::Key> Keys = {{"down", Qt::Key_Down},
                                                 {"up", Qt::Key_Up},
                                                 {"home", Qt::Key_Home},
                                                 {"end", Qt::Key_End}};
            QTest::keyClick(&List, Keys.value(Words[1]));
        } else if (Words[0] == "select") {
            Select(List, Words[1]);
        } else if (Words[0] == "add") {
            List.Add(Words[1]);
        } else if (Words[0] == "delete") {
            List.Delete(Words[1].toInt());
        } else {
            List.Clear();
        }
        QCOMPARE(Selected(List), after);
        QCOMPARE(Seen.size(), clicks);
        // last() needs a non-empty list, so it is skipped where no click is expected.
        if (clicks > 0)
            QCOMPARE(Seen.last(), after);
    }

    void oneHintForTheWholeList()
    {
        TSortedListBox List;
        List.Add("a");
        List.Add("b");
        List.SetHint(QStringLiteral("bob : H"));
        List.resize(200, 100);
        List.show();
        QVERIFY(QTest::qWaitForWindowExposed(&List));
        // With rows of 19 pixels these points fall on the first item, on the second, and in the
        // blank area below both.
        for (const QPoint Where : {QPoint(5, 5), QPoint(5, 25), QPoint(5, 80)}) {
            QHelpEvent Help(QEvent::ToolTip, Where, List.viewport()->mapToGlobal(Where));
            QApplication::sendEvent(List.viewport(), &Help);
            // Polls for the text, so the tip need not be up as soon as sendEvent returns.
            QTRY_COMPARE(QToolTip::text(), QStringLiteral("bob : H"));
            QToolTip::hideText();
        }
    }

    // An empty list that has the keyboard shows it where its first item would be.
    void emptyListShowsTheKeyboard()
    {
        QWidget Window;
        auto *Other = new QLineEdit(&Window);
        auto *List = new TSortedListBox(&Window);
        List->setGeometry(0, 30, 120, 100);
        Window.resize(120, 130);
        Window.show();
        // Keyboard focus takes effect only in an active window, so exposure alone would not be
        // enough here.
        QVERIFY(QTest::qWaitForWindowActive(&Window));
        Other->setFocus();
        const QRect First(0, 0, List->viewport()->width(), TSortedListBox::ItemHeight);
        // Taken while the line edit has the focus, as the picture to compare with.
        const QImage Without = List->viewport()->grab().toImage();
        List->setFocus(Qt::TabFocusReason);
        QVERIFY(List->viewport()->grab().toImage().copy(First) != Without.copy(First));
    }

    void itemsAreDrawnByTheProgram()
    {
        TSortedListBox List;
        QFont Font(QStringLiteral("DejaVu Sans"));
        Font.setPixelSize(13);
        List.setFont(Font);
        List.Add("b");
        List.Add("a");
        List.resize(200, 100);
        // Set after both adds, so index 1 is "b", the item that was added first.
        List.SetItemIndex(1);
        List.show();
        QVERIFY(QTest::qWaitForWindowExposed(&List));
        QList<QPair<int, bool>> Drawn;
        // Connected once the window is exposed, so only later paints are recorded. A failed
        // QCOMPARE inside leaves just this handler, which keeps that paint out of Drawn.
        connect(&List, &TSortedListBox::OnDrawItem, &List,
                [&](TSortedListBox *Control, int Index, QPainter *Canvas, const QRect &Rect,
                    TOwnerDrawState State) {
                    QCOMPARE(Control, &List);
                    QCOMPARE(Rect.height(), TSortedListBox::ItemHeight);
                    // Holds because the list is not scrolled: row 1 starts at 19 in the viewport.
                    QCOMPARE(Rect.top(), Index * TSortedListBox::ItemHeight);
                    QCOMPARE(Canvas->font().pixelSize(), 13);
                    Canvas->fillRect(Rect, (State & odSelected) ? Qt::green : Qt::red);
                    Drawn << qMakePair(Index, bool(State & odSelected));
                });
        const QImage Image = List.viewport()->grab().toImage();
        // Looks for the pair instead of comparing the whole list, since a row may be painted more
        // than once.
        QVERIFY(Drawn.contains(qMakePair(0, false)));
        QVERIFY(Drawn.contains(qMakePair(1, true)));
        QCOMPARE(Image.pixelColor(3, 3), QColor(Qt::red));
        // Three pixels inside row 1, at y 22, the fill made by the handler must be what is seen,
        // so nothing may be painted over it there.
        QCOMPARE(Image.pixelColor(3, TSortedListBox::ItemHeight + 3), QColor(Qt::green));
    }
};

// Supplies main and runs the private slots. The moc output is included after the class because
// Q_OBJECT is used in a source file, not in a header.
QTEST_MAIN(TestSortedListBox)
#include "test_sortedlistbox.moc"
