// What the "Options" tab leaves for the next run: the chosen font reaches every pane at the next
// start, each pane keeping its own size, and the window no longer stays on top.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "U_Chat.h"

#include <QFontDatabase>
#include <QFontDialog>
#include <QTest>

// Each test starts a window, changes one option in it, then calls Restart. The settings object is
// kept across both runs, so it is what carries a choice from one window to the next.
class TestOptionsRestart : public QObject, private ScriptedStage
{
    Q_OBJECT

    std::unique_ptr<TChat> StartChat(ModalAnswerer &Answerer)
    {
        // The server's replies and the login answers are put in place before the window is built
        // and shown.
        script->handshake();
        script->account("moi", "pw", "H\t0\t1");
        AnswerLoginStage(Answerer, *script, QStringLiteral("moi"), QStringLiteral("pw"));
        auto Window = std::make_unique<TChat>();
        Window->show();
        // QVERIFY returns without a value, so it cannot be used here; a null pointer reports the
        // failure and the callers check it.
        if (!QTest::qWaitForWindowExposed(Window.get()))
            return nullptr;
        return Window;
    }

    // Ends the run as the user does, and starts the next one on the same settings file.
    std::unique_ptr<TChat> Restart(std::unique_ptr<TChat> Window, ModalAnswerer &Answerer)
    {
        Window->close();
        // The old window lives until its QUIT has reached the old server; only then are the two
        // taken down.
        if (!WaitForLine(*server, "QUIT"))
            return nullptr;
        Window.reset();
        ResetLink();
        // The script was built on *server, so it goes before that server is replaced.
        script.reset();
        server = std::make_unique<ScriptedServer>();
        // The next window must find the new server's endpoint in the settings before StartChat
        // runs.
        settings->set(QStringLiteral("Proxy"), server->endpoint());
        script = std::make_unique<ServerScript>(*server);
        return StartChat(Answerer);
    }

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void fontAtNextStart();
    void stayOnTopNotKept();
};

void TestOptionsRestart::fontAtNextStart()
{
    const QString Chosen = QStringLiteral("DejaVu Sans Mono");
    if (!QFontDatabase::families().contains(Chosen))
        QSKIP("the DejaVu fonts are not installed");
    ModalAnswerer Answerer;
    auto Window = StartChat(Answerer);
    QVERIFY(Window);
    // Sizes before the change, to show later that the 30 points picked in the dialog were not
    // applied.
    const int InfosSize = Window->Infos->font().pointSize();
    const int SalonSize = Window->Salon->font().pointSize();
    // Two windows are answered in this order: the font dialog, then one more accepted with mrOk.
    Answerer.expect([&](QWidget *Dialog) {
        qobject_cast<QFontDialog *>(Dialog)->setCurrentFont(QFont(Chosen, 30));
        return int(mrOk);
    });
    Answerer.expect(mrOk);
    Window->ChangerPolice->click();
    QCOMPARE(Answerer.pending(), 0);
    // The current run keeps its old font.
    QVERIFY(Window->Salon->font().family() != Chosen);

    Window = Restart(std::move(Window), Answerer);
    QVERIFY(Window);
    QCOMPARE(settings->get(QStringLiteral("Police")), Chosen);
    QCOMPARE(Window->FontName, Chosen);
    QCOMPARE(Window->Infos->font().family(), Chosen);
    QCOMPARE(Window->Salon->font().family(), Chosen);
    QCOMPARE(Window->Infos->font().pointSize(), InfosSize);
    QCOMPARE(Window->Salon->font().pointSize(), SalonSize);
    OpenPvTab(QStringLiteral("Bob"));
    QCOMPARE(FindPvEdit(QStringLiteral("Bob"))->font().family(), Chosen);
    ClosePvTab(QStringLiteral("Bob"));
    QCOMPARE(Answerer.unexpected(), 0);
}

void TestOptionsRestart::stayOnTopNotKept()
{
    ModalAnswerer Answerer;
    auto Window = StartChat(Answerer);
    QVERIFY(Window);
    Window->ToujoursVisible->click();
    // Without this check, a click with no effect would let the test pass.
    QVERIFY(Window->windowFlags() & Qt::WindowStaysOnTopHint);
    Window = Restart(std::move(Window), Answerer);
    QVERIFY(Window);
    QVERIFY(!Window->ToujoursVisible->isChecked());
    QVERIFY(!(Window->windowFlags() & Qt::WindowStaysOnTopHint));
}

QTEST_MAIN(TestOptionsRestart)
#include "tst_options_restart.moc"
