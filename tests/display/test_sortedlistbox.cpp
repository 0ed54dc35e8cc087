#include "SortedListBox.h"

#include <QHelpEvent>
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
        QStringList Result;
        for (int I = 0; I < List.Count(); ++I)
            Result << List.ItemText(I);
        return Result;
    }

private slots:
    void order_data()
    {
        QTest::addColumn<QStringList>("added");
        QTest::addColumn<QStringList>("sorted");
        QTest::newRow("case ignored") << QStringList{"b", "C", "a"} << QStringList{"a", "b", "C"};
        QTest::newRow("accents with their letter") << QStringList{"zoé", "élise", "Eric", "emma"}
                                                   << QStringList{"élise", "emma", "Eric", "zoé"};
        QTest::newRow("equal but for case, any arrival")
            << QStringList{"bob", "BOB", "Bob", "bOb"} << QStringList{"BOB", "Bob", "bOb", "bob"};
        QTest::newRow("prefix first")
            << QStringList{"5bobby\tN", "5bob\tN"} << QStringList{"5bob\tN", "5bobby\tN"};
        QTest::newRow("digit leads")
            << QStringList{"7a", "1z", "3m"} << QStringList{"1z", "3m", "7a"};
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
        QRandomGenerator Random(7);
        const QString Letters = QStringLiteral("aAbBeéÉzZ\t");
        for (int I = 0; I < 500; ++I) {
            QString Text;
            for (int K = 0; K < 1 + int(Random.bounded(6)); ++K)
                Text += Letters.at(Random.bounded(Letters.length()));
            All << Text;
            List.Add(Text);
        }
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
        QCOMPARE(List.Add("N"), 2);
        List.Delete(0);
        QCOMPARE(Texts(List), QStringList({"m", "N", "z"}));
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
        QCOMPARE(List.ItemIndex(), 2);
        List.Delete(2);
        QCOMPARE(List.ItemIndex(), -1);
        List.SetItemIndex(-1);
        QCOMPARE(List.ItemIndex(), -1);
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
        for (const QPoint Where : {QPoint(5, 5), QPoint(5, 25), QPoint(5, 80)}) {
            QHelpEvent Help(QEvent::ToolTip, Where, List.viewport()->mapToGlobal(Where));
            QApplication::sendEvent(List.viewport(), &Help);
            QTRY_COMPARE(QToolTip::text(), QStringLiteral("bob : H"));
            QToolTip::hideText();
        }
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
        List.SetItemIndex(1);
        List.show();
        QVERIFY(QTest::qWaitForWindowExposed(&List));
        QList<QPair<int, bool>> Drawn;
        connect(&List, &TSortedListBox::OnDrawItem, &List,
                [&](TSortedListBox *Control, int Index, QPainter *Canvas, const QRect &Rect,
                    TOwnerDrawState State) {
                    QCOMPARE(Control, &List);
                    QCOMPARE(Rect.height(), TSortedListBox::ItemHeight);
                    QCOMPARE(Rect.top(), Index * TSortedListBox::ItemHeight);
                    QCOMPARE(Canvas->font().pixelSize(), 13);
                    Canvas->fillRect(Rect, (State & odSelected) ? Qt::green : Qt::red);
                    Drawn << qMakePair(Index, bool(State & odSelected));
                });
        const QImage Image = List.viewport()->grab().toImage();
        QVERIFY(Drawn.contains(qMakePair(0, false)));
        QVERIFY(Drawn.contains(qMakePair(1, true)));
        QCOMPARE(Image.pixelColor(3, 3), QColor(Qt::red));
        QCOMPARE(Image.pixelColor(3, TSortedListBox::ItemHeight + 3), QColor(Qt::green));
    }
};

QTEST_MAIN(TestSortedListBox)
#include "test_sortedlistbox.moc"
