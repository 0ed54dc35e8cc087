// The personal space and the account change after a login against a scripted server: what their
// chains send, one request per answer, and what they refuse locally.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXSocket.h"
#include "TempSettings.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_ModifierCompte.h"

#include <QTest>
#include <QTimer>

// Drives the personal space and account change windows directly while a scripted server records
// each line they send. Each test first logs in through logIn, which notes how many lines the login
// took, so that sent() returns only what the windows sent afterwards. Requests go out one at a
// time: an ACK or NAK from the server releases the next. Tests that only need the outcome register
// replies in advance, while those that check the waiting send the answers by hand. ModalAnswerer
// closes the message boxes and keeps their text, and its answers must be queued before the action
// that opens a box.
class TestEspacePerso : public QObject, private ScriptedStage
{
    Q_OBJECT

private:
    // Index of the first line sent after the login, set at the end of logIn. It is an offset into
    // the server's record, so it no longer fits once that record has been cleared.
    int loginLines = 0;

    // Logs in an account whose answer to QUERY ACCOUNT is Info, with its ASV and profile.
    void logIn(const QByteArray &Info, const QByteArrayList &Personal = {})
    {
        // The handshake and the account are scripted before the connection starts, so the server
        // can answer from the first line on.
        script->handshake();
        script->account("moi", "pw", Info, Personal);
        Connexion = new TConnexion;
        EspacePerso = new TEspacePerso;
        // Starts the connection without waiting for the timer. The button is enabled only after
        // the greeting, so pressing it earlier would not test a normal login.
        Connexion->TimerTimer();
        QVERIFY(script->greet());
        QTRY_VERIFY(Connexion->Entrer->isEnabled());
        Connexion->Pseudo->setText(QStringLiteral("moi"));
        Connexion->Passe->setText(QStringLiteral("pw"));
        Connexion->EntrerClick();
        QTRY_COMPARE(Connexion->result(), int(mrOk));
        // Waits for the client's lines to reach the server before counting them; a login line
        // arriving late would otherwise show up in sent() and break the exact comparisons.
        QVERIFY(WaitForClientLines(*server));
        loginLines = server->lines().size();
    }

    // What went out since the login.
    QByteArrayList sent() const { return server->lines().mid(loginLines); }

    // Each call makes a new window and points ModifierCompte at it. A test that opens two keeps
    // its own pointer to the first, while the client's code sees the last one made.
    TModifierCompte *openAccountChange()
    {
        ModifierCompte = new TModifierCompte(EspacePerso);
        return ModifierCompte;
    }

private slots:
    // Qt calls init and cleanup around each data row as well as each test, so every row starts
    // with its own server and login.
    void init() { start(); }
    void cleanup() { stop(); }

    // The expected lines are exact and in order: the ASV, then the profile, each only if edited,
    // then VISIBLE 0 for category A, and the room last. An administrator who edits nothing still
    // sends two lines.
    void saveChain_data()
    {
        QTest::addColumn<QByteArray>("category");
        QTest::addColumn<bool>("editAge");
        QTest::addColumn<bool>("editProfile");
        QTest::addColumn<QByteArrayList>("lines");
        QTest::newRow("nothing edited")
            << QByteArray("H") << false << false << QByteArrayList{"ENTER\tBavardia Accueil"};
        QTest::newRow("profile only")
            << QByteArray("H") << false << true
            << QByteArrayList{"SET\tPROFILE\tNouveau", "ENTER\tBavardia Accueil"};
        QTest::newRow("age only") << QByteArray("H") << true << false
                                  << QByteArrayList{"SET\tASV\t31\tH\tParis",
                                                    "ENTER\tBavardia Accueil"};
        QTest::newRow("both") << QByteArray("H") << true << true
                              << QByteArrayList{"SET\tASV\t31\tH\tParis", "SET\tPROFILE\tNouveau",
                                                "ENTER\tBavardia Accueil"};
        QTest::newRow("administrator") << QByteArray("A") << false << false
                                       << QByteArrayList{"VISIBLE\t0", "ENTER\tBavardia Accueil"};
        QTest::newRow("administrator, both edited")
            << QByteArray("A") << true << true
            << QByteArrayList{"SET\tASV\t31\tH\tParis", "SET\tPROFILE\tNouveau", "VISIBLE\t0",
                              "ENTER\tBavardia Accueil"};
    }

    void saveChain()
    {
        QFETCH(QByteArray, category);
        QFETCH(bool, editAge);
        QFETCH(bool, editProfile);
        QFETCH(QByteArrayList, lines);
        // Both replies are registered whatever the row edits; a row that leaves a field alone
        // never sends the request that would use its reply.
        script->reply("SET\tASV\t31\tH\tParis", {"ACK"});
        script->reply("SET\tPROFILE\tNouveau", {"ACK"});
        // The category is the first field of the account answer, so the administrator rows log in
        // with "A", "1", "1". The age starts at 30 and the profile at "Ancien", which makes 31 and
        // "Nouveau" real edits.
        logIn(category + "\t1\t1", {"30\tH\tParis", "Ancien"});
        if (editAge)
            EspacePerso->Age->setText(QStringLiteral("31"));
        if (editProfile)
            EspacePerso->Profil->setPlainText(QStringLiteral("Nouveau"));
        EspacePerso->OKClick();
        // The button is disabled within the click itself, before any answer can arrive, so a
        // second press cannot start the chain again.
        QVERIFY(!EspacePerso->OK->isEnabled());
        QTRY_COMPARE(EspacePerso->result(), int(mrOk));
        QVERIFY(WaitForClientLines(*server));
        QCOMPARE(sent(), lines);
        QCOMPARE(ChatLink->IdleTicks, 0);
    }

    // No reply is scripted for the two SET requests, so the test decides when the server answers
    // and can look at the state in between.
    void eachSetWaitsForItsAnswer()
    {
        logIn("H\t1\t1", {"30\tH\tParis", "Ancien"});
        EspacePerso->Age->setText(QStringLiteral("31"));
        EspacePerso->Profil->setPlainText(QStringLiteral("Nouveau"));
        EspacePerso->OKClick();
        QVERIFY(WaitForLine(*server, "SET\tASV\t31\tH\tParis"));
        QVERIFY(WaitForClientLines(*server));
        // Both fields were edited but only the ASV has gone out; the profile must wait for its
        // ACK. The result is still mrNone, so the window has not closed early either.
        QCOMPARE(sent().size(), 1);
        QCOMPARE(EspacePerso->result(), int(mrNone));
        server->sendLine("ACK");
        QVERIFY(WaitForLine(*server, "SET\tPROFILE\tNouveau"));
        QCOMPARE(sent().size(), 2);
        server->sendLine("ACK");
        QTRY_COMPARE(EspacePerso->result(), int(mrOk));
    }

    void noPersonalSpaceEntersAtOnce()
    {
        // With both flags at 0 the age field is disabled and there is nothing to save.
        logIn("X\t0\t0");
        QVERIFY(!EspacePerso->Age->isEnabled());
        // With the room name emptied, the request is a bare ENTER, without a tab or an argument.
        EspacePerso->Salon->clear();
        EspacePerso->OKClick();
        // Compared at once, without retrying: no SET is pending, so the window closes within the
        // click.
        QCOMPARE(EspacePerso->result(), int(mrOk));
        QVERIFY(WaitForLine(*server, "ENTER"));
        QCOMPARE(sent(), QByteArrayList{"ENTER"});
    }

    // An age of 0 stands for none: it is shown as an empty field and goes back as an empty one,
    // which leaves two tabs in a row between ASV and the sex.
    void zeroAgeShownEmptyAndSentEmpty()
    {
        script->reply("SET\tASV\t\tF\tNantes", {"ACK"});
        logIn("H\t1\t1", {"0\tH\tNantes", ""});
        QVERIFY(EspacePerso->Age->text().isEmpty());
        QCOMPARE(EspacePerso->SexeIndex(), 0);
        EspacePerso->SexeFemme->click();
        // Changing the sex alone marks the whole ASV as edited, and the request then repeats the
        // age and the town with it.
        QVERIFY(EspacePerso->ASVModified);
        EspacePerso->OKClick();
        QTRY_COMPARE(EspacePerso->result(), int(mrOk));
        QCOMPARE(sent().first(), QByteArray("SET\tASV\t\tF\tNantes"));
    }

    // Index 0 is a man, 1 a woman and 2 not stated. The match is case-sensitive: "Femme" gives 1
    // as "F" does, while "f" falls to 2 along with "X" and the empty field.
    void sexLetters_data()
    {
        QTest::addColumn<QByteArray>("sex");
        QTest::addColumn<int>("index");
        QTest::newRow("woman") << QByteArray("F") << 1;
        QTest::newRow("man") << QByteArray("H") << 0;
        QTest::newRow("not stated") << QByteArray("X") << 2;
        QTest::newRow("empty") << QByteArray("") << 2;
        QTest::newRow("word") << QByteArray("Femme") << 1;
        QTest::newRow("lower case") << QByteArray("f") << 2;
    }

    void sexLetters()
    {
        QFETCH(QByteArray, sex);
        QFETCH(int, index);
        logIn("H\t1\t1", {"25\t" + sex + "\tBrest", "p"});
        QCOMPARE(EspacePerso->SexeIndex(), index);
        // The age is checked too, so an odd or empty sex field cannot shift the fields around it.
        QCOMPARE(EspacePerso->Age->text(), QStringLiteral("25"));
    }

    // The tab separates fields in a request and a line break ends it, so neither may leave inside
    // the profile. The CR LF pair becomes one space and the tab another: "une deux trois".
    void pastedLineBreaksBecomeSpaces()
    {
        script->reply("SET\tPROFILE\tune deux trois", {"ACK"});
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        EspacePerso->Profil->setPlainText(QStringLiteral("une\r\ndeux\ttrois"));
        EspacePerso->OKClick();
        QTRY_COMPARE(EspacePerso->result(), int(mrOk));
        QCOMPARE(sent().first(), QByteArray("SET\tPROFILE\tune deux trois"));
    }

    void profileKeepsAtMost512Characters()
    {
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        // The limit holds for text set in one go as well as for typing: of 600 characters the
        // first 512 stay, and the cut text still counts as an edit.
        EspacePerso->Profil->setPlainText(QString(600, u'a'));
        QCOMPARE(EspacePerso->Profil->toPlainText().size(), 512);
        QVERIFY(EspacePerso->ProfileModified);
    }

    void enterKeyInProfilePressesEntrer()
    {
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        // Return must act as the button and add no line break, so the profile is still "p". As
        // nothing was edited, no answer is awaited and the result is there straight away.
        QTest::keyClick(EspacePerso->Profil, Qt::Key_Return);
        QCOMPARE(EspacePerso->Profil->toPlainText(), QStringLiteral("p"));
        QCOMPARE(EspacePerso->result(), int(mrOk));
    }

    void accountChangeChain_data()
    {
        QTest::addColumn<bool>("nickAccepted");
        QTest::newRow("nick refused") << false;
        QTest::newRow("nick accepted") << true;
    }

    void accountChangeChain()
    {
        QFETCH(bool, nickAccepted);
        // The refusal is written in single-byte accented letters, as the server sends them; the
        // message box must show them decoded, as "Pseudo déjà pris".
        script->reply(
            "SET\tNICK\tnouveau",
            {nickAccepted ? QByteArray("ACK") : QByteArray("NAK\tPseudo d\xe9j\xe0 pris")});
        script->reply("SET\tPASS\tsecret", {"ACK"});
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        ModalAnswerer answerer;
        // A message box is expected only for the refusal; in the accepted row none should open.
        if (!nickAccepted)
            answerer.expect(mrOk);
        TModifierCompte *Change = openAccountChange();
        QVERIFY(Change->ChangerPseudo->isEnabled());
        Change->ChangerPseudo->setChecked(true);
        // Ticking the box fills the field with the current nick, so the new one has to be typed
        // after the tick.
        QCOMPARE(Change->Pseudo->text(), QStringLiteral("moi"));
        Change->Pseudo->setText(QStringLiteral("nouveau"));
        Change->ChangerPasse->setChecked(true);
        Change->Passe->setText(QStringLiteral("secret"));
        Change->Confirmation->setText(QStringLiteral("secret"));
        Change->OKClick();
        QVERIFY(!Change->OK->isEnabled());
        // The tick and the text are cleared as soon as the request leaves, not when it is
        // answered. The chain therefore relies on the nick kept in the link, and the cleared tick
        // keeps it from being sent twice.
        QVERIFY(!Change->ChangerPseudo->isChecked());
        QVERIFY(Change->Pseudo->text().isEmpty());
        // The window ends with mrOk in both rows: a refused nick is reported, and the password is
        // still sent after it.
        QTRY_COMPARE(Change->result(), int(mrOk));
        QCOMPARE(sent(), QByteArrayList({"SET\tNICK\tnouveau", "SET\tPASS\tsecret"}));
        // NewNick holds the nick that was asked for, whatever the answer; Nick follows it only on
        // an ACK, so it stays "moi" in the refused row.
        QCOMPARE(ChatLink->NewNick, QStringLiteral("nouveau"));
        QCOMPARE(ChatLink->Nick, nickAccepted ? QStringLiteral("nouveau") : QStringLiteral("moi"));
        QCOMPARE(ChatLink->Password, QStringLiteral("secret"));
        if (!nickAccepted) {
            QCOMPARE(answerer.messages(), QStringList{QStringLiteral("Pseudo déjà pris")});
            QCOMPARE(answerer.shown().first().title, QStringLiteral("Erreur"));
        }
    }

    void refusedPasswordIsReportedAndCloses()
    {
        // The length is judged by the server: the client sends "ab" as it is and shows the reason
        // it gets back.
        script->reply("SET\tPASS\tab", {"NAK\tMot de passe trop court"});
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        ModalAnswerer answerer;
        answerer.expect(mrOk);
        TModifierCompte *Change = openAccountChange();
        Change->ChangerPasse->setChecked(true);
        Change->Passe->setText(QStringLiteral("ab"));
        Change->Confirmation->setText(QStringLiteral("ab"));
        Change->OKClick();
        // A refusal of the last request closes the window just as a success does. What differs is
        // the stored password, which stays "pw".
        QTRY_COMPARE(Change->result(), int(mrOk));
        QCOMPARE(answerer.messages(), QStringList{QStringLiteral("Mot de passe trop court")});
        QCOMPARE(ChatLink->Password, QStringLiteral("pw"));
    }

    // An empty password gives the "fill in" message even though its confirmation holds "x", so
    // that check comes before the comparison. An empty confirmation, by contrast, counts as a
    // mismatch. In the last row the nick is valid and must still not go out, which shows that
    // everything is checked before the first request.
    void accountChangeFieldsChecked_data()
    {
        QTest::addColumn<bool>("nick");
        QTest::addColumn<QString>("nickText");
        QTest::addColumn<bool>("password");
        QTest::addColumn<QString>("passwordText");
        QTest::addColumn<QString>("confirmation");
        QTest::addColumn<QString>("message");
        const QString empty = QStringLiteral("Veuillez remplir les champs avant de valider.");
        const QString differ = QStringLiteral("Les mots de passe ne correspondent pas.");
        QTest::newRow("empty nick")
            << true << QString() << false << QString() << QString() << empty;
        QTest::newRow("empty password") << false << QString() << true << QString() << "x" << empty;
        QTest::newRow("empty confirmation")
            << false << QString() << true << "abc" << QString() << differ;
        QTest::newRow("mismatch") << true << "neuf" << true << "abc"
                                  << "abd" << differ;
    }

    void accountChangeFieldsChecked()
    {
        QFETCH(bool, nick);
        QFETCH(QString, nickText);
        QFETCH(bool, password);
        QFETCH(QString, passwordText);
        QFETCH(QString, confirmation);
        QFETCH(QString, message);
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        ModalAnswerer answerer;
        answerer.expect(mrOk);
        TModifierCompte *Change = openAccountChange();
        // Ticked before the text is set, because ticking writes the current nick into the field;
        // the other order would lose the empty nick of the first row.
        Change->ChangerPseudo->setChecked(nick);
        Change->Pseudo->setText(nickText);
        Change->ChangerPasse->setChecked(password);
        Change->Passe->setText(passwordText);
        Change->Confirmation->setText(confirmation);
        Change->OKClick();
        QCOMPARE(answerer.messages(), QStringList{message});
        QCOMPARE(answerer.shown().first().title, QStringLiteral("Erreur"));
        // Both password fields are emptied after a mismatch, so the user has to type the pair
        // again.
        if (message == QLatin1String("Les mots de passe ne correspondent pas.")) {
            QVERIFY(Change->Passe->text().isEmpty());
            QVERIFY(Change->Confirmation->text().isEmpty());
        }
        // Gives a request sent by mistake the time to arrive, so that the empty list below means
        // something.
        QVERIFY(WaitForClientLines(*server));
        QVERIFY(sent().isEmpty());
        QCOMPARE(Change->result(), int(mrNone));
    }

    void nickChangeNotAllowed()
    {
        // The last flag of the account answer is 0 here, and it alone differs from the other
        // logins: it locks the nick change and leaves the password change open.
        logIn("H\t1\t0", {"25\tH\tBrest", "p"});
        TModifierCompte *Change = openAccountChange();
        QVERIFY(!Change->ChangerPseudo->isEnabled());
        QVERIFY(Change->ChangerPasse->isEnabled());
        // OK follows the ticks: disabled with none, enabled by the first, disabled again when it
        // is removed. The password field follows its own box in the same way.
        QVERIFY(!Change->OK->isEnabled());
        Change->ChangerPasse->setChecked(true);
        QVERIFY(Change->OK->isEnabled());
        QVERIFY(Change->Passe->isEnabled());
        Change->ChangerPasse->setChecked(false);
        QVERIFY(!Change->OK->isEnabled());
        QVERIFY(!Change->Passe->isEnabled());
    }

    // Cancelling closes the window but does not call back a request already sent. The nick's ACK
    // still updates the link and still releases the password request, so the chain needs the
    // fields of the closed window.
    void cancelledWindowStillFollowsTheChain()
    {
        script->reply("SET\tNICK\tautre", {"ACK"});
        script->reply("SET\tPASS\tpp", {"ACK"});
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        TModifierCompte *Change = openAccountChange();
        Change->ChangerPseudo->setChecked(true);
        Change->Pseudo->setText(QStringLiteral("autre"));
        Change->ChangerPasse->setChecked(true);
        Change->Passe->setText(QStringLiteral("pp"));
        Change->Confirmation->setText(QStringLiteral("pp"));
        Change->OKClick();
        // Nothing between the two clicks lets the client read from the network, so the window is
        // cancelled before the first answer is handled.
        Change->Annuler->click();
        QVERIFY(WaitForLine(*server, "SET\tPASS\tpp"));
        QTRY_COMPARE(ChatLink->Nick, QStringLiteral("autre"));
    }

    // A NAK with a text shows that text; a bare NAK falls back on the client's own sentence.
    void refusedSaveKeepsTheEdit_data()
    {
        QTest::addColumn<bool>("profile");
        QTest::addColumn<QByteArray>("refusal");
        QTest::addColumn<QString>("shown");
        QTest::newRow("age, with a reason")
            << false << QByteArray("NAK\t\xc2ge invalide") << QStringLiteral("Âge invalide");
        QTest::newRow("age, without a reason")
            << false << QByteArray("NAK") << QStringLiteral("Le serveur a refusé la modification.");
        QTest::newRow("profile") << true << QByteArray("NAK\tTrop long")
                                 << QStringLiteral("Trop long");
    }

    // The refusal is shown in the server's words, "Entrer !" comes back with the edit still to be
    // saved, and the next press sends it again.
    void refusedSaveKeepsTheEdit()
    {
        QFETCH(bool, profile);
        QFETCH(QByteArray, refusal);
        QFETCH(QString, shown);
        logIn("H\t1\t1", {"30\tH\tParis", "Ancien"});
        // An age of "abc" is sent as typed: the client does not check it, and the refusal has to
        // come from the server.
        const QByteArray Set = profile ? "SET\tPROFILE\tNouveau" : "SET\tASV\tabc\tH\tParis";
        if (profile)
            EspacePerso->Profil->setPlainText(QStringLiteral("Nouveau"));
        else
            EspacePerso->Age->setText(QStringLiteral("abc"));
        ModalAnswerer answerer;
        answerer.expect(mrOk);
        EspacePerso->OKClick();
        QVERIFY(WaitForLine(*server, Set));
        server->sendLine(refusal);
        QTRY_COMPARE(answerer.messages(), QStringList{shown});
        QCOMPARE(answerer.shown().first().title, QStringLiteral("Erreur"));
        QVERIFY(EspacePerso->OK->isEnabled());
        QCOMPARE(EspacePerso->result(), int(mrNone));
        // The flag of the refused field must still be set, as it is what makes the next press send
        // the same request again.
        QCOMPARE(profile ? EspacePerso->ProfileModified : EspacePerso->ASVModified, true);
        // Empties the server's record, so the wait below can be met only by the second sending.
        // From here on sent() would skip lines, hence the waits for single lines.
        server->clear();
        EspacePerso->OKClick();
        QVERIFY(WaitForLine(*server, Set));
        server->sendLine("ACK");
        QVERIFY(WaitForLine(*server, "ENTER\tBavardia Accueil"));
        QTRY_COMPARE(EspacePerso->result(), int(mrOk));
    }

    // "Entrer !" pressed while the account change still waits for its answer: the warning, and
    // the button comes back with nothing lost.
    void entrerWhileAnAnswerIsDue()
    {
        logIn("H\t1\t1", {"30\tH\tParis", "Ancien"});
        TModifierCompte *Change = openAccountChange();
        Change->ChangerPseudo->setChecked(true);
        Change->Pseudo->setText(QStringLiteral("neuf"));
        Change->OKClick();
        QVERIFY(WaitForLine(*server, "SET\tNICK\tneuf"));
        // Closing the window leaves its request unanswered. No reply is scripted for it, so the
        // answer stays due until the end of the test.
        Change->reject();
        EspacePerso->Age->setText(QStringLiteral("31"));
        ModalAnswerer answerer;
        // Two answers for two warnings: one for the press with an edit to save, one for the press
        // with only the room to ask for.
        answerer.expect(mrOk);
        answerer.expect(mrOk);
        EspacePerso->OKClick();
        // The refusal is immediate: the button is enabled again when the click returns, and the
        // edit keeps its flag for a later press.
        QVERIFY(EspacePerso->OK->isEnabled());
        QVERIFY(EspacePerso->ASVModified);
        // Nothing edited is left: the room is asked for, refused all the same.
        EspacePerso->ASVModified = false;
        EspacePerso->OKClick();
        QVERIFY(EspacePerso->OK->isEnabled());
        QCOMPARE(EspacePerso->result(), int(mrNone));
        QCOMPARE(answerer.messages(),
                 QStringList(2, QStringLiteral("Pas si vite ! Attendez que le serveur réponde !")));
        QVERIFY(WaitForClientLines(*server));
        // Only the nick request went out; neither press added a line behind it.
        QCOMPARE(sent(), QByteArrayList{"SET\tNICK\tneuf"});
    }

    // The rows differ in which window is the last one made when the ACK arrives, and in whether
    // that window holds a password of its own.
    void confirmedPasswordIsKept_data()
    {
        QTest::addColumn<bool>("secondWindow");
        QTest::addColumn<bool>("secondTries");
        QTest::newRow("same window") << false << false;
        QTest::newRow("first cancelled, second opened") << true << false;
        QTest::newRow("second refused meanwhile") << true << true;
    }

    // The re-login sends the password whose SET PASS the server accepted, whichever window is
    // the last one made when the answer comes.
    void confirmedPasswordIsKept()
    {
        QFETCH(bool, secondWindow);
        QFETCH(bool, secondTries);
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        TModifierCompte *First = openAccountChange();
        First->ChangerPasse->setChecked(true);
        First->Passe->setText(QStringLiteral("premier"));
        First->Confirmation->setText(QStringLiteral("premier"));
        First->OKClick();
        QVERIFY(WaitForLine(*server, "SET\tPASS\tpremier"));
        ModalAnswerer answerer;
        if (secondWindow) {
            // The first window is closed with its request still unanswered, then a second takes
            // its place as the current one.
            First->reject();
            TModifierCompte *Second = openAccountChange();
            if (secondTries) {
                answerer.expect(mrOk);
                Second->ChangerPasse->setChecked(true);
                Second->Passe->setText(QStringLiteral("second"));
                Second->Confirmation->setText(QStringLiteral("second"));
                Second->OKClick();
                // The warning has used up the queued answer, which proves that the second window's
                // press was refused and not silently ignored.
                QCOMPARE(answerer.pending(), 0);
                // Refused: still ticked and typed, to try again.
                QVERIFY(Second->ChangerPasse->isChecked());
                QCOMPARE(Second->Passe->text(), QStringLiteral("second"));
            }
        }
        server->sendLine("ACK");
        // The ACK belongs to "premier". Reading the password from the current window's field would
        // store "second" or an empty text instead.
        QTRY_COMPARE(ChatLink->Password, QStringLiteral("premier"));
        QVERIFY(WaitForClientLines(*server));
        if (!secondTries) {
            QCOMPARE(sent(), QByteArrayList{"SET\tPASS\tpremier"});
            return;
        }
        // The answer goes on with the window made last, whose change now goes out; refused, it
        // leaves the confirmed password.
        QCOMPARE(sent(), QByteArrayList({"SET\tPASS\tpremier", "SET\tPASS\tsecond"}));
        QCOMPARE(ChatLink->Password, QStringLiteral("premier"));
        answerer.expect(mrOk);
        server->sendLine("NAK\tNon");
        // Two messages in all: the warning from the early press, then the server's "Non".
        QTRY_COMPARE(answerer.messages().size(), 2);
        QCOMPARE(ChatLink->Password, QStringLiteral("premier"));
    }

    // A nick refused by the guard is not the one the pending answer confirms.
    void confirmedNickIsTheOneSent()
    {
        logIn("H\t1\t1", {"25\tH\tBrest", "p"});
        TModifierCompte *First = openAccountChange();
        First->ChangerPseudo->setChecked(true);
        First->Pseudo->setText(QStringLiteral("premier"));
        First->OKClick();
        QVERIFY(WaitForLine(*server, "SET\tNICK\tpremier"));
        First->reject();
        ModalAnswerer answerer;
        // Answers the warning that the second window's press brings up while the first nick is
        // still waiting.
        answerer.expect(mrOk);
        TModifierCompte *Second = openAccountChange();
        Second->ChangerPseudo->setChecked(true);
        Second->Pseudo->setText(QStringLiteral("second"));
        Second->OKClick();
        // The refused press leaves the tick and the text alone, unlike a press whose request
        // really goes out, which clears them.
        QVERIFY(Second->ChangerPseudo->isChecked());
        QCOMPARE(Second->Pseudo->text(), QStringLiteral("second"));
        server->sendLine("ACK");
        // Had the refused press overwritten the nick kept for the pending answer, this ACK would
        // have set "second".
        QTRY_COMPARE(ChatLink->Nick, QStringLiteral("premier"));
    }
};

QTEST_MAIN(TestEspacePerso)
#include "tst_espaceperso.moc"
