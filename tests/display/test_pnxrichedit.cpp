#include "PNXRichEdit.h"
#include "Texte.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>

// Clicks and mouse tracking of the conversation view.
class TestPNXRichEdit : public QObject
{
    Q_OBJECT

    TPNXRichEdit *View = nullptr;

    // Viewport point over the middle of the character at document position Pos.
    QPoint PointOf(int Pos)
    {
        QTextCursor Cursor(View->document());
        Cursor.setPosition(Pos);
        const QRect Left = View->cursorRect(Cursor);
        Cursor.setPosition(Pos + 1);
        const QRect Right = View->cursorRect(Cursor);
        return QPoint((Left.left() + Right.left()) / 2, Left.center().y());
    }

    int LastLineStart() { return View->document()->lastBlock().position(); }

private slots:
    void init()
    {
        View = new TPNXRichEdit;
        View->resize(500, 300);
        View->show();
        QVERIFY(QTest::qWaitForWindowExposed(View));
    }

    void cleanup()
    {
        delete View;
        View = nullptr;
    }

    void leftReleaseOnLinkRaisesOnceWithItsText()
    {
        AddLine(View, QStringLiteral("voir http://x/y ici"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        const QPoint Over = PointOf(LastLineStart() + 8);

        QTest::mousePress(View->viewport(), Qt::LeftButton, {}, Over);
        QCOMPARE(Clicked.count(), 0);
        QTest::mouseMove(View->viewport(), Over + QPoint(1, 0));
        QCOMPARE(Clicked.count(), 0);
        QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, Over);

        QCOMPARE(Clicked.count(), 1);
        QCOMPARE(Clicked.at(0).at(0).value<QObject *>(), View);
        QCOMPARE(Clicked.at(0).at(1).toString(), QStringLiteral("http://x/y"));
    }

    void rightClickAndPlainTextRaiseNothing()
    {
        AddLine(View, QStringLiteral("voir http://x/y ici"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        QTest::mouseClick(View->viewport(), Qt::RightButton, {}, PointOf(LastLineStart() + 8));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(LastLineStart() + 2));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, QPoint(480, 280));
        QCOMPARE(Clicked.count(), 0);
    }

    void doubleClickRaisesOnlyOnItsRelease()
    {
        AddLine(View, QStringLiteral("www.x"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        const QPoint Over = PointOf(LastLineStart() + 2);
        QMouseEvent Double(QEvent::MouseButtonDblClick, Over, View->viewport()->mapToGlobal(Over),
                           Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(View->viewport(), &Double);
        QCOMPARE(Clicked.count(), 0);
        QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, Over);
        QCOMPARE(Clicked.count(), 1);
    }

    void linkUnderGradientIsReadWhole()
    {
        // Every character of a gradient is its own fragment; the link is still one range.
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("PD"),
                    QStringLiteral("va sur www.exemple.fr, vite"), false);
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        const int Pos = LastLineStart() + View->document()->lastBlock().text().indexOf(u'x');
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(Pos));
        QCOMPARE(Clicked.count(), 1);
        QCOMPARE(Clicked.at(0).at(1).toString(), QStringLiteral("www.exemple.fr,"));
    }

    void typedAddressesAreNotLinks()
    {
        // Only FindURL's one address is marked; the view links nothing by itself.
        AddLine(View, QStringLiteral("http://a http://b https://c"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        const QString Text = View->document()->lastBlock().text();
        for (const QString &Word : {QStringLiteral("http://b"), QStringLiteral("https://c")}) {
            const int Pos = LastLineStart() + Text.indexOf(Word) + 3;
            QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(Pos));
        }
        QCOMPARE(Clicked.count(), 0);
    }

    void linkIsFoundAfterScrolling()
    {
        for (int I = 0; I < 200; ++I)
            AddLine(View, QStringLiteral("ligne %1").arg(I));
        AddLine(View, QStringLiteral("http://fin"));
        ScrollToEnd(View);
        QVERIFY(View->verticalScrollBar()->value() > 0);
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(LastLineStart() + 3));
        QCOMPARE(Clicked.count(), 1);
        QCOMPARE(Clicked.at(0).at(1).toString(), QStringLiteral("http://fin"));
    }

    void setSelLinkMarksOnlyTheLinkEffect()
    {
        AddInfoLine(View, QStringLiteral("abc def"), 0x0000FF, true);
        QTextCursor Cursor(View->document());
        Cursor.setPosition(LastLineStart() + 1);
        Cursor.setPosition(LastLineStart() + 4, QTextCursor::KeepAnchor);
        View->setTextCursor(Cursor);
        View->SetSelLink();
        for (int Pos = 1; Pos <= 4; ++Pos) {
            QTextCursor At(View->document());
            At.setPosition(LastLineStart() + Pos + 1);
            const QTextCharFormat Format = At.charFormat();
            QCOMPARE(Format.isAnchor(), Pos <= 3);
            QCOMPARE(Format.foreground().color(), QColor(255, 0, 0));
            QCOMPARE(Format.fontWeight(), int(QFont::Bold));
        }
    }

    void mouseEnterAndLeave()
    {
        QSignalSpy Entered(View, &TPNXRichEdit::OnMouseEnter);
        QSignalSpy Left(View, &TPNXRichEdit::OnMouseLeave);
        QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QEvent Leave(QEvent::Leave);
        QApplication::sendEvent(View, &Enter);
        QApplication::sendEvent(View, &Leave);
        QCOMPARE(Entered.count(), 1);
        QCOMPARE(Left.count(), 1);

        View->setEnabled(false);
        QApplication::sendEvent(View, &Enter);
        QApplication::sendEvent(View, &Leave);
        QCOMPARE(Entered.count(), 1);
        QCOMPARE(Left.count(), 1);
    }
};

QTEST_MAIN(TestPNXRichEdit)
#include "test_pnxrichedit.moc"
