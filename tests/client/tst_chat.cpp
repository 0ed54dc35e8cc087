// The main window's start-up (the login stage inside its creation), its settings at start and at
// close, its captions, the page switching with the panels that follow it, the tick and the links.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXSocket.h"
#include "TempSettings.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"

#include <QApplication>
#include <QTest>
#include <QTimer>

// Qt Test calls init() and cleanup() around each test function and each data row, so every one
// gets its own settings, server and script. Tests that check a line was not sent first wait for a
// later line or call WaitForClientLines(); without that, the check could pass merely because the
// line had not arrived yet.
class TestChat : public QObject, private ScriptedStage
{
    Q_OBJECT

private:
    // A main window past its login stage, for an account whose QUERY ACCOUNT answer is Info.
    std::unique_ptr<TChat> startChat(ModalAnswerer &Answerer, const QByteArray &Info = "H\t0\t1")
    {
        // Replies and window answers must be in place before the window is created, because its
        // constructor does not return until the login stage is over. Settings a test wants read at
        // start have to be stored before this call too.
        script->handshake();
        script->account("moi", "pw", Info);
        AnswerLoginStage(Answerer, *script, QStringLiteral("moi"), QStringLiteral("pw"));
        auto Window = std::make_unique<TChat>();
        return Window;
    }

private slots:
    void init() { start(); }
    void cleanup() { stop(); }

    void startUp()
    {
        ModalAnswerer answerer;
        // Has to exist before the window, as the constructor itself may ask for the program's end.
        TerminateRecorder ends;
        auto Window = startChat(answerer);
        QCOMPARE(ends.count(), 0);
        QCOMPARE(answerer.shown().size(), 2);
        QCOMPARE(answerer.shown()[0].className, QStringLiteral("TConnexion"));
        QCOMPARE(answerer.shown()[1].className, QStringLiteral("TEspacePerso"));
        // Both login-stage windows are already freed when the constructor returns.
        QVERIFY(Connexion.isNull());
        QVERIFY(EspacePerso.isNull());
        QCOMPARE(Chat, Window.get());
        QCOMPARE(Window->windowTitle(), QStringLiteral("Parlenox 2.7 - moi"));
        QCOMPARE(QApplication::applicationName(), QStringLiteral("PNX - [moi]"));
        QVERIFY(Window->Timer->isActive());
        QCOMPARE(Window->Timer->interval(), 1000);
        QCOMPARE(Window->Onglets->ActivePage(), Window->OngletSalon);
        QCOMPARE(Window->Onglets->Caption(Window->OngletSalon),
                 QStringLiteral("[ Chargement... ]"));
        QVERIFY(!Window->PanneauFctU->isHidden());
        QVERIFY(Window->PanneauFctA->isHidden());
        QVERIFY(Window->EcrireMessage->isHidden());
        QVERIFY(Window->Visibilite->isHidden());
        QVERIFY(Window->Console->isHidden());
        QVERIFY(WaitForLine(*server, "ENTER\tBavardia Accueil"));
        // For an administrator VISIBLE comes just before ENTER, as administratorLayout() checks,
        // so after the wait for ENTER it would already be in the record.
        QVERIFY(!server->lines().contains("VISIBLE\t0"));
    }

    void panelsFloatOverThePages()
    {
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        const QRect Texte = Window->PanneauTexte->geometry();
        QCOMPARE(Texte, QRect(20, 294, 485, 81));
        // QRect::right() is left + width - 1, here 20 + 485 - 1 = 504. Adding 1 gives the true
        // edge, and 7 more pixels of gap put the panel at x = 512.
        QCOMPARE(Window->PanneauFctPv->pos(), QPoint(Texte.right() + 1 + 7, Texte.top()));
        Window->resize(900, 500);
        // The new layout arrives through events, hence the retrying compare. The text panel gets
        // 208 pixels wider and moves 107 down, its height staying 81; the panel beside it follows
        // to 20 + 693 + 7 = 720.
        QTRY_COMPARE(Window->PanneauTexte->geometry(), QRect(20, 401, 693, 81));
        QCOMPARE(Window->PanneauFctPv->pos(), QPoint(20 + 693 + 7, 401));
    }

    void administratorLayout()
    {
        ModalAnswerer answerer;
        auto Window = startChat(answerer, "A\t0\t1");
        QVERIFY(Window->PanneauFctU->isHidden());
        QVERIFY(!Window->PanneauFctA->isHidden());
        QVERIFY(!Window->EcrireMessage->isHidden());
        QVERIFY(!Window->Visibilite->isHidden());
        QVERIFY(!Window->Console->isHidden());
        QCOMPARE(Window->Visibilite->currentText(), QStringLiteral("Invisible"));
        QVERIFY(WaitForLine(*server, "ENTER\tBavardia Accueil"));
        const QByteArrayList lines = server->lines();
        // Says that VISIBLE comes immediately before ENTER. If it were missing, indexOf() would
        // give -1 and the left side 0, which cannot match because the handshake and login lines
        // come before ENTER.
        QCOMPARE(lines.indexOf("VISIBLE\t0") + 1, lines.indexOf("ENTER\tBavardia Accueil"));
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        // In the members' panel's place, under the member list.
        QCOMPARE(Window->PanneauFctA->x(), Window->LC_Salon->x());
        QVERIFY(Window->PanneauFctA->y() > Window->LC_Salon->geometry().bottom());
    }

    void closedLoginWindowEndsProgram_data()
    {
        QTest::addColumn<bool>("connected");
        QTest::newRow("before connecting") << false;
        QTest::newRow("at the welcome") << true;
    }

    void closedLoginWindowEndsProgram()
    {
        QFETCH(bool, connected);
        script->handshake();
        // Taken before the window exists, so that anything written during the aborted start would
        // show as a difference.
        const QByteArray before = settings->rawBytes();
        ModalAnswerer answerer;
        TerminateRecorder ends;
        // Capturing by reference works because the answer runs inside the construction of Window
        // below, while these locals are still alive.
        answerer.expect([&](QWidget *window) {
            auto *Login = qobject_cast<TConnexion *>(window);
            if (connected) {
                Login->TimerTimer();
                if (!script->greet() ||
                    !QTest::qWaitFor([Login] { return Login->Entrer->isEnabled(); }))
                    return int(mrOk); // fails the test below
            }
            Login->close();
            return Login->result();
        });
        // With the recorder's hook in place the request to end is only counted, so the constructor
        // returns and the half-started window can be examined.
        TChat Window;
        QCOMPARE(ends.count(), 1);
        QCOMPARE(answerer.shown().size(), 1);
        QVERIFY(!Window.isVisible());
        QVERIFY(!Window.Timer->isActive());
        QCOMPARE(settings->rawBytes(), before);
        // Makes sure a QUIT would already be in the record. When the link is not connected, this
        // returns true at once.
        QVERIFY(WaitForClientLines(*server));
        QVERIFY(!server->lines().contains("QUIT"));
        // The three lines are the handshake: PROTOCOL and the two queries. The marker sent by the
        // wait above has been taken out again and does not count.
        QCOMPARE(server->lines().size(), connected ? 3 : 0);
    }

    void closedPersonalSpaceEndsProgram()
    {
        script->handshake();
        script->account("moi", "pw", "H\t0\t1");
        ModalAnswerer answerer;
        TerminateRecorder ends;
        AnswerLogin(answerer, *script, QStringLiteral("moi"), QStringLiteral("pw"));
        // The login itself succeeds; it is the second window that is closed, so its result is
        // handed back just as closing left it.
        answerer.expect([](QWidget *window) {
            window->close();
            return qobject_cast<QDialog *>(window)->result();
        });
        const QByteArray before = settings->rawBytes();
        TChat Window;
        QCOMPARE(ends.count(), 1);
        QVERIFY(!Window.Timer->isActive());
        QCOMPARE(settings->rawBytes(), before);
        QVERIFY(WaitForClientLines(*server));
        QVERIFY(!server->lines().contains("QUIT"));
        // The server accepted the login, yet giving up in the personal space must keep the client
        // out of the room.
        QVERIFY(!server->lines().contains("ENTER\tBavardia Accueil"));
    }

    void settingsReadAtStart_data()
    {
        QTest::addColumn<QStringList>("stored"); // key, value, key, value...
        QTest::addColumn<int>("colour");
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("font");
        QTest::addColumn<QString>("toggles"); // Brouillon Notifs Heure AutoAway NouveauTheme
        // The toggle digits follow the order given above, so 00011 means that only AutoAway and
        // NouveauTheme are down by default.
        QTest::newRow("no settings") << QStringList() << 0 << 0 << "Verdana"
                                     << "00011";
        // Every value differs from its default, so a setting that was not read would show. The
        // toggles become the exact reverse of 00011.
        QTest::newRow("all stored")
            << QStringList{"Couleur", "5", "Style", "3", "Police",   "Arial", "Brouillon", "1",
                           "Notifs",  "1", "Heure", "1", "AutoAway", "0",     "Thème",     "0"}
            << 5 << 3 << "Arial"
            << "11100";
        // A Couleur that is not a number costs Style its value as well: the stored 3 is expected
        // to come out as 0.
        QTest::newRow("letters in Couleur")
            << QStringList{"Couleur", "abc", "Style", "3"} << 0 << 0 << "Verdana"
            << "00011";
        // The reverse does not hold: with a bad Style, the colour 12 is kept.
        QTest::newRow("letters in Style")
            << QStringList{"Couleur", "12", "Style", "x"} << 12 << 0 << "Verdana"
            << "00011";
        // Numbers past the end of the lists fall back to the first entry instead of leaving
        // nothing selected.
        QTest::newRow("out of the lists")
            << QStringList{"Couleur", "16", "Style", "7"} << 0 << 0 << "Verdana"
            << "00011";
        // Neither "oui" nor "01" switches a toggle on, so the text is compared as it stands and
        // not read as a number or a word for yes.
        QTest::newRow("other words")
            << QStringList{"Brouillon", "oui", "Notifs", "01", "AutoAway", "", "Thème", "1"} << 0
            << 0 << "Verdana"
            << "00011";
        QTest::newRow("empty font") << QStringList{"Police", ""} << 0 << 0 << ""
                                    << "00011";
    }

    void settingsReadAtStart()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, colour);
        QFETCH(int, style);
        QFETCH(QString, font);
        QFETCH(QString, toggles);
        // Walks the flat list two at a time, key then value. This must come before startChat(),
        // since the window reads its settings while being created.
        for (int i = 0; i + 1 < stored.size(); i += 2)
            settings->set(stored[i], stored[i + 1]);
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        QCOMPARE(Window->Couleur->currentIndex(), colour);
        QCOMPARE(Window->Style->currentIndex(), style);
        QCOMPARE(Window->FontName, font);
        // FontName keeps an empty stored font as it is, while the views themselves fall back to
        // Verdana.
        const QString shownFont = font.isEmpty() ? QStringLiteral("Verdana") : font;
        QCOMPARE(Window->Infos->font().family(), shownFont);
        QCOMPARE(Window->Salon->font().family(), shownFont);
        QString down;
        // Same order as the toggles column, so the string built here can be compared with it
        // directly.
        for (const QToolButton *Toggle : {Window->Brouillon, Window->Notifs, Window->Heure,
                                          Window->AutoAway, Window->NouveauTheme})
            down += Toggle->isChecked() ? u'1' : u'0';
        QCOMPARE(down, toggles);
        // The last digit is NouveauTheme, and the flat look of the buttons follows it: 00011
        // expects autoRaise on, 11100 expects it off.
        const bool flat = toggles.endsWith(u'1');
        QCOMPARE(Window->Envoyer->autoRaise(), flat);
        QCOMPARE(Window->NouveauTheme->autoRaise(), flat);
        QCOMPARE(Window->BannirPlus->autoRaise(), flat);
    }

    void settingsWrittenAtClose()
    {
        // The test changes no font in the window, so this checks that a stored Police survives the
        // rewriting at close.
        settings->set(QStringLiteral("Police"), QStringLiteral("Courier"));
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        Window->Couleur->setCurrentIndex(7);
        Window->Style->setCurrentIndex(2);
        Window->Notifs->setChecked(true);
        Window->Heure->setChecked(true);
        Window->AutoAway->setChecked(false);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Window->close();
        // Key and value in turn. Brouillon and Thème are not touched above, so their defaults, 0
        // and 1, are expected to be written out too.
        const QStringList expected = {"Couleur", "7",       "Style",     "2", "Notifs", "1",
                                      "Heure",   "1",       "Brouillon", "0", "Thème",  "1",
                                      "Police",  "Courier", "AutoAway",  "0"};
        for (int i = 0; i < expected.size(); i += 2)
            QCOMPARE(settings->get(expected[i]), expected[i + 1]);
        // Closing a window that got past its login stage does say QUIT, unlike the closings during
        // the login stage tested above.
        QVERIFY(WaitForLine(*server, "QUIT"));
        const QByteArray file = settings->rawBytes();
        // Byte offsets in the raw file show the order in which keys are written. That the keys are
        // there at all is covered by the loop above, which matters because indexOf() gives -1 for
        // a missing one.
        QVERIFY(file.indexOf("Couleur=") < file.indexOf("Style="));
        QVERIFY(file.indexOf("Police=") < file.indexOf("AutoAway="));
    }

    void captions()
    {
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        Window->UpdateCaption(QStringLiteral("occupé"));
        QCOMPARE(Window->windowTitle(), QStringLiteral("Parlenox 2.7 - moi (occupé)"));
        Window->UpdateCaption(QString());
        QCOMPARE(Window->windowTitle(), QStringLiteral("Parlenox 2.7 - moi"));
        // The caption takes the state of the send button as the sign of being connected: with it
        // disabled, the status passed in is left out and [Déconnecté] is shown instead.
        Window->Envoyer->setEnabled(false);
        Window->UpdateCaption(QStringLiteral("occupé"));
        QCOMPARE(Window->windowTitle(), QStringLiteral("Parlenox 2.7 - moi [Déconnecté]"));
    }

    void pagesAndPanels()
    {
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        Window->show();
        QVERIFY(QTest::qWaitForWindowExposed(Window.get()));
        Window->LigneSaisie->setText(QStringLiteral("à moitié tapé"));
        // Going to the options page hides the input panel but keeps the half-typed text; it is the
        // return to the room page that empties it.
        Window->ShowTab(Window->OngletOptions);
        QVERIFY(Window->PanneauTexte->isHidden());
        QVERIFY(Window->PanneauFctPv->isHidden());
        QCOMPARE(Window->LigneSaisie->text(), QStringLiteral("à moitié tapé"));
        Window->ShowTab(Window->OngletSalon);
        QVERIFY(!Window->PanneauTexte->isHidden());
        QVERIFY(Window->PanneauFctPv->isHidden());
        QVERIFY(Window->LigneSaisie->text().isEmpty());
        Window->LigneSaisie->setText(QStringLiteral("encore"));
        Window->ShowTab(Window->OngletSalon); // already shown: emptied all the same
        QVERIFY(Window->LigneSaisie->text().isEmpty());
    }

    void listRefreshSkippedOnce()
    {
        // Gives the refresh an empty list to end on, so that the enumeration does not stay open.
        script->reply("ENUM-S", {"END-ENUM"});
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        QVERIFY(WaitForLine(*server, "ENTER\tBavardia Accueil"));
        // The flag is good for one showing of the page: ShowTab() lowers it and sends no ENUM-S.
        Window->SkipRoomListRefresh = true;
        Window->ShowTab(Window->OngletListeSalons);
        QVERIFY(!Window->SkipRoomListRefresh);
        QVERIFY(WaitForClientLines(*server));
        QVERIFY(!server->lines().contains("ENUM-S"));
        // The page has to be left and shown again; with the flag now down, this second showing
        // asks for the list.
        Window->ShowTab(Window->OngletSalon);
        Window->ShowTab(Window->OngletListeSalons);
        QVERIFY(WaitForLine(*server, "ENUM-S"));
        QVERIFY(Window->PanneauTexte->isHidden());
    }

    void timerTicksTheLink()
    {
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        QVERIFY(WaitForLine(*server, "ENTER\tBavardia Accueil"));
        // Ticks are made by hand, so the half minute they stand for at one per 1000 ms does not
        // have to be waited for.
        for (int i = 0; i < 29; ++i)
            Window->TimerTimer();
        QCOMPARE(ChatLink->IdleTicks, 29);
        QVERIFY(WaitForClientLines(*server));
        QVERIFY(!server->lines().contains("PONG"));
        // The thirtieth idle tick is the one that sends PONG; the 29 before it must send nothing.
        Window->TimerTimer();
        QVERIFY(WaitForLine(*server, "PONG"));
    }

    void noKeepAliveWhileAnswerDue()
    {
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        ChatLink->AwaitingInfo = true;
        // One short of the thirty ticks that send PONG in timerTicksTheLink(), so only
        // AwaitingInfo can hold it back on the next tick.
        ChatLink->IdleTicks = 29;
        Window->TimerTimer();
        QVERIFY(WaitForClientLines(*server));
        QVERIFY(!server->lines().contains("PONG"));
    }

    void clickedLinkGoesToTheBrowser()
    {
        ModalAnswerer answerer;
        auto Window = startChat(answerer);
        ShellRecorder shell;
        Window->URLClicked(QStringLiteral("www.bavardia.fr/page"));
        Window->URLClicked(QStringLiteral("http://exemple.fr/?a=1"));
        QCOMPARE(shell.urls(), QList<QUrl>({QUrl(QStringLiteral("http://www.bavardia.fr/page")),
                                            QUrl(QStringLiteral("http://exemple.fr/?a=1"))}));
    }
};

// Supplies main(), with an application object for the widgets. The moc file is included after it
// because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestChat)
#include "tst_chat.moc"
