// Main windows made and destroyed in one process: what a window makes goes with it, and the next
// window starts from nothing left behind.
#include "Modal.h"
#include "ModalAnswerer.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "TempSettings.h"
#include "U_Chat.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

class TestMainWindows : public QObject
{
    Q_OBJECT

    TempSettings Settings;
    ModalAnswerer Answers;

    // A main window past its login stage, shown, with the timer stopped.
    TChat *NewWindow()
    {
        Answers.expect(mrOk); // the login window
        Answers.expect(mrOk); // the personal space
        auto *Window = new TChat;
        Window->Timer->stop();
        Window->resize(692, 393);
        Window->show();
        return Window;
    }

    // Two private pages of the window shown last, one of them marked.
    static void OpenTwoDialogues()
    {
        ChatLink->Nick = QStringLiteral("Al");
        OpenPvTab(QStringLiteral("Bob"));
        ShowPrivateMessage(QStringLiteral("Eve"), QStringLiteral("Eve"), QStringLiteral("F"),
                           QStringLiteral("P0"), QStringLiteral("coucou"));
    }

private slots:
    void cleanup()
    {
        QCOMPARE(Answers.unexpected(), 0);
        QVERIFY(PvTabs.isEmpty());
        QVERIFY(NewTabs.isEmpty());
        QVERIFY(ImportantTabs.isEmpty());
    }

    void privatePagesGoWithTheirWindow();
    void nextWindowIsResized();
    void twoWindowsAtOnce_data();
    void twoWindowsAtOnce();
};

void TestMainWindows::privatePagesGoWithTheirWindow()
{
    TChat *Window = NewWindow();
    OpenTwoDialogues();
    QCOMPARE(PvTabs.size(), 2);
    QVERIFY(ImportantTabs.contains(PvTabs.last()->Sheet));
    QPointer<TPNXRichEdit> Pane = PvTabs.first()->RichEdit;
    delete Window;
    QVERIFY(Pane.isNull());
    QVERIFY(PvTabs.isEmpty());
    QVERIFY(ImportantTabs.isEmpty());
    QVERIFY(Chat == nullptr);
}

// The panes of the first window's private pages must not be fitted to the second one.
void TestMainWindows::nextWindowIsResized()
{
    TChat *First = NewWindow();
    OpenTwoDialogues();
    delete First;
    TChat *Second = NewWindow();
    Second->resize(800, 600);
    QCOMPARE(Second->size(), QSize(800, 600));
    QVERIFY(PvTabs.isEmpty());
    OpenPvTab(QStringLiteral("Bob"));
    QCOMPARE(PvTabs.size(), 1);
    QCOMPARE(Second->Onglets->Caption(PvTabs.first()->Sheet), QStringLiteral("Bob"));
    Second->resize(700, 500);
    QCOMPARE(PvTabs.first()->RichEdit->height(), Second->Salon->height());
    delete Second;
}

void TestMainWindows::twoWindowsAtOnce_data()
{
    QTest::addColumn<bool>("firstGoesFirst");
    QTest::newRow("first window destroyed first") << true;
    QTest::newRow("last window destroyed first") << false;
}

void TestMainWindows::twoWindowsAtOnce()
{
    QFETCH(bool, firstGoesFirst);
    TChat *First = NewWindow();
    OpenTwoDialogues();
    TChat *Second = NewWindow();
    OpenTwoDialogues();
    QCOMPARE(PvTabs.size(), 4);
    delete (firstGoesFirst ? First : Second);
    QCOMPARE(PvTabs.size(), 2);
    TChat *Left = firstGoesFirst ? Second : First;
    for (const TPv *Pv : PvTabs)
        QVERIFY(Left->isAncestorOf(Pv->Sheet));
    Left->resize(640, 480);
    delete Left;
}

QTEST_MAIN(TestMainWindows)
#include "tst_mainwindows.moc"
