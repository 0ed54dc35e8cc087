// The staff's actions: the line of every moderation button and menu item, with or without the
// one-request guard; the menus at the cursor; the administrators' Options-tab controls and the
// staff-message dialog.
#include "RoomMembers.h"
#include "TalkFixture.h"

#include "Modal.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_EcrireOptions.h"

#include <QCursor>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// Most tests here set the user's rights, select a member of the room that init() fills, and
// compare the lines that F->SentBy() collects while a control is worked. Controls are found by
// object name, so the data tables can list buttons and menu items alike. Setting
// ChatLink->AwaitingInfo by hand imitates a request without its answer, which separates the
// guarded actions from the others. Modal windows are answered by handlers in F->Answers, queued
// before the action that opens them. Rights and selection have to be in place before
// RefreshRoomButtons(), as a disabled button ignores click().
const QString Busy = QStringLiteral("Pas si vite ! Attendez que le serveur réponde !");

// Also clears the room moderator's right, so a test that needs that right must set it after this
// call.
void SetAdmin(bool Admin)
{
    ChatLink->AccountCategory = Admin ? QChar('A') : QChar('X');
    ChatLink->RoomModerator = false;
}

// Runs a button's or a menu item's action as the user would.
bool Activate(const QString &Name)
{
    // The result says only that the name exists: trigger() and click() do nothing on a disabled
    // control, which the callers notice by the lines sent.
    if (auto *Item = Chat->findChild<QAction *>(Name)) {
        Item->trigger();
        return true;
    }
    if (auto *Button = Chat->findChild<QToolButton *>(Name)) {
        Button->click();
        return true;
    }
    return false;
}

// Waits for the menu to show, notes where, and closes it.
struct MenuWatch
{
    // Stays null as long as none of the watched menus has opened.
    QMenu *Shown = nullptr;
    QPoint At;

    explicit MenuWatch(const QList<QMenu *> &Menus)
    {
        for (QMenu *Menu : Menus)
            QObject::connect(Menu, &QMenu::aboutToShow, Menu, [this, Menu] {
                // The position is taken at the moment of opening, before anything can move the
                // mouse.
                Shown = Menu;
                At = QCursor::pos();
                // aboutToShow comes before the menu is on screen, so closing it at once would have
                // no effect; the timer puts that off to the next turn of the event loop.
                QTimer::singleShot(0, Menu, &QMenu::close);
            });
    }
};

} // namespace

class TestModeration : public TalkTestCase
{
    Q_OBJECT

private slots:
    // Every test starts as an administrator with the room filled and nobody selected by the test
    // itself; those about lesser rights lower them afterwards.
    void init()
    {
        F->Reset();
        SetAdmin(true);
        FillRoom();
    }

    void lines_data();
    void lines();
    void nothingSelected_data();
    void nothingSelected();
    void menusAtCursor_data();
    void menusAtCursor();
    void memberCannotModerate();
    void modeLineMakesPendingAnswerAnError();
    void infosAndClonesBothWarned();
    void visibility_data();
    void visibility();
    void staffMessage_data();
    void staffMessage();
    void everybodyOnlyForAdmins();
    void escapeCancels();
};

// ---- The line of every action

void TestModeration::lines_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArrayList>("sent");
    // True for an action that is refused while an answer is due.
    QTest::addColumn<bool>("guarded");

    auto Row = [](const char *Name, const char *Nick, const char *Control, QByteArrayList Sent,
                  bool Guarded) {
        QTest::newRow(Name) << QString::fromLatin1(Nick) << QString::fromLatin1(Control) << Sent
                            << Guarded;
    };
    Row("appoint", "Bob", "ModerA", {"MODE\t+o\tBob"}, false);
    // The same button appoints or withdraws according to the member selected: Dan is already a
    // moderator, so the sign turns to minus.
    Row("withdraw", "Dan", "ModerA", {"MODE\t-o\tDan"}, false);
    Row("appoint a super-ignored", "Fay", "ModerA", {"MODE\t+o\tFay"}, false);
    Row("lock", "", "M_ModeLock", {"MODE\t+l"}, false);
    Row("unlock", "", "M_ModeUnlock", {"MODE\t-l"}, false);
    Row("mute", "", "M_ModeMute", {"MODE\t+m"}, false);
    Row("unmute", "", "M_ModeUnmute", {"MODE\t-m"}, false);
    // This button and "kick button" below send the same line and differ only in the guard.
    Row("room kick", "Bob", "ExpulserSalon", {"KICK\tBob"}, false);
    Row("room ban", "Bob", "BannirSalon", {"MODE\t+b\tBob"}, false);
    Row("super-ignore", "Bob", "SuperIgnorer", {"SUPER-IGNORE\tBob"}, true);
    Row("kick button", "Bob", "Expulser", {"KICK\tBob"}, true);
    Row("kick item", "Bob", "M_Expulser", {"KICK\tBob"}, true);
    // The third field narrows or widens the kick: "-" for the room only, "?" for silence, "*" to
    // add the clones and "+" for the clones alone.
    Row("from the room only", "Bob", "M_ExpulserSalon", {"KICK\tBob\t-"}, true);
    Row("silently", "Bob", "M_ExpulserSilencieusement", {"KICK\tBob\t?"}, true);
    Row("with the clones", "Bob", "M_ExpulserClones", {"KICK\tBob\t*"}, true);
    Row("only the clones", "Bob", "M_ExpulserClonesSeulement", {"KICK\tBob\t+"}, true);
    Row("ban button", "Bob", "Bannir", {"BAN\tBob\t20"}, true);
    Row("5 minutes", "Bob", "M_Ban_5m", {"BAN\tBob\t5"}, true);
    Row("20 minutes", "Bob", "M_Ban_20m", {"BAN\tBob\t20"}, true);
    // Durations travel in minutes, so 1 hour is 60 and 12 hours are 720.
    Row("1 hour", "Bob", "M_Ban_1h", {"BAN\tBob\t60"}, true);
    Row("4 hours", "Bob", "M_Ban_4h", {"BAN\tBob\t240"}, true);
    Row("12 hours", "Bob", "M_Ban_12h", {"BAN\tBob\t720"}, true);
    // The "!" before the duration marks the rows that also close the account. It stays when there
    // is no ban at all, as "!0", and 7 days give 7 x 24 x 60 = 10080.
    Row("close, no IP ban", "Bob", "M_FermerToutCourt", {"BAN\tBob\t!0"}, true);
    Row("close, 4 hours", "Bob", "M_Ban_4h_Fermer", {"BAN\tBob\t!240"}, true);
    Row("close, 12 hours", "Bob", "M_Ban_12h_Fermer", {"BAN\tBob\t!720"}, true);
    Row("close, 48 hours", "Bob", "M_Ban_48h_Fermer", {"BAN\tBob\t!2880"}, true);
    Row("close, 7 days", "Bob", "M_Ban_7j_Fermer", {"BAN\tBob\t!10080"}, true);
    Row("profile item", "Bob", "M_Profil", {"ASV-PROFILE\tBob"}, true);
    Row("account", "Bob", "M_InfosCompte", {"WRITEPV\tServeur Bavardia\tP0\tget Bob"}, true);
    Row("clones", "Bob", "M_Clones", {"WRITEPV\tServeur Bavardia\tP0\tclone Bob"}, true);
    // One item, two requests: both lines are expected in this order, and each meets the guard on
    // its own.
    Row("account and clones", "Bob", "M_Infos_Clones",
        {"WRITEPV\tServeur Bavardia\tP0\tget Bob", "WRITEPV\tServeur Bavardia\tP0\tclone Bob"},
        true);
    Row("console", "", "Console", {"CONSOLE"}, true);
}

// Each action once with nothing due, then while an answer is due: the guarded ones are refused
// with the warning, the others go out all the same.
void TestModeration::lines()
{
    QFETCH(QString, nick);
    QFETCH(QString, control);
    QFETCH(QByteArrayList, sent);
    QFETCH(bool, guarded);
    Select(nick);
    // Select() moves the selection from the program, so the buttons are brought in line with it
    // before one is clicked.
    Chat->RefreshRoomButtons();
    QCOMPARE(F->SentBy([&] { QVERIFY(Activate(control)); }), sent);

    F->Answers.answerAll([](QWidget *) { return int(mrOk); });
    // The count is taken beforehand because messages() may already hold earlier warnings; only the
    // difference is compared.
    const int Warned = int(F->Answers.messages().count(Busy));
    ChatLink->AwaitingInfo = true;
    // The result of Activate() needs no second check, since the first pass has already found the
    // control.
    const QByteArrayList WhileDue = F->SentBy([&] { Activate(control); });
    ChatLink->AwaitingInfo = false;
    F->Answers.answerAll(nullptr);
    QCOMPARE(WhileDue, guarded ? QByteArrayList{} : sent);
    // There is one warning for each line held back, not one for each click: "account and clones"
    // gives two.
    QCOMPARE(int(F->Answers.messages().count(Busy)) - Warned, guarded ? int(sent.size()) : 0);
}

void TestModeration::nothingSelected_data()
{
    // These are the controls whose line names a member. Lock, mute and the console are absent, as
    // they send their line with nobody selected.
    QTest::addColumn<QString>("control");
    for (const char *Control : {"ModerA",
                                "ExpulserSalon",
                                "BannirSalon",
                                "SuperIgnorer",
                                "Expulser",
                                "Bannir",
                                "M_Expulser",
                                "M_ExpulserSalon",
                                "M_ExpulserSilencieusement",
                                "M_ExpulserClones",
                                "M_ExpulserClonesSeulement",
                                "M_Ban_5m",
                                "M_Ban_20m",
                                "M_Ban_12h",
                                "M_FermerToutCourt",
                                "M_Ban_7j_Fermer",
                                "M_InfosCompte",
                                "M_Clones",
                                "M_Infos_Clones",
                                "M_Profil"})
        QTest::newRow(Control) << QString::fromLatin1(Control);
}

// The member left while the menu was open: the handler finds no nick and sends nothing. The
// button's signal is raised directly, as its disabled state would stop a click.
void TestModeration::nothingSelected()
{
    QFETCH(QString, control);
    Select(QString());
    const QByteArrayList Sent = F->SentBy([&] {
        if (auto *Item = Chat->findChild<QAction *>(control))
            Item->trigger();
        else if (auto *Button = Chat->findChild<QToolButton *>(control))
            emit Button->clicked();
        else
            QFAIL("no such control");
    });
    QVERIFY(Sent.isEmpty());
}

void TestModeration::menusAtCursor_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("menu");
    QTest::newRow("room, admin panel") << "FctSalonA"
                                       << "MenuFctSalon";
    QTest::newRow("room, members' panel") << "FctSalonU"
                                          << "MenuFctSalon";
    QTest::newRow("kick options") << "ExpulserPlus"
                                  << "MenuExpulser";
    QTest::newRow("ban durations") << "BannirPlus"
                                   << "MenuBannir";
    QTest::newRow("account information") << "InfosCompte"
                                         << "MenuInfosCompte";
}

// The menus open where the mouse is, not under their button, and send nothing by themselves.
void TestModeration::menusAtCursor()
{
    // Each row gives the object name of a button and that of the menu it must open.
    QFETCH(QString, button);
    QFETCH(QString, menu);
    // The members' panel's copy is the one a room moderator who is no administrator uses.
    const bool MembersPanel = button == QLatin1String("FctSalonU");
    SetAdmin(!MembersPanel);
    // Comes after SetAdmin(), which would reset it to false.
    ChatLink->RoomModerator = MembersPanel;
    Select(QStringLiteral("Bob"));
    Chat->RefreshRoomButtons();
    auto *Button = Chat->findChild<QToolButton *>(button);
    QVERIFY(Button);
    // Checked apart, so that a wrongly disabled button is not mistaken for a menu that failed to
    // open.
    QVERIFY(Button->isEnabled());

    // A spot chosen apart from the button, so that a menu placed under the button is told from one
    // placed at the mouse.
    const QPoint Away = Chat->mapToGlobal(QPoint(40, 60));
    QCursor::setPos(Away);
    // All the window's menus are watched, so opening the wrong one is reported by its name.
    MenuWatch Watch(Chat->findChildren<QMenu *>());
    QVERIFY(F->SentBy([Button] { Button->click(); }).isEmpty());
    QVERIFY(Watch.Shown);
    QCOMPARE(Watch.Shown->objectName(), menu);
    // Lets the event loop run until the timer in MenuWatch has closed the menu, so that it does
    // not stay open into the next row.
    QTRY_VERIFY(!Watch.Shown->isVisible());
    QCOMPARE(Watch.At, QCursor::pos());
    // The menu's corner may be at most one pixel off the mouse: an offset of (1, 0) passes and (1,
    // 1) does not. A menu that was shifted to fit the screen passes if it still covers the mouse.
    QVERIFY((Watch.Shown->pos() - QCursor::pos()).manhattanLength() < 2 ||
            Watch.Shown->geometry().contains(QCursor::pos()));
}

// Without rights the moderation buttons of the members' panel stay disabled: clicking them
// sends nothing and opens no menu.
void TestModeration::memberCannotModerate()
{
    SetAdmin(false);
    Select(QStringLiteral("Bob"));
    Chat->RefreshRoomButtons();
    MenuWatch Watch(Chat->findChildren<QMenu *>());
    // The clicks are real ones on disabled buttons, unlike nothingSelected(), which raises the
    // signal to get past that state.
    const QByteArrayList Sent = F->SentBy([] {
        for (QToolButton *Button :
             {Chat->ModerU, Chat->FctSalonU, Chat->ExpulserSalon, Chat->BannirSalon})
            Button->click();
    });
    QVERIFY(Sent.isEmpty());
    QVERIFY(!Watch.Shown);
    // Expulser and Bannir were not clicked above; their disabled state is checked here as well.
    for (QToolButton *Button : {Chat->ModerU, Chat->FctSalonU, Chat->ExpulserSalon,
                                Chat->BannirSalon, Chat->Expulser, Chat->Bannir})
        QVERIFY(!Button->isEnabled());
}

// A MODE line goes out while a profile answer is due; that answer is then matched against it.
void TestModeration::modeLineMakesPendingAnswerAnError()
{
    ChatLink->QueryASVProfile(QStringLiteral("Bob"));
    QVERIFY(ChatLink->AwaitingInfo);
    QCOMPARE(F->SentBy([] { Chat->M_ModeMute->trigger(); }), QByteArrayList{"MODE\t+m"});
    // The error box opens while the line below is being fed, so its answer has to be queued first.
    F->Answers.expect(mrOk);
    // A complete answer with all six fields, which would open Bob's profile had the MODE line not
    // gone out in between.
    TalkFixture::Feed(QStringLiteral("INFO\tBob\t25\tH\tParis\t"));
    QVERIFY(F->Answers.messages().last().startsWith(QLatin1String("Erreur interne !")));
    QVERIFY(F->Answers.messages().last().endsWith(QLatin1String("Indicateurs : <>")));
    // The error must still end the wait, or every guarded action would go on being refused.
    QVERIFY(!ChatLink->AwaitingInfo);
}

void TestModeration::infosAndClonesBothWarned()
{
    Select(QStringLiteral("Bob"));
    // One answer for each box: the refusal of the first request does not stop the second from
    // being tried.
    F->Answers.expect(mrOk);
    F->Answers.expect(mrOk);
    ChatLink->AwaitingInfo = true;
    const QByteArrayList Sent = F->SentBy([] { Chat->M_Infos_Clones->trigger(); });
    ChatLink->AwaitingInfo = false;
    QVERIFY(Sent.isEmpty());
    QCOMPARE(F->Answers.messages().mid(F->Answers.messages().size() - 2),
             (QStringList{Busy, Busy}));
}

// ---- The Options tab

void TestModeration::visibility_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QByteArray>("line");
    // The value sent is the index less one, so the four entries run from -1 to 2.
    QTest::newRow("Super-invisible") << 0 << QByteArray("VISIBLE\t-1");
    QTest::newRow("Invisible") << 1 << QByteArray("VISIBLE\t0");
    QTest::newRow("Visible en rouge") << 2 << QByteArray("VISIBLE\t1");
    QTest::newRow("Visible en civil") << 3 << QByteArray("VISIBLE\t2");
}

void TestModeration::visibility()
{
    QFETCH(int, index);
    QFETCH(QByteArray, line);
    // The table relies on the order of the entries, and this ties index 0 to its text.
    QCOMPARE(Chat->Visibilite->itemText(0), QStringLiteral("Super-invisible"));
    QCOMPARE(F->SentBy([&] {
        Chat->Visibilite->setCurrentIndex(index);
        // Qt emits activated() only when the user picks an entry, so the test raises it after
        // setting the index.
        emit Chat->Visibilite->activated(index);
    }),
             QByteArrayList{line});
    // The program's own change of the index sends nothing.
    QVERIFY(F->SentBy([&] { Chat->Visibilite->setCurrentIndex(3 - index); }).isEmpty());
}

void TestModeration::staffMessage_data()
{
    QTest::addColumn<QString>("audience");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("confirm"); // mrNone: no confirmation asked
    // A TalkFixture::TLink value, kept as an int for the data table.
    QTest::addColumn<int>("link");
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QString>("told"); // the box that follows OK, the confirmation aside
    const QString NotSent = QStringLiteral(
        "Le message n'a pas pu être envoyé : la connexion avec le serveur est interrompue.");
    QTest::newRow("moderators") << "AuxMods"
                                << "réunion" << int(mrNone) << int(TalkFixture::Up)
                                << QByteArrayList{"WRITE-MODS\tr\xe9union"} << true << "";
    QTest::newRow("administrators") << "AuxAdmins"
                                    << "a" << int(mrNone) << int(TalkFixture::Up)
                                    << QByteArrayList{"WRITE-ADMINS\ta"} << true << "";
    QTest::newRow("everybody, yes") << "ATous"
                                    << "Maintenance" << int(mrYes) << int(TalkFixture::Up)
                                    << QByteArrayList{"WRITE-INFOS\tMaintenance"} << true << "";
    QTest::newRow("everybody, no")
        << "ATous"
        << "Maintenance" << int(mrNo) << int(TalkFixture::Up) << QByteArrayList{} << false << "";
    QTest::newRow("empty text") << "AuxMods"
                                << "" << int(mrNone) << int(TalkFixture::Up) << QByteArrayList{}
                                << false << "";
    // Empty text is turned down before the question is put, so no confirmation is expected even
    // for everybody.
    QTest::newRow("empty text, everybody")
        << "ATous"
        << "" << int(mrNone) << int(TalkFixture::Up) << QByteArrayList{} << false << "";
    // A line that did not go out keeps the dialog open with its text.
    QTest::newRow("moderators, answer due")
        << "AuxMods"
        << "réunion" << int(mrNone) << int(TalkFixture::AnswerDue) << QByteArrayList{} << false
        << Busy;
    QTest::newRow("administrators, answer due")
        << "AuxAdmins"
        << "a" << int(mrNone) << int(TalkFixture::AnswerDue) << QByteArrayList{} << false << Busy;
    // The question comes first and the refusal after it, so this row meets two boxes.
    QTest::newRow("everybody, yes, answer due")
        << "ATous"
        << "Maintenance" << int(mrYes) << int(TalkFixture::AnswerDue) << QByteArrayList{} << false
        << Busy;
    QTest::newRow("moderators, link down") << "AuxMods"
                                           << "réunion" << int(mrNone) << int(TalkFixture::Down)
                                           << QByteArrayList{} << false << NotSent;
    QTest::newRow("everybody, yes, link down")
        << "ATous"
        << "Maintenance" << int(mrYes) << int(TalkFixture::Down) << QByteArrayList{} << false
        << NotSent;
}

// The dialog is typed into and its OK clicked while it is up; when it stays open, it keeps the
// text and is then cancelled.
void TestModeration::staffMessage()
{
    QFETCH(QString, audience);
    QFETCH(QString, text);
    QFETCH(int, confirm);
    QFETCH(int, link);
    QFETCH(QByteArrayList, sent);
    QFETCH(bool, closed);
    QFETCH(QString, told);

    // -1 is neither mrOk nor mrNone, so the test fails if the handler leaves before clicking OK.
    int AfterOk = -1;
    QString KeptText;
    // True from the start only when no question is due; otherwise just the question's own handler
    // can make it true. ToldByTheDialog works the same way.
    bool ConfirmAsItShould = confirm == mrNone;
    bool ToldByTheDialog = told.isEmpty();
    F->Answers.expect([&](QWidget *Window) {
        auto *Dialog = qobject_cast<TEcrireOptions *>(Window);
        // Checked before anything is typed, because the moderators must be the audience selected
        // by default.
        if (!Dialog || Dialog != EcrireOptions || Dialog->windowTitle() != "Ecrire dans Options" ||
            !Dialog->AuxMods->isChecked())
            return int(mrCancel);
        Dialog->Message->setText(text);
        Dialog->findChild<QRadioButton *>(audience)->setChecked(true);
        // The click on OK opens these boxes from inside this handler, so their answers are queued
        // before it, the confirmation ahead of the warning.
        if (confirm != mrNone)
            F->Answers.expect([&, Dialog](QWidget *Box) {
                auto *Question = qobject_cast<QMessageBox *>(Box);
                ConfirmAsItShould =
                    Question && Question->parentWidget() == Dialog &&
                    Question->windowTitle() == "Confirmation" &&
                    Question->icon() == QMessageBox::NoIcon &&
                    Question->defaultButton()->text() == "&Non" &&
                    Question->text().startsWith("Ecrire dans Options pour tout le monde");
                return confirm;
            });
        if (!told.isEmpty())
            F->Answers.expect([&, Dialog](QWidget *Box) {
                auto *Told = qobject_cast<QMessageBox *>(Box);
                ToldByTheDialog = Told && Told->text() == told &&
                                  (link == TalkFixture::AnswerDue ||
                                   (Told->parentWidget() == Dialog &&
                                    Told->windowTitle() == Dialog->windowTitle() &&
                                    Told->icon() == QMessageBox::Warning));
                return int(mrOk);
            });
        Dialog->OK->click();
        // Still mrNone right after the click means that the dialog stayed open. The text is read
        // at that point too, before Annuler closes it.
        AfterOk = Dialog->result();
        KeptText = Dialog->Message->text();
        if (AfterOk == mrNone)
            Dialog->Annuler->click();
        return Dialog->result();
    });
    const QByteArrayList Lines =
        F->SentWith(TalkFixture::TLink(link), [] { Chat->EcrireMessage->click(); });
    // Nothing left over means that the dialog and every box the row announces did appear.
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(Lines, sent);
    QVERIFY(ConfirmAsItShould);
    QVERIFY(ToldByTheDialog);
    QCOMPARE(AfterOk, closed ? int(mrOk) : int(mrNone));
    QCOMPARE(KeptText, text);
    QVERIFY(!EcrireOptions); // freed once its run is over
}

void TestModeration::everybodyOnlyForAdmins()
{
    for (bool Admin : {false, true}) {
        SetAdmin(Admin);
        // Built anew for each case and after SetAdmin(), so that it starts out with the rights
        // being tested.
        TEcrireOptions Dialog(Chat);
        // The dialog is never shown, so isVisible() would be false in both cases; isHidden() tells
        // whether the choice itself was hidden.
        QCOMPARE(!Dialog.ATous->isHidden(), Admin);
    }
}

void TestModeration::escapeCancels()
{
    int Result = -1;
    F->Answers.expect([&Result](QWidget *Window) {
        // With text in place, an empty message cannot be the reason why nothing is sent.
        qobject_cast<TEcrireOptions *>(Window)->Message->setText(QStringLiteral("a"));
        QTest::keyClick(Window, Qt::Key_Escape);
        Result = qobject_cast<QDialog *>(Window)->result();
        return Result;
    });
    // The slot is called directly, and it returns only once the handler has closed the dialog.
    QVERIFY(F->SentBy([] { Chat->EcrireMessageClick(); }).isEmpty());
    QCOMPARE(F->Answers.shown().last().className, QStringLiteral("TEcrireOptions"));
    QCOMPARE(Result, int(mrCancel));
}

QTEST_MAIN(TestModeration)
#include "tst_moderation.moc"
