// The owner-drawn page control: who raises a change of page, the tab drawing routine, and pages
// that keep the size of the page area while hidden.
#include "PageControl.h"

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

class TestPageControl : public QObject
{
    Q_OBJECT

private slots:
    void changeComesFromTheUserOnly();
    void drawsEveryTabThroughTheRoutine();
    void hiddenPagesFollowTheArea();
    void captions();
};

void TestPageControl::changeComesFromTheUserOnly()
{
    TPageControl Pages;
    auto *A = new QWidget;
    auto *B = new QWidget;
    Pages.AddPage(A, QStringLiteral("A"));
    Pages.AddPage(B, QStringLiteral("B"));
    Pages.resize(300, 200);
    Pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pages));
    QSignalSpy Change(&Pages, &TPageControl::Change);

    Pages.SetActivePage(B);
    QCOMPARE(Pages.ActivePage(), B);
    QCOMPARE(Change.count(), 0);

    QTest::mouseClick(Pages.Tabs(), Qt::LeftButton, {}, Pages.Tabs()->tabRect(0).center());
    QCOMPARE(Pages.ActivePage(), A);
    QCOMPARE(Change.count(), 1);
    // A click on the tab already shown changes nothing.
    QTest::mouseClick(Pages.Tabs(), Qt::LeftButton, {}, Pages.Tabs()->tabRect(0).center());
    QCOMPARE(Change.count(), 1);

    QTest::keyClick(&Pages, Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Pages.ActivePage(), B);
    QCOMPARE(Change.count(), 2);

    // A page added or removed by the program raises nothing either.
    auto *C = new QWidget;
    Pages.AddPage(C, QStringLiteral("C"));
    QCOMPARE(Pages.ActivePage(), B);
    delete C;
    QCOMPARE(Change.count(), 2);
}

void TestPageControl::drawsEveryTabThroughTheRoutine()
{
    TPageControl Pages;
    Pages.AddPage(new QWidget, QStringLiteral("Un"));
    Pages.AddPage(new QWidget, QStringLiteral("Deux"));
    Pages.SetActivePage(Pages.Page(1));
    Pages.resize(300, 200);
    Pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pages));
    QList<std::pair<int, bool>> Drawn;
    Pages.SetOnDrawTab([&](QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active) {
        QVERIFY(Pages.Tabs()->tabRect(TabIndex).contains(Rect));
        QCOMPARE(Canvas.font(), Pages.Tabs()->font());
        Drawn.append({TabIndex, Active});
    });
    Pages.Tabs()->grab();
    QVERIFY(Drawn.contains(std::pair(0, false)));
    QVERIFY(Drawn.contains(std::pair(1, true)));
    QCOMPARE(Pages.Tabs()->tabRect(0).height(), 25);
}

void TestPageControl::hiddenPagesFollowTheArea()
{
    TPageControl Pages;
    auto *Shown = new QWidget;
    auto *Hidden = new QWidget;
    auto *Layout = new QVBoxLayout(Hidden);
    auto *Pane = new QTextEdit;
    Layout->addWidget(Pane);
    Pages.AddPage(Shown, QStringLiteral("Vue"));
    Pages.AddPage(Hidden, QStringLiteral("Cachée"));
    Pages.resize(300, 200);
    Pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pages));
    Pages.resize(500, 400);
    QCOMPARE(Hidden->size(), Shown->size());
    QCOMPARE(Pane->width(), Hidden->width() - Layout->contentsMargins().left() -
                                Layout->contentsMargins().right());
    // A page added later takes the area's size at once.
    auto *Late = new QWidget;
    Pages.AddPage(Late, QStringLiteral("Tard"));
    QCOMPARE(Late->size(), Shown->size());
}

void TestPageControl::captions()
{
    TPageControl Pages;
    auto *A = new QWidget;
    auto *B = new QWidget;
    Pages.AddPage(A, QStringLiteral("Salon"));
    Pages.AddPage(B, QStringLiteral("A&B"));
    QCOMPARE(Pages.Caption(B), QStringLiteral("A&B"));
    Pages.SetCaption(B, QStringLiteral("R&&D"));
    QCOMPARE(Pages.Caption(B), QStringLiteral("R&&D"));
    QWidget Stranger;
    QCOMPARE(Pages.Caption(&Stranger), QString());

    // A caption from outside is no shortcut: Alt with the letter after "&" changes nothing.
    Pages.SetCaption(B, QStringLiteral("Tom&Jerry"));
    Pages.show();
    QVERIFY(QTest::qWaitForWindowExposed(&Pages));
    QApplication::setActiveWindow(&Pages);
    QTest::keyClick(&Pages, Qt::Key_J, Qt::AltModifier);
    QCOMPARE(Pages.ActivePage(), A);
    // The tab is as wide as the caption it shows, one "&" included.
    QCOMPARE(Pages.Tabs()->tabRect(1).width(),
             Pages.Tabs()->fontMetrics().horizontalAdvance(QStringLiteral("Tom&Jerry")) + 20);
}

QTEST_MAIN(TestPageControl)
#include "tst_pagecontrol.moc"
