// The room panels: which buttons the selection and the user's rights enable, with their hints,
// and the personal actions behind them (dialogue, ignore, profile, alert, refusing dialogues).
#include "RoomMembers.h"
#include "TalkFixture.h"

#include "Dialogs.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTest>

namespace {

// The type is also a test data column. SetRights turns each value into the state of the link.
enum Rights
{
    Member,
    RoomModerator,
    Admin
};

// The fourteen buttons one refresh sets, with the copies chosen for the rights.
QList<std::pair<QString, QToolButton *>> RoomButtons(bool AdminCopies)
{
    // The first four-way choice is between A and U copies: Dialoguer, Ignorer, Moder and FctSalon
    // exist twice, the other ten buttons are shared. The order matters, because enabling()
    // collects names in this order and compares them with the expected lists as they stand.
    TChat *C = Chat;
    return {{"Dialoguer", AdminCopies ? C->DialoguerA : C->DialoguerU},
            {"Ignorer", AdminCopies ? C->IgnorerA : C->IgnorerU},
            {"Profil", C->Profil},
            {"InfosCompte", C->InfosCompte},
            {"Alarme", C->Alarme},
            {"SuperIgnorer", C->SuperIgnorer},
            {"Moder", AdminCopies ? C->ModerA : C->ModerU},
            {"FctSalon", AdminCopies ? C->FctSalonA : C->FctSalonU},
            {"ExpulserSalon", C->ExpulserSalon},
            {"Expulser", C->Expulser},
            {"ExpulserPlus", C->ExpulserPlus},
            {"BannirSalon", C->BannirSalon},
            {"Bannir", C->Bannir},
            {"BannirPlus", C->BannirPlus}};
}

void SetRights(Rights R)
{
    // Both fields are written on every call, so no right survives from an earlier one: Admin gives
    // 'A' and false, RoomModerator gives 'X' and true, Member gives 'X' and false. Nothing here
    // refreshes the buttons; the tests do that afterwards.
    ChatLink->AccountCategory = R == Admin ? QChar('A') : QChar('X');
    ChatLink->RoomModerator = R == RoomModerator;
}

} // namespace

// Lets Rights travel through QFETCH and addColumn. The macro specialises a Qt template, so it has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Rights)

class TestRoomButtons : public TalkTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row as well as every plain test, so each starts as an
    // ordinary member in a freshly filled room. Tests that need more rights call SetRights
    // themselves.
    void init()
    {
        F->Reset();
        SetRights(Member);
        FillRoom();
    }

    void enabling_data();
    void enabling();
    void hints_data();
    void hints();
    void otherCopiesUntouched();
    void memberLinesRefresh();
    void dialogue_data();
    void dialogue();
    void personalLines_data();
    void personalLines();
    void nothingSelectedSendsNothing();
    void alarm_data();
    void alarm();
    void refuserPv();
};

// ---- Enabling

void TestRoomButtons::enabling_data()
{
    // An empty nick means that nothing is selected. The names in the last column must follow the
    // order of RoomButtons.
    QTest::addColumn<Rights>("rights");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QStringList>("enabled");

    // These two lists hold the buttons that work without a selection; FctSalon acts on the room
    // and so needs only the rights.
    const QStringList AlarmOnly{"Alarme"};
    const QStringList AlarmRoom{"Alarme", "FctSalon"};
    QTest::newRow("member, nothing") << Member << "" << AlarmOnly;
    QTest::newRow("moderator, nothing") << RoomModerator << "" << AlarmRoom;
    QTest::newRow("admin, nothing") << Admin << "" << AlarmRoom;
    QTest::newRow("member, other")
        << Member << "Bob" << QStringList{"Dialoguer", "Ignorer", "Profil", "Alarme"};
    QTest::newRow("member, own entry") << Member << "Al" << QStringList{"Profil", "Alarme"};
    // Dialoguer goes grey for an ignored member, but Ignorer stays enabled, since the same button
    // lifts the ignore.
    QTest::newRow("member, ignored one")
        << Member << "Cid" << QStringList{"Ignorer", "Profil", "Alarme"};
    QTest::newRow("moderator, other")
        << RoomModerator << "Bob"
        << QStringList{"Dialoguer", "Ignorer",  "Profil",        "Alarme",
                       "Moder",     "FctSalon", "ExpulserSalon", "BannirSalon"};
    // On his own entry a moderator loses Dialoguer, Ignorer and BannirSalon, yet keeps Moder and
    // ExpulserSalon.
    QTest::newRow("moderator, own entry")
        << RoomModerator << "Al"
        << QStringList{"Profil", "Alarme", "Moder", "FctSalon", "ExpulserSalon"};
    // Compared with the row for Bob, only Moder is missing: a room moderator cannot change the
    // rights of an administrator.
    QTest::newRow("moderator, administrator selected")
        << RoomModerator << "Eve"
        << QStringList{"Dialoguer", "Ignorer",       "Profil",     "Alarme",
                       "FctSalon",  "ExpulserSalon", "BannirSalon"};
    // The one kind of selection, shared with the super-ignored row below, that enables all
    // fourteen buttons.
    QTest::newRow("admin, other") << Admin << "Bob"
                                  << QStringList{"Dialoguer",   "Ignorer",      "Profil",
                                                 "InfosCompte", "Alarme",       "SuperIgnorer",
                                                 "Moder",       "FctSalon",     "ExpulserSalon",
                                                 "Expulser",    "ExpulserPlus", "BannirSalon",
                                                 "Bannir",      "BannirPlus"};
    // Nine of the fourteen remain: the two personal actions and the three bans are off for one's
    // own entry.
    QTest::newRow("admin, own entry")
        << Admin << "Al"
        << QStringList{"Profil",   "InfosCompte",   "Alarme",   "SuperIgnorer", "Moder",
                       "FctSalon", "ExpulserSalon", "Expulser", "ExpulserPlus"};
    // A super-ignored member keeps the full set, Dialoguer included, unlike Cid, whom the user has
    // ignored personally.
    QTest::newRow("admin, super-ignored one")
        << Admin << "Fay"
        << QStringList{"Dialoguer",    "Ignorer",     "Profil",   "InfosCompte",   "Alarme",
                       "SuperIgnorer", "Moder",       "FctSalon", "ExpulserSalon", "Expulser",
                       "ExpulserPlus", "BannirSalon", "Bannir",   "BannirPlus"};
}

void TestRoomButtons::enabling()
{
    QFETCH(Rights, rights);
    QFETCH(QString, nick);
    QFETCH(QStringList, enabled);
    SetRights(rights);
    Select(nick);
    // The refresh is called directly, so the result does not hang on whether selecting an entry
    // triggers one.
    Chat->RefreshRoomButtons();

    QStringList Enabled;
    for (const auto &[Name, Button] : RoomButtons(rights == Admin)) {
        if (Button->isEnabled())
            Enabled.append(Name);
        else
            QVERIFY2(Button->toolTip().isEmpty(), qPrintable(Name)); // disabled: no hint
    }
    QCOMPARE(Enabled, enabled);
    // The loop checks hints only on disabled buttons. These two must have none even when enabled,
    // as for an administrator with Bob selected.
    QVERIFY(Chat->ExpulserPlus->toolTip().isEmpty());
    QVERIFY(Chat->BannirPlus->toolTip().isEmpty());
}

void TestRoomButtons::hints_data()
{
    // Every row runs with administrator rights. Ignorer, SuperIgnorer and Moder appear twice,
    // because their text depends on the state of the selected member: Bob gets the action, while
    // Cid, Fay and Dan get its reversal.
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("hint");
    QTest::newRow("dialogue") << "Bob"
                              << "Dialoguer"
                              << "Dialoguer en privé avec Bob";
    QTest::newRow("ignore") << "Bob"
                            << "Ignorer"
                            << "Ignorer Bob";
    QTest::newRow("allow again") << "Cid"
                                 << "Ignorer"
                                 << "Réautoriser Cid";
    QTest::newRow("profile") << "Bob"
                             << "Profil"
                             << "Afficher le profil de Bob";
    QTest::newRow("account") << "Bob"
                             << "InfosCompte"
                             << "Donner des informations sur Bob";
    QTest::newRow("alert") << ""
                           << "Alarme"
                           << "Envoyer une alerte aux administrateurs";
    QTest::newRow("super-ignore") << "Bob"
                                  << "SuperIgnorer"
                                  << "Super-ignorer Bob";
    QTest::newRow("lift super-ignore") << "Fay"
                                       << "SuperIgnorer"
                                       << "Annuler le SI de Fay";
    QTest::newRow("appoint") << "Bob"
                             << "Moder"
                             << "Nommer Bob modérateur";
    QTest::newRow("withdraw") << "Dan"
                              << "Moder"
                              << "Retirer les droits de Dan";
    QTest::newRow("room") << ""
                          << "FctSalon"
                          << "Agir sur le salon";
    QTest::newRow("room kick") << "Bob"
                               << "ExpulserSalon"
                               << "Expulser Bob du salon";
    QTest::newRow("kick") << "Bob"
                          << "Expulser"
                          << "Expulser Bob";
    QTest::newRow("room ban") << "Bob"
                              << "BannirSalon"
                              << "Bannir Bob du salon";
    QTest::newRow("ban") << "Bob"
                         << "Bannir"
                         << "Bannir Bob 20 minutes";
}

void TestRoomButtons::hints()
{
    QFETCH(QString, nick);
    QFETCH(QString, button);
    QFETCH(QString, hint);
    SetRights(Admin);
    Select(nick);
    Chat->RefreshRoomButtons();
    // The comparison runs only on a matching name, so the button column must spell names exactly
    // as RoomButtons does.
    for (const auto &[Name, Button] : RoomButtons(true))
        if (Name == button)
            QCOMPARE(Button->toolTip(), hint);
}

void TestRoomButtons::otherCopiesUntouched()
{
    SetRights(Admin);
    // The member's copy gets a state that a refresh without a selection would wipe out: enabled,
    // with a marker hint. Both must survive, while the administrator's copy is disabled by the
    // same call.
    Chat->DialoguerU->setEnabled(true);
    Chat->DialoguerU->setToolTip(QStringLiteral("avant"));
    Select(QString());
    Chat->RefreshRoomButtons();
    QVERIFY(Chat->DialoguerU->isEnabled());
    QCOMPARE(Chat->DialoguerU->toolTip(), QStringLiteral("avant"));
    QVERIFY(!Chat->DialoguerA->isEnabled());
}

// The member lines refresh the buttons themselves, and the member list's own hint with them.
void TestRoomButtons::memberLinesRefresh()
{
    SetRights(Admin);
    Select(QStringLiteral("Bob"));
    TalkFixture::Feed(QStringLiteral("CHG\tBob\ti"));
    // Bob is selected again so that the NEW line for Gus, a different member, finds him current.
    // The hint must then show Bob's new status without any direct call to RefreshRoomButtons.
    Select(QStringLiteral("Bob"));
    TalkFixture::Feed(QStringLiteral("NEW\tGus\tN\t30\tH\tLyon"));
    QCOMPARE(Chat->SuperIgnorer->toolTip(), QStringLiteral("Annuler le SI de Bob"));
    QVERIFY(!Chat->LC_Salon->toolTip().isEmpty());
    // Removing the selected member leaves no one to act on, so the button must lose both its
    // enabled state and its hint.
    TalkFixture::Feed(QStringLiteral("DEL\tBob"));
    QVERIFY(!Chat->Expulser->isEnabled());
    QVERIFY(Chat->Expulser->toolTip().isEmpty());
}

// ---- Personal actions

void TestRoomButtons::dialogue_data()
{
    QTest::addColumn<QString>("nick");
    // For the own entry and the ignored member the Dialoguer button is disabled, as the enabling
    // rows show, so these two rows prove that the double-click takes another path.
    QTest::newRow("member") << "Bob";
    QTest::newRow("own entry") << "Al";
    QTest::newRow("ignored member") << "Cid";
}

// The double-click opens the dialogue whatever the button would allow; nothing is sent.
void TestRoomButtons::dialogue()
{
    QFETCH(QString, nick);
    Select(nick);
    // The signal is emitted by hand with the current item, which is why the selection has to come
    // first.
    const QByteArrayList Sent =
        F->SentBy([] { emit Chat->LC_Salon->itemDoubleClicked(Chat->LC_Salon->currentItem()); });
    QVERIFY(Sent.isEmpty());
    QCOMPARE(Chat->Onglets->Caption(Chat->Onglets->ActivePage()), nick);
}

void TestRoomButtons::personalLines_data()
{
    // The names here are full widget names, with the U copies because init() leaves the user a
    // plain member. An empty line means that the click must send nothing.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("ignore") << "IgnorerU" << QByteArray("IGNORE\tBob");
    QTest::newRow("profile") << "Profil" << QByteArray("ASV-PROFILE\tBob");
    QTest::newRow("dialogue") << "DialoguerU" << QByteArray();
}

void TestRoomButtons::personalLines()
{
    QFETCH(QString, button);
    QFETCH(QByteArray, line);
    Select(QStringLiteral("Bob"));
    Chat->RefreshRoomButtons();
    // The lookup goes by object name, not through RoomButtons, so its short names would find
    // nothing here.
    auto *Button = Chat->findChild<QToolButton *>(button);
    QVERIFY(Button && Button->isEnabled());
    const QByteArrayList Sent = F->SentBy([Button] { Button->click(); });
    // An empty line has to become an empty list, since a list holding one empty entry would not
    // compare equal to nothing sent.
    QCOMPARE(Sent, line.isEmpty() ? QByteArrayList{} : QByteArrayList{line});
}

// A member who left while nothing else changed leaves no nick to act on.
void TestRoomButtons::nothingSelectedSendsNothing()
{
    Select(QString());
    // The handlers are called directly because click() does nothing on a disabled button, and
    // these are disabled without a selection.
    QVERIFY(F->SentBy([] {
                 Chat->DialoguerClick();
                 Chat->IgnorerClick();
                 Chat->ProfilClick();
             }).isEmpty());
    QVERIFY(PvTabs.isEmpty());
}

void TestRoomButtons::alarm_data()
{
    // The answer and the link state are stored as int, which needs no metatype registration. The
    // last column lists the windows that follow the question, each written as title, colon, text.
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("link");
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<QStringList>("after");
    const QString Sent = QStringLiteral("Alarme:Alerte envoyée.");
    const QString Busy =
        QStringLiteral("Avertissement:Pas si vite ! Attendez que le serveur réponde !");
    const QString NotSent = QStringLiteral("Alarme:L'alerte n'a pas pu être envoyée : la "
                                           "connexion avec le serveur est interrompue.");
    QTest::newRow("yes") << int(mrYes) << int(TalkFixture::Up) << QByteArrayList{"ALARM"}
                         << QStringList{Sent};
    QTest::newRow("no") << int(mrNo) << int(TalkFixture::Up) << QByteArrayList{} << QStringList{};
    // Closing the question counts as a refusal: nothing is sent and no message follows.
    QTest::newRow("closed") << int(mrCancel) << int(TalkFixture::Up) << QByteArrayList{}
                            << QStringList{};
    // The guard's own warning tells that nothing went out.
    QTest::newRow("yes while an answer is due")
        << int(mrYes) << int(TalkFixture::AnswerDue) << QByteArrayList{} << QStringList{Busy};
    // The question is still asked with the link down, and only a yes brings the failure message;
    // the next row shows that a no stays silent.
    QTest::newRow("yes with the link down")
        << int(mrYes) << int(TalkFixture::Down) << QByteArrayList{} << QStringList{NotSent};
    QTest::newRow("no with the link down")
        << int(mrNo) << int(TalkFixture::Down) << QByteArrayList{} << QStringList{};
}

void TestRoomButtons::alarm()
{
    QFETCH(int, answer);
    QFETCH(int, link);
    QFETCH(QByteArrayList, sent);
    QFETCH(QStringList, after);
    const QString Question =
        QStringLiteral("Ceci va envoyer une alerte aux modérateurs connectés. \rAttention ! Ce "
                       "bouton ne doit être utilisé qu'en cas de problème. Tout abus sera puni. "
                       "Confirmez-vous l'envoi de l'alerte ?");
    // The handler only records its verdict, because QVERIFY leaves by a plain return and cannot be
    // used in a lambda that returns int. The verdict is checked once the click is over.
    bool AskedAsItShould = false;
    F->Answers.expect([&](QWidget *Window) {
        auto *Box = qobject_cast<QMessageBox *>(Window);
        // Asked of the main window, No by default, with the question icon.
        AskedAsItShould = Box && Box->parentWidget() == Chat && Box->windowTitle() == "Alarme" &&
                          Box->text() == Question && Box->icon() == QMessageBox::Question &&
                          Box->defaultButton() &&
                          Box->defaultButton()->text() == QStringLiteral("&Non");
        return answer;
    });
    QList<QMessageBox::Icon> Icons;
    // The expected answer above serves the question; this handler takes the windows after it,
    // noting the icon of those that belong to the main window and closing them with OK.
    F->Answers.answerAll([&Icons](QWidget *Window) {
        if (auto *Box = qobject_cast<QMessageBox *>(Window); Box && Box->parentWidget() == Chat)
            Icons.append(Box->icon());
        return int(mrOk);
    });
    // Earlier windows are still in the record, so their number is kept. With 3 shown before, the
    // question is at index 3 and the messages that follow start at index 4, hence Before + 1
    // below.
    const qsizetype Before = F->Answers.shown().size();
    const QByteArrayList Lines =
        F->SentWith(TalkFixture::TLink(link), [] { Chat->Alarme->click(); });
    // The handler holds a reference to the local Icons, so it is removed before the first check
    // that could leave the function.
    F->Answers.answerAll(nullptr);
    QVERIFY(AskedAsItShould);
    QCOMPARE(Lines, sent);

    QStringList Shown;
    for (const ModalAnswerer::Shown &Window : F->Answers.shown().mid(Before + 1))
        Shown.append(Window.title + QLatin1Char(':') + Window.text);
    QCOMPARE(Shown, after);
    // The guard's warning has another title and is left out. For the alarm's own message the icon
    // must tell success from failure: Information with the link up, Warning with it down.
    if (!after.isEmpty() && after.first().startsWith(QStringLiteral("Alarme:")))
        QCOMPARE(Icons, QList<QMessageBox::Icon>{link == TalkFixture::Up ? QMessageBox::Information
                                                                         : QMessageBox::Warning});
}

void TestRoomButtons::refuserPv()
{
    // Pressing the button in refuses dialogues and sends 0; releasing it accepts them again and
    // sends 1.
    QCOMPARE(F->SentBy([] { Chat->RefuserPV->click(); }), QByteArrayList{"PV\t0"});
    QVERIFY(Chat->RefuserPV->isChecked());
    QCOMPARE(F->SentBy([] { Chat->RefuserPV->click(); }), QByteArrayList{"PV\t1"});

    // Refused while an answer is due: the button keeps its new position all the same.
    F->Answers.expect(mrOk);
    // The flag stands in for an answer still due and is cleared right after the click, before any
    // check can return. The mrOk queued above closes the warning, which would otherwise hold up
    // the click.
    ChatLink->AwaitingInfo = true;
    const QByteArrayList Sent = F->SentBy([] { Chat->RefuserPV->click(); });
    ChatLink->AwaitingInfo = false;
    QVERIFY(Sent.isEmpty());
    // The second click left the button released, so finding it checked shows that this third click
    // did move it.
    QVERIFY(Chat->RefuserPV->isChecked());
    QCOMPARE(F->Answers.messages().last(),
             QStringLiteral("Pas si vite ! Attendez que le serveur réponde !"));
}

QTEST_MAIN(TestRoomButtons)
#include "tst_roombuttons.moc"
