// The login window against a scripted server: the handshake, the version notice, the welcome,
// login and sign-up with their refusals, the relay dialog, and a connection that fails or ends.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXOptions.h"
#include "PNXSocket.h"
#include "TempSettings.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_Inscription.h"
#include "U_NouvelleVersion.h"
#include "U_Options.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

// Drives the real login window and the chat link from the client side while a scripted server at
// the other end of the socket answers. Tests script the server's replies, queue answers for modal
// windows, bring the window to its welcome with reachWelcome(), then act through the window's own
// handlers or key presses and compare its texts, ChatLink's fields and the lines the server
// recorded. Order matters: a modal window opens inside the call or event that causes it, so its
// answer is queued beforehand. A claim that nothing was sent needs WaitForClientLines() first,
// because a line still on its way would otherwise go unnoticed.
class TestLogin : public QObject, private ScriptedStage
{
    Q_OBJECT

private:
    // The login window and the personal space as the main window makes them.
    void openLoginWindow()
    {
        // Connexion and EspacePerso are globals, overwritten here without freeing what they held,
        // so a test calls this once; ResetLink() is what frees the login-stage windows.
        Connexion = new TConnexion;
        // The personal space has to exist before a login is accepted: the account answer enables
        // or disables its fields, and the ASV and profile answers fill them.
        EspacePerso = new TEspacePerso;
    }

    // Up to the welcome, with the notice (if any) answered by the caller's answerer.
    void reachWelcome()
    {
        openLoginWindow();
        // Calls the timer's handler by hand instead of waiting out the second;
        // createdWindowWaitsOneSecond() covers the real delay.
        Connexion->TimerTimer();
        // A failing QVERIFY leaves only this helper, not the test that called it: the test is
        // marked as failed but its next lines still run.
        QVERIFY(script->greet());
        // Entrer is enabled when the answer to the user count arrives, so by then the three
        // handshake lines have been recorded. A version notice holds this back until it is
        // answered with ContinuerClick().
        QTRY_VERIFY(Connexion->Entrer->isEnabled());
    }

    // Returns without waiting for the server. The reply is read only when the event loop runs
    // again, so a test can look at the intermediate state straight after this call.
    void logIn(const QString &Nick, const QString &Password)
    {
        Connexion->Pseudo->setText(Nick);
        Connexion->Passe->setText(Password);
        Connexion->EntrerClick();
    }

private slots:
    // Qt Test runs init() and cleanup() around each data row too, so rows share no link, settings
    // or server; cleanup() also runs after a failed test.
    void init() { start(); }
    void cleanup() { stop(); }

    void createdWindowWaitsOneSecond()
    {
        // The clock starts before the window is created, so the measured time covers the whole
        // delay and cannot come out shorter than it.
        QElapsedTimer Since;
        Since.start();
        openLoginWindow();
        QCOMPARE(Connexion->Infos->text(), QStringLiteral("Initialisation..."));
        QVERIFY(!Connexion->Entrer->isEnabled());
        QVERIFY(Connexion->LienInscription->isHidden());
        QVERIFY(Connexion->Proxy->isHidden());
        QVERIFY(Connexion->RetenterConnexion->isHidden());
        QVERIFY(Connexion->Timer->isActive());
        QCOMPARE(Connexion->Timer->interval(), 1000);
        // The connection opens once, a second later (a coarse timer may fire 5 % early).
        QTRY_VERIFY(server->hasClient());
        // The early limit is 1000 ms less 5 %, that is 950. There is no upper limit, since a busy
        // machine may fire the timer late.
        QVERIFY2(Since.elapsed() >= 950, qPrintable(QString::number(Since.elapsed())));
        QCOMPARE(Connexion->Infos->text(), QStringLiteral("Connexion à Bavardia..."));
        // A timer left running would open a further connection every second, which is why the
        // connection count is checked next to it.
        QVERIFY(!Connexion->Timer->isActive());
        QCOMPARE(server->connections(), 1);
    }

    void handshakeLinesInOrder()
    {
        script->handshake("2.7", "3");
        openLoginWindow();
        Connexion->TimerTimer();
        // The handler stops the timer itself, so calling it by hand does not lead to a second
        // connection a second later.
        QVERIFY(!Connexion->Timer->isActive());
        QCOMPARE(Connexion->Infos->text(), QStringLiteral("Connexion à Bavardia..."));
        QVERIFY(script->greet());
        QTRY_COMPARE(Connexion->Infos->text(),
                     QStringLiteral("Bienvenue ! Il y a 3 utilisateurs connectés."));
        // The whole list is compared, so an extra line fails as well as a wrong order. Other tests
        // build on there being exactly three: they skip them with mid(3) or expect a size of 3.
        QCOMPARE(server->lines(),
                 QByteArrayList({"PROTOCOL\t2.1", "QUERY\tparlenox", "QUERY\tusers"}));
        QVERIFY(Connexion->Entrer->isEnabled());
        QVERIFY(!Connexion->LabelInscription->isHidden());
        QVERIFY(!Connexion->LienInscription->isHidden());
    }

    // The version is compared as text, not as a number: "2.7 " and "2.71" both bring up the
    // notice, while "2.7" itself and "?" pass silently.
    void newVersionNotice_data()
    {
        QTest::addColumn<QByteArray>("version");
        QTest::addColumn<bool>("notice");
        QTest::newRow("unknown") << QByteArray("?") << false;
        QTest::newRow("own") << QByteArray("2.7") << false;
        QTest::newRow("newer") << QByteArray("2.8") << true;
        QTest::newRow("trailing space") << QByteArray("2.7 ") << true;
        QTest::newRow("further digit") << QByteArray("2.71") << true;
    }

    void newVersionNotice()
    {
        QFETCH(QByteArray, version);
        QFETCH(bool, notice);
        script->handshake(version);
        ModalAnswerer answerer;
        QString shownText;
        // Starts at the failing value, so the test also fails if the notice's answer never runs.
        bool countAskedBefore = true;
        if (notice) {
            answerer.expect([&](QWidget *window) {
                auto *Notice = qobject_cast<TNouvelleVersion *>(window);
                shownText = Notice->LabelVersion->text();
                // Read while the notice is still open: this is the moment at which the user count
                // must not have been asked for yet.
                countAskedBefore = server->lines().contains("QUERY\tusers");
                Notice->ContinuerClick();
                return Notice->result();
            });
        }
        // The notice opens during this call, as the greeting is processed, so its answer has to be
        // queued by now.
        reachWelcome();
        QCOMPARE(answerer.shown().size(), notice ? 1 : 0);
        if (notice) {
            QCOMPARE(shownText, QStringLiteral("La version ") + QString::fromLatin1(version) +
                                    QStringLiteral(" de Parlenox est disponible !"));
            QVERIFY(!countAskedBefore);
            // The global pointer is null again once the notice has ended, so nothing can reach a
            // window that is gone.
            QVERIFY(NouvelleVersion.isNull());
        }
    }

    // The download ends the program there: nothing more is sent and no setting is written.
    void downloadEndsProgram()
    {
        script->handshake("3.0");
        ModalAnswerer answerer;
        // Has to be alive before the greeting goes out: TelechargerClick() ends the program, and
        // without the recorder that would end the test run.
        TerminateRecorder ends;
        ShellRecorder shell;
        answerer.expect([&](QWidget *window) {
            auto *Notice = qobject_cast<TNouvelleVersion *>(window);
            Notice->TelechargerClick();
            return Notice->result();
        });
        // Taken before the window exists, so a setting written at its creation would show up too.
        // Comparing raw bytes catches any change to the file, not just to one key.
        const QByteArray SettingsBefore = settings->rawBytes();
        // reachWelcome() cannot serve here: it waits for Entrer to be enabled, which does not
        // happen once the download is chosen.
        openLoginWindow();
        Connexion->TimerTimer();
        QVERIFY(script->greet());
        QTRY_COMPARE(ends.count(), 1);
        // Without this wait, the missing "QUERY\tusers" could merely be a line that has not
        // arrived yet.
        QVERIFY(WaitForClientLines(*server));
        QCOMPARE(server->lines(), QByteArrayList({"PROTOCOL\t2.1", "QUERY\tparlenox"}));
        QVERIFY(!Connexion->Entrer->isEnabled());
        QCOMPARE(settings->rawBytes(), SettingsBefore);
        QCOMPARE(shell.urls().size(), 1);
        QCOMPARE(shell.urls().first().path(), QStringLiteral("/index.php"));
        QCOMPARE(shell.urls().first().query(), QStringLiteral("page=telecharger"));
        QCOMPARE(shell.urls().first().scheme(), QStringLiteral("http"));
    }

    // The notice's links are reached with Tab and followed with Enter or Space; the keyboard
    // starts on the one that goes on.
    void noticeLinksByKeyboard_data()
    {
        // The keys go one by one to whichever widget has the focus. Two Tabs from Continuer pass
        // Telecharger and come back to Continuer, so the notice has two stops, and Backtab from
        // Continuer reaches Telecharger as well.
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<bool>("download");
        QTest::newRow("Space") << QList<int>{Qt::Key_Space} << false;
        QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << false;
        QTest::newRow("round and back, Enter")
            << QList<int>{Qt::Key_Tab, Qt::Key_Tab, Qt::Key_Return} << false;
        QTest::newRow("download, Enter") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << true;
        QTest::newRow("download, Space") << QList<int>{Qt::Key_Backtab, Qt::Key_Space} << true;
    }

    void noticeLinksByKeyboard()
    {
        QFETCH(QList<int>, keys);
        QFETCH(bool, download);
        script->handshake("3.0");
        ModalAnswerer answerer;
        TerminateRecorder ends;
        ShellRecorder shell;
        QString First;
        QString Chosen;
        answerer.expect([&](QWidget *window) {
            auto *Notice = qobject_cast<TNouvelleVersion *>(window);
            Notice->show();
            Notice->activateWindow();
            // Focus exists only in an active window. If activation fails, First stays empty and
            // the comparison with "Continuer" fails after the wait.
            if (!QTest::qWaitForWindowActive(Notice))
                return int(mrNone);
            for (const int Key : keys) {
                // Looked up again before each key because Tab moves the focus, and because a key
                // may already have closed the notice and left no focused widget.
                QWidget *Focused = QApplication::focusWidget();
                if (!Focused)
                    break;
                // Overwritten on each pass, so it ends as the widget that got the last key, while
                // First keeps the starting one. With Tab then Return, Chosen is first "Continuer",
                // then "Telecharger".
                Chosen = Focused->objectName();
                if (First.isEmpty())
                    First = Chosen;
                QTest::keyClick(Focused, Qt::Key(Key));
            }
            return Notice->result();
        });
        openLoginWindow();
        Connexion->TimerTimer();
        QVERIFY(script->greet());
        // Waiting for the queued answer to be taken suits both outcomes; Entrer becomes enabled
        // only when the user goes on, which is checked last.
        QTRY_COMPARE(answerer.pending(), 0);
        QCOMPARE(First, QStringLiteral("Continuer"));
        QCOMPARE(Chosen, download ? QStringLiteral("Telecharger") : QStringLiteral("Continuer"));
        QCOMPARE(ends.count(), download ? 1 : 0);
        QCOMPARE(shell.urls().size(), download ? 1 : 0);
        if (!download)
            QTRY_VERIFY(Connexion->Entrer->isEnabled());
    }

    // A long version wraps and the notice grows to show it whole, at its own width: the version
    // line holds as many lines as the text needs at that width.
    void longVersionReadInFull_data()
    {
        QTest::addColumn<QByteArray>("version");
        // The literal is cut after \xe9 because a hex escape takes in all hex digits that follow:
        // the "d" of "dition" and the "c" of "ciale" would become part of it. Repeated 12 times,
        // this row gives a text that can break at spaces.
        QTest::newRow("words") << "3.0 " + QByteArray("\xe9"
                                                      "dition sp\xe9"
                                                      "ciale ")
                                               .repeated(12);
        // 300 characters without a space: wrapping at word ends alone would leave this one running
        // out of the label.
        QTest::newRow("one long word") << "3.0" + QByteArray(300, 'x');
    }

    void longVersionReadInFull()
    {
        QFETCH(QByteArray, version);
        script->handshake(version);
        ModalAnswerer answerer;
        QSize Shown;
        int Lines = 0;
        int LinesNeeded = 0;
        bool Inside = true;
        answerer.expect([&](QWidget *window) {
            auto *Notice = qobject_cast<TNouvelleVersion *>(window);
            Notice->show();
            if (!QTest::qWaitForWindowExposed(Notice))
                return int(mrNone);
            QLabel *Line = Notice->LabelVersion;
            const QFontMetrics Metrics(Line->font());
            Shown = Notice->size();
            Lines = Line->height() / Metrics.lineSpacing();
            // Integer division rounds down, so the label must hold more lines than this number. A
            // text 1000 wide in a 400 wide label gives 2 and needs 3 lines, hence the strict
            // comparison after the notice has closed.
            LinesNeeded = Metrics.horizontalAdvance(Line->text()) / Line->contentsRect().width();
            // Measured while the notice is open, before ContinuerClick() ends it; a single child
            // outside the notice keeps Inside false.
            for (QWidget *Child : Notice->findChildren<QWidget *>())
                Inside = Inside && Notice->rect().contains(Child->geometry());
            Notice->ContinuerClick();
            return Notice->result();
        });
        reachWelcome();
        // The width has to stay at 444 whatever the text, so the room for a long version comes
        // from the height alone.
        QCOMPARE(Shown.width(), 444);
        QVERIFY2(Shown.height() > 87, qPrintable(QString::number(Shown.height())));
        QVERIFY2(Lines > LinesNeeded,
                 qPrintable(QStringLiteral("%1 %2").arg(Lines).arg(LinesNeeded)));
        QVERIFY(Inside);
    }

    // "Inscrivez-vous !" is reached with Tab and followed with Enter.
    void signUpLinkByKeyboard()
    {
        script->handshake();
        ModalAnswerer answerer;
        // The sign-up form is simply answered with a cancel, so nothing is registered. The
        // greeting carries version 2.7 and brings no notice, which leaves this answer for the
        // form.
        answerer.expect(mrCancel);
        reachWelcome();
        Connexion->show();
        Connexion->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Connexion));
        Connexion->Pseudo->setFocus();
        // Eight steps at most: if the link were not in the tab order, the loop would end and the
        // comparison below would fail instead of tabbing for ever.
        for (int Step = 0; Step < 8 && QApplication::focusWidget() != Connexion->LienInscription;
             ++Step)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Connexion->LienInscription);
        QTest::keyClick(Connexion->LienInscription, Qt::Key_Return);
        // No wait is needed: the form runs modally inside the key press, so it has been shown and
        // answered by the time keyClick() returns.
        QCOMPARE(answerer.shown().size(), 1);
        QCOMPARE(answerer.shown().first().className, QStringLiteral("TInscription"));
    }

    // The notice has no close box: neither Escape nor the window manager's close ends it, and
    // the user count waits for the choice.
    void noticeWaitsForAChoice()
    {
        script->handshake("3.0");
        ModalAnswerer answerer;
        // Both flags start at the value that fails, so an answer that never runs cannot pass for a
        // notice that stayed open.
        bool StillOpen = false;
        bool CountAsked = true;
        answerer.expect([&](QWidget *window) {
            auto *Notice = qobject_cast<TNouvelleVersion *>(window);
            Notice->show();
            QTest::keyClick(Notice, Qt::Key_Escape);
            // close() returns false when the window refuses the close event, so Closed must be
            // false here.
            const bool Closed = Notice->close();
            QCloseEvent ByTheWindowManager;
            // Delivers the event directly, as a close from the window system would come. A
            // QCloseEvent starts out accepted, so isAccepted() is false afterwards only if the
            // notice's handler ignored it.
            QApplication::sendEvent(Notice, &ByTheWindowManager);
            StillOpen = !Closed && !ByTheWindowManager.isAccepted() && Notice->isVisible() &&
                        Notice->result() == mrNone;
            CountAsked = server->lines().contains("QUERY\tusers");
            Notice->ContinuerClick();
            return Notice->result();
        });
        reachWelcome();
        QVERIFY(StillOpen);
        QVERIFY(!CountAsked);
        // Once the user goes on, the held-back request is sent, which makes it the last line
        // recorded.
        QCOMPARE(server->lines().last(), QByteArray("QUERY\tusers"));
    }

    // The plural starts at 2: both 0 and 1 take the singular, as French does. A count that is not
    // a number, or is empty, drops the sentence about users and leaves the bare welcome.
    void welcomeText_data()
    {
        QTest::addColumn<QByteArray>("count");
        QTest::addColumn<QString>("welcome");
        QTest::newRow("none") << QByteArray("0")
                              << QStringLiteral("Bienvenue ! Il y a 0 utilisateur connecté.");
        QTest::newRow("one") << QByteArray("1")
                             << QStringLiteral("Bienvenue ! Il y a 1 utilisateur connecté.");
        QTest::newRow("two") << QByteArray("2")
                             << QStringLiteral("Bienvenue ! Il y a 2 utilisateurs connectés.");
        QTest::newRow("many") << QByteArray("125")
                              << QStringLiteral("Bienvenue ! Il y a 125 utilisateurs connectés.");
        QTest::newRow("not a number") << QByteArray("beaucoup") << QStringLiteral("Bienvenue !");
        QTest::newRow("empty") << QByteArray("") << QStringLiteral("Bienvenue !");
    }

    void welcomeText()
    {
        QFETCH(QByteArray, count);
        QFETCH(QString, welcome);
        script->handshake("2.7", count);
        // Passing this also shows that an unusable count does not block the login: Entrer is
        // enabled in those rows too.
        reachWelcome();
        QCOMPARE(Connexion->Infos->text(), welcome);
    }

    void emptyFieldsSendNothing()
    {
        script->handshake();
        reachWelcome();
        // Baseline after the handshake. WaitForClientLines() takes its own marker out of the
        // record, so the size can be compared directly afterwards.
        const int sent = server->lines().size();
        // The two halves are checked apart: first a password without a nick, then a nick without a
        // password.
        logIn(QString(), QStringLiteral("secret"));
        Connexion->Pseudo->setText(QStringLiteral("bob"));
        Connexion->Passe->clear();
        Connexion->EntrerClick();
        QVERIFY(WaitForClientLines(*server));
        QCOMPARE(server->lines().size(), sent);
        QVERIFY(Connexion->Entrer->isEnabled());
    }

    void refusedLoginEmptiesBothEdits()
    {
        script->handshake();
        script->reply("LOGIN\tbob\twrong", {"NAK\tMot de passe incorrect."});
        reachWelcome();
        logIn(QStringLiteral("bob"), QStringLiteral("wrong"));
        // Still the state from before the reply: no event loop has run since EntrerClick(), so
        // these three checks see the window while it waits.
        QCOMPARE(Connexion->Infos->text(), QStringLiteral("Ouverture de votre compte..."));
        QVERIFY(!Connexion->Entrer->isEnabled());
        QVERIFY(Connexion->LienInscription->isHidden());
        QTRY_COMPARE(Connexion->Infos->text(), QStringLiteral("Mot de passe incorrect."));
        QVERIFY(Connexion->Pseudo->text().isEmpty());
        QVERIFY(Connexion->Passe->text().isEmpty());
        QVERIFY(Connexion->Entrer->isEnabled());
        // The refusal empties the edits but not the link, which keeps the nick last sent.
        QCOMPARE(ChatLink->Nick, QStringLiteral("bob"));
        // Pressing again at once: the nick is empty, nothing goes out.
        const int sent = server->lines().size();
        Connexion->EntrerClick();
        QVERIFY(WaitForClientLines(*server));
        QCOMPARE(server->lines().size(), sent);
    }

    // A pasted TAB goes out as a space; the own nick is the one the server got.
    void nickKeptAsItWentOut()
    {
        script->handshake();
        reachWelcome();
        // TAB separates the fields of a line, so one inside the nick would shift the password into
        // a further field. Turned into a space, "bo\tb" still fills a single field.
        logIn(QStringLiteral("bo\tb"), QStringLiteral("pw"));
        QVERIFY(WaitForLine(*server, "LOGIN\tbo b\tpw"));
        QCOMPARE(ChatLink->Nick, QStringLiteral("bo b"));
    }

    void acceptedLoginWithoutPersonalSpace()
    {
        script->handshake();
        // The fields are category H, personal space 0 and nick change 1; the checks below follow
        // from the last two.
        script->account("bob", "pw", "H\t0\t1");
        reachWelcome();
        logIn(QStringLiteral("bob"), QStringLiteral("pw"));
        QTRY_COMPARE(Connexion->result(), int(mrOk));
        // mid(3) skips the handshake. With no personal space, neither "QUERY\tASV" nor
        // "QUERY\tPROFILE" follows the account answer.
        QCOMPARE(server->lines().mid(3), QByteArrayList({"LOGIN\tbob\tpw", "QUERY\tACCOUNT"}));
        QVERIFY(!EspacePerso->Age->isEnabled());
        QVERIFY(!EspacePerso->Ville->isEnabled());
        QVERIFY(!EspacePerso->Sexe->isEnabled());
        QVERIFY(!EspacePerso->Profil->isEnabled());
        QVERIFY(!EspacePerso->LabelProfil->isEnabled());
        QVERIFY(EspacePerso->CanChangeNick);
        QVERIFY(!ChatLink->IsAdmin());
    }

    void acceptedLoginLoadsPersonalSpace()
    {
        script->handshake();
        // Personal space 1 makes the client ask for the ASV line and then the profile. The ASV
        // line holds age, sex and town: "0\tF\tLyon" gives an empty age edit, sex index 1 and
        // "Lyon".
        script->account("ann", "pw", "A\t1\t0", {"0\tF\tLyon", "Bonjour !"});
        reachWelcome();
        logIn(QStringLiteral("ann"), QStringLiteral("pw"));
        QTRY_VERIFY(server->lines().contains("QUERY\tASV"));
        QCOMPARE(Connexion->Infos->text(), QStringLiteral("Lecture ASV/Profil..."));
        QTRY_COMPARE(Connexion->result(), int(mrOk));
        QCOMPARE(server->lines().mid(3), QByteArrayList({"LOGIN\tann\tpw", "QUERY\tACCOUNT",
                                                         "QUERY\tASV", "QUERY\tPROFILE"}));
        QVERIFY(EspacePerso->Age->text().isEmpty());
        QCOMPARE(EspacePerso->SexeIndex(), 1);
        QCOMPARE(EspacePerso->Ville->text(), QStringLiteral("Lyon"));
        QCOMPARE(EspacePerso->Profil->toPlainText(), QStringLiteral("Bonjour !"));
        // Filling the fields from the server must not count as an edit by the user, so both flags
        // have to be false after loading.
        QVERIFY(!EspacePerso->ASVModified);
        QVERIFY(!EspacePerso->ProfileModified);
        QVERIFY(!EspacePerso->CanChangeNick);
        QVERIFY(ChatLink->IsAdmin());
        // RoomModerator has not been set here: an administrator is a moderator without it.
        QVERIFY(ChatLink->IsModerator());
    }

    // Only the first character of the category counts, and its case matters: "Admin" gives the
    // same rights as "A", while "a" gives none. "M" gives none either.
    void rightsFromCategory_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << QByteArray("A") << true;
        QTest::newRow("lower case a") << QByteArray("a") << false;
        QTest::newRow("moderator letter") << QByteArray("M") << false;
        QTest::newRow("word starting with A") << QByteArray("Admin") << true;
    }

    void rightsFromCategory()
    {
        QFETCH(QByteArray, category);
        QFETCH(bool, admin);
        script->handshake();
        script->account("x", "y", category + "\t0\t0");
        reachWelcome();
        // Checked before the login, so that a true afterwards can only come from the category
        // received.
        QVERIFY(!ChatLink->IsAdmin());
        logIn(QStringLiteral("x"), QStringLiteral("y"));
        QTRY_COMPARE(Connexion->result(), int(mrOk));
        QCOMPARE(ChatLink->IsAdmin(), admin);
        QCOMPARE(ChatLink->IsModerator(), admin);
        // The second way to be a moderator: the room's flag is enough, whatever the category, so
        // this must hold in all four rows.
        ChatLink->RoomModerator = true;
        QVERIFY(ChatLink->IsModerator());
    }

    void signUp_data()
    {
        QTest::addColumn<bool>("immediate");
        QTest::newRow("and log in") << true;
        QTest::newRow("only sign up") << false;
    }

    void signUp()
    {
        QFETCH(bool, immediate);
        script->handshake();
        // Only the registration gets an answer. In the row that logs in as well, the LOGIN stays
        // unanswered, so the window remains at "Ouverture de votre compte..." while it is
        // compared.
        script->reply("REGISTER\tneuf\tmdp", {"ACK"});
        ModalAnswerer answerer;
        answerer.expect([&](QWidget *window) {
            auto *Form = qobject_cast<TInscription *>(window);
            Form->Pseudo->setText(QStringLiteral("neuf"));
            Form->Passe->setText(QStringLiteral("mdp"));
            Form->Confirmation->setText(QStringLiteral("mdp"));
            Form->ConnexionImmediate->setChecked(immediate);
            Form->OKClick();
            return Form->result();
        });
        reachWelcome();
        // A marker value: it is replaced by "neuf" when the sign-up leads on to a login, and must
        // survive when it does not.
        Connexion->Pseudo->setText(QStringLiteral("typed"));
        Connexion->LienInscriptionClick();
        QCOMPARE(Connexion->Infos->text(), QStringLiteral("Inscription..."));
        QVERIFY(!Connexion->Entrer->isEnabled());
        // The lines that follow without a wait rely on the server's answer having been handled by
        // the time the form is gone.
        QTRY_VERIFY(Inscription.isNull());
        if (immediate) {
            QTRY_VERIFY(server->lines().contains("LOGIN\tneuf\tmdp"));
            QCOMPARE(Connexion->Pseudo->text(), QStringLiteral("neuf"));
            QCOMPARE(Connexion->Infos->text(), QStringLiteral("Ouverture de votre compte..."));
        } else {
            QCOMPARE(Connexion->Infos->text(), QStringLiteral("Inscription effectuée !"));
            QCOMPARE(Connexion->Pseudo->text(), QStringLiteral("typed"));
            QVERIFY(Connexion->Entrer->isEnabled());
            QVERIFY(WaitForClientLines(*server));
            // The registration is still the last line after the wait, so no LOGIN was sent behind
            // it.
            QCOMPARE(server->lastLine(), QByteArray("REGISTER\tneuf\tmdp"));
        }
    }

    void signUpRefused()
    {
        script->handshake();
        // The wire carries Windows-1252.
        script->reply("REGISTER\tpris\tmdp", {"NAK\tCe pseudo est d\xe9j\xe0 pris."});
        ModalAnswerer answerer;
        answerer.expect([](QWidget *window) {
            auto *Form = qobject_cast<TInscription *>(window);
            Form->Pseudo->setText(QStringLiteral("pris"));
            Form->Passe->setText(QStringLiteral("mdp"));
            Form->Confirmation->setText(QStringLiteral("mdp"));
            Form->OKClick();
            return Form->result();
        });
        reachWelcome();
        Connexion->LienInscriptionClick();
        QTRY_COMPARE(Connexion->Infos->text(), QStringLiteral("Ce pseudo est déjà pris."));
        // A refused sign-up gives the login window back for use, so the user can log in or try
        // another nick.
        QVERIFY(Connexion->Entrer->isEnabled());
        QTRY_VERIFY(Inscription.isNull());
    }

    void signUpFieldsChecked_data()
    {
        QTest::addColumn<QString>("nick");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString empty =
            QStringLiteral("Vous devez remplir tous les champs avant de continuer.");
        const QString differ =
            QStringLiteral("Les mots de passe ne correspondent pas. Veuillez les retaper.");
        QTest::newRow("no nick") << QString() << "a"
                                 << "a" << empty;
        QTest::newRow("no password") << "n" << QString() << "a" << empty;
        QTest::newRow("no confirmation") << "n"
                                         << "a" << QString() << empty;
        QTest::newRow("mismatch") << "n"
                                  << "abc"
                                  << "abd" << differ;
        // The two passwords are compared with their letter case: "abc" and "ABC" count as
        // different.
        QTest::newRow("letter case") << "n"
                                     << "abc"
                                     << "ABC" << differ;
    }

    void signUpFieldsChecked()
    {
        QFETCH(QString, nick);
        QFETCH(QString, password);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        script->handshake();
        reachWelcome();
        ModalAnswerer answerer;
        // Answers the error box, which opens inside OKClick(); the form itself is never run
        // modally here.
        answerer.expect(mrOk);
        // A form of the test's own on the stack, not the global Inscription, so it can be
        // inspected after OKClick() and goes away with the test.
        TInscription Form;
        Form.Pseudo->setText(nick);
        Form.Passe->setText(password);
        Form.Confirmation->setText(confirmation);
        Form.OKClick();
        QCOMPARE(answerer.messages(), QStringList{message});
        QCOMPARE(answerer.shown().first().title, QStringLiteral("Erreur"));
        // mrNone means that the form has not ended, so the user can correct the fields in place.
        QCOMPARE(Form.result(), int(mrNone));
        // A mismatch also empties both password edits, so that they are typed again; the nick is
        // not touched by this check.
        if (message.startsWith(QLatin1String("Les mots"))) {
            QVERIFY(Form.Passe->text().isEmpty());
            QVERIFY(Form.Confirmation->text().isEmpty());
        }
        QVERIFY(WaitForClientLines(*server));
        // Three lines are the handshake alone: no REGISTER left the client.
        QCOMPARE(server->lines().size(), 3);
        QVERIFY(Connexion->Entrer->isEnabled());
    }

    void unreachableServerOffersRelayAndRetry()
    {
        // Has to come before TimerTimer(), or the connection would be accepted and the failure
        // never seen.
        server->stopListening();
        openLoginWindow();
        Connexion->TimerTimer();
        QTRY_COMPARE(Connexion->Infos->text(), QStringLiteral("Serveur Bavardia injoignable"));
        QVERIFY(!Connexion->Proxy->isHidden());
        QVERIFY(!Connexion->RetenterConnexion->isHidden());
        QVERIFY(!Connexion->Entrer->isEnabled());

        // Speed buttons, as everywhere: Tab never stops on them.
        Connexion->show();
        Connexion->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(Connexion));
        Connexion->Pseudo->setFocus();
        // Checked after each key press, so the buttons must be missing from the tab order along
        // the whole walk, not just at its end.
        for (int Step = 0; Step < 12; ++Step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(QApplication::focusWidget() != Connexion->Proxy);
            QVERIFY(QApplication::focusWidget() != Connexion->RetenterConnexion);
        }

        // The relay now points at a server that listens: the retry goes there.
        ScriptedServer second;
        ServerScript secondScript(second);
        secondScript.handshake();
        // Written after the first attempt has failed, so the retry reaches the second server only
        // if the link reads the setting again for each connection.
        settings->set(QStringLiteral("Proxy"), second.endpoint());
        Connexion->RetenterConnexionClick();
        QVERIFY(Connexion->Proxy->isHidden());
        QVERIFY(Connexion->RetenterConnexion->isHidden());
        QVERIFY(secondScript.greet());
        QTRY_VERIFY(Connexion->Entrer->isEnabled());
    }

    // A reason longer than the line wraps and the window grows to show it whole, the controls
    // below it moved down; a short text gives the window its design size back.
    void longStatusReadInFull_data()
    {
        QTest::addColumn<bool>("greeting"); // refused at the greeting, else at the login
        QTest::addColumn<QByteArray>("Reason");
        const QByteArray Words =
            "Votre pseudo doit faire entre 3 et 32 caract\xe8res et ne comporter que des "
            "lettres, des chiffres, ainsi que les caract\xe8res - _ ' et .";
        const QByteArray Word = "http://bavardia.example/" + QByteArray(150, 'x');
        QTest::newRow("login refused") << false << Words;
        QTest::newRow("greeting refused") << true << Words;
        QTest::newRow("one long word") << true << Word;
    }

    void longStatusReadInFull()
    {
        QFETCH(bool, greeting);
        QFETCH(QByteArray, Reason);
        // When the greeting itself is refused, no handshake is scripted; the refusal is sent by
        // hand further down.
        if (!greeting) {
            script->handshake();
            script->reply("LOGIN\tb\tsecret", {"NAK\t" + Reason});
        }
        openLoginWindow();
        Connexion->show();
        QVERIFY(QTest::qWaitForWindowExposed(Connexion));
        // Measured before any status arrives, as the reference both for the growth and for the
        // return to the short text.
        const QSize Design = Connexion->size();
        QCOMPARE(Design, QSize(394, 232));
        const int EntrerTop = Connexion->Entrer->y();
        Connexion->TimerTimer();
        if (greeting) {
            // sendLine() needs a client at the other end, and after TimerTimer() the connection is
            // still being set up.
            QVERIFY(server->waitForClient());
            server->sendLine("NAK\t" + Reason);
        } else {
            QVERIFY(script->greet());
            QTRY_VERIFY(Connexion->Entrer->isEnabled());
            logIn(QStringLiteral("b"), QStringLiteral("secret"));
        }
        const QString Text = QString::fromLatin1(Reason); // Latin-1 is Windows-1252 here
        QTRY_COMPARE(Connexion->Infos->text(), Text);
        QLabel *Line = Connexion->Infos;
        // The reason must fit at the label's present width; waiting allows for a resize that comes
        // after the text has changed.
        QTRY_VERIFY(Line->height() >= Line->heightForWidth(Line->width()));
        QVERIFY(Line->height() > 20);
        QVERIFY(Line->wordWrap());
        // Room for every character, a word wider than the line included.
        const QFontMetrics Metrics(Line->font());
        // The division rounds down, so "greater than" asks for at least the next full line, which
        // also covers a single word wider than the label.
        QVERIFY(Line->height() / Metrics.lineSpacing() >
                Metrics.horizontalAdvance(Text) / Line->contentsRect().width());
        QCOMPARE(Connexion->width(), Design.width());
        QCOMPARE(Connexion->height(), Design.height() + Line->height() - 20);
        QCOMPARE(Connexion->Entrer->y(), EntrerTop + Line->height() - 20);
        // Direct children only: geometry() is relative to the parent, so a deeper widget's
        // position could not be compared with the window's rectangle.
        for (QWidget *Child :
             Connexion->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
            QVERIFY2(Connexion->rect().contains(Child->geometry()),
                     qPrintable(Child->objectName()));
            // Any control that starts lower than the line's top must also start below its bottom
            // edge, or the grown text would cover it.
            if (Child != Line && Child->y() > Line->y())
                QVERIFY2(Child->y() > Line->geometry().bottom(), qPrintable(Child->objectName()));
        }

        Connexion->SetStatus(true, QStringLiteral("Bienvenue !"));
        // No wait: SetStatus() lays the window out again before it returns.
        QCOMPARE(Connexion->size(), Design);
        QCOMPARE(Line->height(), 20);
        QCOMPARE(Connexion->Entrer->y(), EntrerTop);
    }

    // The refusal is told without a box, and the user has the same way back as from an
    // unreachable server.
    void refusedGreetingOffersRelayAndRetry()
    {
        // Nothing is queued: this answerer is here to show, by its empty record, that no box was
        // opened.
        ModalAnswerer answerer;
        TerminateRecorder ends;
        openLoginWindow();
        Connexion->TimerTimer();
        QVERIFY(server->waitForClient());
        server->sendLine("NAK\tServeur en maintenance.");
        QTRY_COMPARE(Connexion->Infos->text(), QStringLiteral("Serveur en maintenance."));
        QVERIFY(!Connexion->Proxy->isHidden());
        QVERIFY(!Connexion->RetenterConnexion->isHidden());
        QVERIFY(!Connexion->Entrer->isEnabled());
        // A connection lost after the welcome ends the program; after a refused greeting the same
        // event must change nothing for the user.
        server->closeClient();
        QTRY_VERIFY(!ChatLink->Connected);
        QCOMPARE(answerer.shown().size(), 0);
        QCOMPARE(ends.count(), 0);

        // Scripted only now, so the first connection got the refusal alone and the second gets a
        // normal greeting.
        script->handshake();
        Connexion->RetenterConnexionClick();
        QVERIFY(Connexion->Proxy->isHidden());
        QVERIFY(Connexion->RetenterConnexion->isHidden());
        QVERIFY(script->greet());
        QTRY_VERIFY(Connexion->Entrer->isEnabled());
        QCOMPARE(server->connections(), 2);
    }

    void lostConnectionEndsProgram()
    {
        script->handshake();
        reachWelcome();
        ModalAnswerer answerer;
        answerer.expect(mrOk);
        TerminateRecorder ends;
        // The socket closes without a CLOSE line, which the client takes as an interruption: it
        // shows the warning, then ends the program.
        server->closeClient();
        QTRY_COMPARE(ends.count(), 1);
        QCOMPARE(answerer.messages(),
                 QStringList{QStringLiteral("La connexion avec le serveur a été interrompue.")});
        QCOMPARE(answerer.shown().first().title, QStringLiteral("Avertissement"));
    }

    void closedByServerOffersRetry()
    {
        script->handshake();
        reachWelcome();
        ModalAnswerer answerer;
        TerminateRecorder ends;
        // An announced end, unlike the bare disconnection in lostConnectionEndsProgram(): the same
        // sentence appears in the status line instead of a box, and the program goes on.
        server->sendLine("CLOSE");
        QTRY_VERIFY(!ChatLink->Connected);
        QCOMPARE(ends.count(), 0);
        QCOMPARE(answerer.shown().size(), 0);
        QCOMPARE(Connexion->Infos->text(),
                 QStringLiteral("La connexion avec le serveur a été interrompue."));
        QVERIFY(!Connexion->Entrer->isEnabled());
        QVERIFY(!Connexion->RetenterConnexion->isHidden());
    }

    void requestWhileAnswerDue()
    {
        script->handshake();
        reachWelcome();
        logIn(QStringLiteral("bob"), QStringLiteral("pw")); // its answer never comes
        QVERIFY(WaitForLine(*server, "LOGIN\tbob\tpw"));
        ModalAnswerer answerer;
        answerer.expect(mrOk);
        // Calls the link directly, since the window disables Entrer while an answer is due and
        // would not let a second request through.
        ChatLink->Login(QStringLiteral("other"), QStringLiteral("pw2"));
        QCOMPARE(answerer.messages(),
                 QStringList{QStringLiteral("Pas si vite ! Attendez que le serveur réponde !")});
        QCOMPARE(answerer.shown().first().title, QStringLiteral("Avertissement"));
        // The request is held back, yet Nick and Password already carry its values: they are set
        // whether or not the line goes out.
        QCOMPARE(ChatLink->Nick, QStringLiteral("other"));
        QCOMPARE(ChatLink->Password, QStringLiteral("pw2"));
        QVERIFY(WaitForClientLines(*server));
        // The first login is still the last line, so the second one was never written to the
        // socket.
        QCOMPARE(server->lastLine(), QByteArray("LOGIN\tbob\tpw"));
    }

    void answersForGoneWindowsAreIgnored()
    {
        // A raw command typed in the chat can bring these answers once the windows are gone.
        ChatLink->UserCountReceived(QStringLiteral("3"));
        ChatLink->RegisterAccepted();
        ChatLink->RegisterRefused(QStringLiteral("non"));
        ChatLink->LoginRefused(QStringLiteral("non"));
        ChatLink->AccountReceived(u'A', true, true);
        ChatLink->ASVReceived(QStringLiteral("20"), QStringLiteral("F"), QStringLiteral("Nice"));
        ChatLink->ProfileReceived(QStringLiteral("profil"));
        ChatLink->ASVSaved();
        ChatLink->NickChanged();
        ChatLink->NickRefused(QStringLiteral("non"));
        // The account answer above carried category A, but with no login window it is dropped as a
        // whole and gives no rights.
        QVERIFY(!ChatLink->IsAdmin());
        QVERIFY(ChatLink->Nick.isEmpty());
    }

    void relayDialog_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        QTest::newRow("relay kept") << "relais.fr:8080" << false << QString() << "relais.fr:8080";
        QTest::newRow("relay typed") << QString() << false << "autre:1771"
                                     << "autre:1771";
        // Choosing the relay without an address stores an empty value, just as the direct
        // connection does.
        QTest::newRow("relay empty") << QString() << false << QString() << QString();
        QTest::newRow("back to direct") << "relais.fr" << true << QString() << QString();
    }

    void relayDialog()
    {
        QFETCH(QString, stored);
        QFETCH(bool, direct);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        settings->set(QStringLiteral("Proxy"), stored);
        openLoginWindow();
        // Stopped so that no connection opens while the dialog is being tested.
        Connexion->Timer->stop();
        ModalAnswerer answerer;
        bool shownAsStored = false;
        answerer.expect([&](QWidget *window) {
            auto *Dialog = qobject_cast<TOptions *>(window);
            Dialog->show();
            // The stored address alone decides how the dialog opens: with one, the relay is chosen
            // and its edit enabled; without, the direct connection is chosen and the edit is
            // disabled.
            shownAsStored = Dialog->ConnProxy->isChecked() == !stored.isEmpty() &&
                            Dialog->Proxy->text() == stored &&
                            Dialog->Proxy->isEnabled() == !stored.isEmpty();
            if (direct) {
                Dialog->ConnDirecte->setChecked(true);
            } else {
                Dialog->ConnProxy->setChecked(true);
                // An empty "typed" leaves the edit as it was loaded, which is how the first row
                // checks that "relais.fr:8080" survives an unchanged OK.
                if (!typed.isEmpty())
                    Dialog->Proxy->setText(typed);
            }
            Dialog->OKClick();
            return Dialog->result();
        });
        Connexion->ProxyClick();
        QVERIFY(shownAsStored);
        // The fallback "absent" tells an empty stored value from a missing key, so the key must
        // still be there even when no relay is used.
        QCOMPARE(settings->get(QStringLiteral("Proxy"), QStringLiteral("absent")), written);
        QVERIFY(Options.isNull());
    }

    void relayDialogCancelledWritesNothing()
    {
        settings->set(QStringLiteral("Proxy"), QStringLiteral("relais"));
        openLoginWindow();
        Connexion->Timer->stop();
        ModalAnswerer answerer;
        answerer.expect([](QWidget *window) {
            auto *Dialog = qobject_cast<TOptions *>(window);
            Dialog->show();
            Dialog->ConnDirecte->setChecked(true);
            // The choice has been changed before cancelling, so a dialog that wrote its state on
            // the way out would lose "relais".
            Dialog->Annuler->click();
            return Dialog->result();
        });
        Connexion->ProxyClick();
        QCOMPARE(settings->get(QStringLiteral("Proxy")), QStringLiteral("relais"));
    }

    void labelsFollowTheFocus()
    {
        openLoginWindow();
        Connexion->Timer->stop();
        Connexion->show();
        QVERIFY(QTest::qWaitForWindowActive(Connexion));
        Connexion->Pseudo->setFocus();
        // The label next to the focused edit is #ffff00 and turns #808000 when the focus leaves.
        // The wait lets the focus change be delivered first.
        QTRY_VERIFY(Connexion->LabelPseudo->styleSheet().contains(QLatin1String("#ffff00")));
        Connexion->Passe->setFocus();
        QTRY_VERIFY(Connexion->LabelPseudo->styleSheet().contains(QLatin1String("#808000")));
        QVERIFY(Connexion->LabelPasse->styleSheet().contains(QLatin1String("#ffff00")));
    }
};

// Creates the QApplication that the windows need and runs the private slots. The .moc include
// after it is required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(TestLogin)
#include "tst_login.moc"
