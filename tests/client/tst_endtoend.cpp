// The real start-up against the stand-in server: sign up, log in, pass the personal space, and
// find the main window in the joined room.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXSocket.h"
#include "TempSettings.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_Inscription.h"

#include <QScopeGuard>
#include <QTest>

// Runs the whole client start-up against a separate server process, with queued answers playing
// the user in each modal window. Building the chat window sets everything off: the login answer
// opens the sign-up, whose answer runs inside it, and the personal space follows. The answers must
// therefore be queued, and the endpoint stored in the settings, before that window is built. Once
// it is, the test checks that no answer is left over and that the room shows the new nick.
class TestEndToEnd : public QObject
{
    Q_OBJECT

private:
    TestServerProcess server{QStringLiteral(PNX_TESTSERVER)};

private slots:
    void initTestCase() { QVERIFY(server.start()); }

    void cleanupTestCase()
    {
        // The client's link is reset before the server goes away, so the stop does not reach a
        // live connection.
        ResetLink();
        server.stop();
    }

    void signUpLogInAndEnterTheRoom()
    {
        TempSettings settings;
        // The client reads its server address from the settings, so this has to come before the
        // chat window is made.
        settings.set(QStringLiteral("Proxy"), server.endpoint());
        ModalAnswerer answerer;
        TerminateRecorder ends;
        QString loginStatus; // what the login window last said, for a failure's message
        answerer.expect([&loginStatus](QWidget *window) {
            auto *Login = qobject_cast<TConnexion *>(window);
            // Keeps the status text on every way out of the answer, the timeouts included, because
            // the login window may be gone when the failure message is built.
            const auto keepStatus = qScopeGuard([&] { loginStatus = Login->Infos->text(); });
            // Calls the timer's handler directly to start the connection; the login button becomes
            // enabled once the server has answered.
            Login->TimerTimer();
            if (!QTest::qWaitFor([Login] { return Login->Entrer->isEnabled(); }, 10000))
                return int(mrCancel);
            Login->LienInscriptionClick(); // the next answer signs up
            // Entrer is never pressed here: a successful sign-up has to log in by itself and close
            // the login window with mrOk.
            if (!QTest::qWaitFor([Login] { return Login->result() == mrOk; }, 10000))
                return int(mrCancel);
            return int(mrOk);
        });
        answerer.expect([](QWidget *window) {
            auto *Form = qobject_cast<TInscription *>(window);
            Form->Pseudo->setText(QStringLiteral("Zoe-29"));
            Form->Passe->setText(QStringLiteral("secret"));
            Form->Confirmation->setText(QStringLiteral("secret"));
            Form->OKClick();
            // Passes on what OKClick decided, so a form refused locally is not reported as
            // accepted.
            return Form->result();
        });
        QString spaceTown;
        answerer.expect([&spaceTown](QWidget *window) {
            auto *Space = qobject_cast<TEspacePerso *>(window);
            Space->Ville->setText(QStringLiteral("Quimper"));
            Space->OKClick();
            // The save takes a round trip to the server, so the result is awaited; ten seconds
            // without it cancels the window.
            if (!QTest::qWaitFor([Space] { return Space->result() == mrOk; }, 10000))
                return int(mrCancel);
            spaceTown = Space->Ville->text();
            return int(mrOk);
        });

        TChat Window;
        // Checked first: if the start-up gave up, the login window's last status explains more
        // than the checks that follow.
        QVERIFY2(ends.count() == 0, qPrintable(loginStatus));
        QCOMPARE(answerer.pending(), 0);
        QCOMPARE(answerer.unexpected(), 0);
        QCOMPARE(ChatLink->Nick, QStringLiteral("Zoe-29"));
        QCOMPARE(Window.windowTitle(), QStringLiteral("Parlenox 2.7 - Zoe-29"));
        Window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Window));
        // The room is joined by an exchange with the server that may still be running, hence the
        // retrying comparison for the caption and the list.
        QTRY_COMPARE(Window.Onglets->Caption(Window.OngletSalon),
                     QStringLiteral("Bavardia Accueil"));
        QCOMPARE(Window.Onglets->ActivePage(), Window.OngletSalon);
        QTRY_COMPARE(Window.LC_Salon->Count(), 1);
        QVERIFY(Window.LC_Salon->ItemText(0).contains(QStringLiteral("Zoe-29")));
        QCOMPARE(ChatLink->CurrentRoom, QStringLiteral("Bavardia Accueil"));
        QCOMPARE(spaceTown, QStringLiteral("Quimper"));
    }
};

QTEST_MAIN(TestEndToEnd)
#include "tst_endtoend.moc"
