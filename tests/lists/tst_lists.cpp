// The "Salons" and "Connectés" tabs: both enumerations with the user count, the skip flags with
// the tab visits, the buttons while a list runs, joining and creating rooms, and the actions on a
// listed user.
#include "TalkFixture.h"

#include "ListeConnectes.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QMessageBox>
#include <QTest>
#include <QToolButton>

namespace {

// The expected result of Sent() where an action must send no line.
const QByteArrayList Nothing;

// The list is built at the time of the call, as it reads Chat's members then. init() uses it to
// enable the buttons again, because a test such as userList() ends with some of them disabled.
QList<QAbstractButton *> ListButtons()
{
    return {Chat->RafraichirListeSalons, Chat->RejoindreSalon,    Chat->CreerSalonPublic,
            Chat->CreerSalonPv,          Chat->RejoindreSalonPv,  Chat->RafraichirConnectes,
            Chat->DialoguerConnecte,     Chat->RejoindreConnecte, Chat->ProfilConnecte};
}

// The texts come back in index order, so comparing them with a literal list checks the sorting as
// well as the contents.
QStringList Items(const TSortedListBox *List)
{
    QStringList Result;
    for (int I = 0; I < List->Count(); ++I)
        Result.append(List->ItemText(I));
    return Result;
}

// Fills the user list as the server would, without going through the tab.
void FillUsers(const QStringList &EnumLines)
{
    // The request has to come first, so that the lines fed below are the answer to a list that is
    // running. END-ENUM then closes it even when EnumLines is empty.
    ChatLink->EnumConnected();
    for (const QString &Line : EnumLines)
        TalkFixture::Feed(Line);
    TalkFixture::Feed(QStringLiteral("END-ENUM"));
}

// The list sorts its entries, so the order in which the lines were fed does not give the row. The
// comparison respects case, which keeps "Al" and "al" apart; an unknown nick gives -1.
int IndexOfNick(const QString &Nick)
{
    for (int I = 0; I < Chat->LC_Generale->Count(); ++I) {
        QString N, Status, Age, Category, Town, Room;
        SplitEntry(Chat->LC_Generale->ItemText(I), N, Status, Age, Category, Town, Room);
        if (N == Nick)
            return I;
    }
    return -1;
}

// A double click on a list's item, as a person makes it: a click, then the double click.
void DoubleClick(QListWidget *List, int Row)
{
    // visualItemRect() gives viewport coordinates, so the clicks go to the viewport and not to the
    // list itself. Row must exist, and the callers show the list's tab first.
    const QPoint Centre = List->visualItemRect(List->item(Row)).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Centre);
    QTest::mouseDClick(List->viewport(), Qt::LeftButton, {}, Centre);
}

// Shows a list tab without asking for its list.
void ShowQuietly(TTabSheet *Tab)
{
    // The flags are set before ShowTab() because the visit consults them. For the room tab this
    // gives SkipRoomListRefresh true and SkipUserListRefresh false; a request sent here would
    // empty the list that the test has just filled.
    Chat->SkipRoomListRefresh = Tab == Chat->OngletListeSalons;
    Chat->SkipUserListRefresh = Tab == Chat->OngletListeConnectes;
    Chat->ShowTab(Tab);
}

} // namespace

// The tests act on the real window: F plays the server by feeding lines, Sent() tells which lines
// an action put out, and the checks read the widgets. Chat and ChatLink are shared by the tests,
// so what one leaves behind has to be undone in init().
class TestLists : public TalkTestCase
{
    Q_OBJECT

private slots:
    // Qt Test runs this before each data row as well as before each plain test. A skip flag left
    // at true would suppress the request that userList() and roomList() expect from opening their
    // tab, and leftover entries would falsify the counts.
    void init()
    {
        F->Reset();
        for (QAbstractButton *Button : ListButtons())
            Button->setEnabled(true);
        Chat->SkipRoomListRefresh = false;
        Chat->SkipUserListRefresh = false;
        Chat->LC_Generale->Clear();
        Chat->ListeSalons->Clear();
        Chat->NbConnectesTotal->clear();
        Chat->NomSalon_A_Creer->clear();
        Chat->NomSalonPv_A_Rejoindre->clear();
    }
    // An answer queued with Answers.expect() whose window did not open is still pending here, and
    // fails the test that queued it.
    void cleanup() { QCOMPARE(F->Answers.pending(), 0); }

    // The lines that Action sends. The fixture's marker lines are no requests: the answer still
    // due must match the request made before them.
    QByteArrayList Sent(const std::function<void()> &Action)
    {
        // These start from the present values so that an Action which requests nothing leaves the
        // earlier request as the one still due.
        QString Cmd = ChatLink->LastCommand;
        TArg Arg = ChatLink->LastArg;
        const QString Marker = QStringLiteral("PNX-TEST-MARK");
        const QByteArrayList Lines = F->SentBy([&] {
            Action();
            // If LastCommand is still the marker, Action made no request and the values saved
            // above stand. After a visit that sends ENUM-C, it differs from the marker and is
            // saved before the fixture can overwrite it again.
            if (ChatLink->LastCommand != Marker) {
                Cmd = ChatLink->LastCommand;
                Arg = ChatLink->LastArg;
            }
        });
        // Put back once SentBy() has returned, so that lines fed afterwards are matched with the
        // real request and not with a marker.
        ChatLink->LastCommand = Cmd;
        ChatLink->LastArg = Arg;
        return Lines;
    }

    void userList_data();
    void userList();
    void roomList_data();
    void roomList();
    void tabVisits_data();
    void tabVisits();
    void refusedRefresh_data();
    void refusedRefresh();
    void selection_data();
    void selection();
    void dialogue();
    void doubleClickOnOwnEntry();
    void profileButton();
    void joinSelectedRoom();
    void roomNames_data();
    void roomNames();
    void listsDrawTheirItems();
    void colouredCaptions_data();
    void colouredCaptions();
};

void TestLists::userList_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QString>("summary");
    // Zero takes the singular in all three places, as does one; the plural starts at two.
    QTest::newRow("nobody") << QStringList{} << "Il y a 0 personne connectée (0 femme et 0 homme)";
    QTest::newRow("one man") << QStringList{"ENUM\tBob\tH\t30\tLyon\tAccueil"}
                             << "Il y a 1 personne connectée (0 femme et 1 homme)";
    // Five women and seven others make the 12 of the total. Of those seven, Bob alone counts as a
    // man: the categories A, M, X, O, HF and h go into the total but into neither count, so 5 and
    // 1 need not add up to 12.
    QStringList Twelve;
    for (int I = 0; I < 5; ++I)
        Twelve << QStringLiteral("ENUM\tF%1\tF\t20\tNice\tAccueil").arg(I);
    Twelve << "ENUM\tBob\tH\t30\tLyon\tAccueil"
           << "ENUM\tBoss\tA\t40\t\tAccueil"
           << "ENUM\tModo\tM\t35\t\tAccueil"
           << "ENUM\tAnon\tX\t0\t\t!"
           << "ENUM\tOcc\tO\t0\t\t"
           << "ENUM\tTwo\tHF\t0\t\tAccueil" // only exactly "H" is a man
           << "ENUM\tLow\th\t0\t\tAccueil";
    QTest::newRow("mixed") << Twelve << "Il y a 12 personnes connectées (5 femmes et 1 homme)";
}

void TestLists::userList()
{
    // Order matters here: the state is checked after the request, after the ENUM lines and after
    // END-ENUM, since each step changes or deliberately leaves different widgets.
    QFETCH(QStringList, lines);
    QFETCH(QString, summary);
    // A stale entry and hint, which must be gone as soon as the new list is requested, before its
    // first line arrives.
    Chat->LC_Generale->Add(QStringLiteral("3Old\tN\t0\tH\t\t"));
    Chat->LC_Generale->SetHint(QStringLiteral("old"));
    QCOMPARE(Sent([] { Chat->ShowTab(Chat->OngletListeConnectes); }), QByteArrayList{"ENUM-C"});
    QCOMPARE(Chat->LC_Generale->Count(), 0);
    QVERIFY(Chat->LC_Generale->Hint().isEmpty());
    QCOMPARE(Chat->NbConnectesTotal->text(), QStringLiteral("Mise à jour en cours..."));
    // Both refresh buttons are disabled although a single list is running, as a second enumeration
    // must not start meanwhile. The object name in the message tells which button failed.
    for (QAbstractButton *Button :
         {Chat->RafraichirConnectes, Chat->RafraichirListeSalons, Chat->DialoguerConnecte,
          Chat->RejoindreConnecte, Chat->ProfilConnecte})
        QVERIFY2(!Button->isEnabled(), qPrintable(Button->objectName()));

    for (const QString &Line : lines)
        F->Feed(Line);
    // The entries alone leave the text as it is; the summary appears when END-ENUM arrives.
    QCOMPARE(Chat->NbConnectesTotal->text(), QStringLiteral("Mise à jour en cours..."));
    F->Feed(QStringLiteral("END-ENUM"));
    QCOMPARE(Chat->NbConnectesTotal->text(), summary);
    QCOMPARE(Chat->LC_Generale->Count(), lines.size());
    QCOMPARE(Chat->UserCount, lines.size());
    QVERIFY(Chat->RafraichirConnectes->isEnabled());
    QVERIFY(Chat->RafraichirListeSalons->isEnabled());
    // The refresh buttons come back with the end of the list, but the actions on a user stay
    // disabled because nobody is selected in the new list.
    QVERIFY(!Chat->DialoguerConnecte->isEnabled());
    QVERIFY(!Chat->RejoindreConnecte->isEnabled());
    QVERIFY(!Chat->ProfilConnecte->isEnabled());
    // The tab was in view when its list ended, so the list counts as seen: no visit is to be
    // skipped and the tab is not marked. tabVisits() covers a list that ends out of view.
    QVERIFY(!Chat->SkipUserListRefresh);
    QVERIFY(!ImportantTabs.contains(Chat->OngletListeConnectes));
}

void TestLists::roomList_data()
{
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("none") << QStringList{} << QStringList{};
    // A sort that respected case would give Bar, Zoo, accueil. The count is copied as received
    // between the brackets, so an empty field gives "[]" and not a zero.
    QTest::newRow("sorted without case")
        << QStringList{"ENUM\tZoo\t3", "ENUM\taccueil\t12", "ENUM\tBar\t"}
        << QStringList{"accueil\t [12]", "Bar\t []", "Zoo\t [3]"};
}

void TestLists::roomList()
{
    QFETCH(QStringList, lines);
    QFETCH(QStringList, items);
    // An old room that must disappear with the request, so that the "none" row ends with an empty
    // list.
    Chat->ListeSalons->Add(QStringLiteral("Vieux\t [1]"));
    QCOMPARE(Sent([] { Chat->ShowTab(Chat->OngletListeSalons); }), QByteArrayList{"ENUM-S"});
    QCOMPARE(Chat->ListeSalons->Count(), 0);
    QVERIFY(!Chat->RafraichirListeSalons->isEnabled());
    QVERIFY(!Chat->RafraichirConnectes->isEnabled());
    QVERIFY(!Chat->RejoindreSalon->isEnabled());
    for (const QString &Line : lines)
        F->Feed(Line);
    // The entries are in, but joining has to wait for END-ENUM.
    QVERIFY(!Chat->RejoindreSalon->isEnabled());
    F->Feed(QStringLiteral("END-ENUM"));
    QCOMPARE(Items(Chat->ListeSalons), items);
    // Unlike the actions on a user, this button is enabled without a selection, even for an empty
    // list; joinSelectedRoom() checks that a click then sends nothing.
    QVERIFY(Chat->RejoindreSalon->isEnabled());
    QVERIFY(Chat->RafraichirListeSalons->isEnabled());
    QVERIFY(Chat->RafraichirConnectes->isEnabled());
    QVERIFY(!Chat->SkipRoomListRefresh);
}

// A list that ends while its tab is hidden marks the tab and is shown by the next visit without a
// new request; the visit after that asks again. The other list tab asks nothing meanwhile.
void TestLists::tabVisits_data()
{
    QTest::addColumn<bool>("users");
    QTest::newRow("Connectés") << true;
    QTest::newRow("Salons") << false;
}

void TestLists::tabVisits()
{
    QFETCH(bool, users);
    TTabSheet *Tab = users ? Chat->OngletListeConnectes : Chat->OngletListeSalons;
    TTabSheet *Other = users ? Chat->OngletListeSalons : Chat->OngletListeConnectes;
    // A reference, so that the checks below read the flag as the window changes it and not a copy
    // taken at the start.
    bool &Skip = users ? Chat->SkipUserListRefresh : Chat->SkipRoomListRefresh;
    const QByteArrayList Request{users ? "ENUM-C" : "ENUM-S"};
    const QString Item = users ? QStringLiteral("ENUM\tBob\tH\t30\tLyon\tAccueil")
                               : QStringLiteral("ENUM\tAccueil\t3");

    // With users true: showing "Connectés" sends ENUM-C, then moving to "Salons" sends nothing
    // because that list is still running. The entry and END-ENUM therefore arrive while the
    // requested tab is hidden.
    QCOMPARE(Sent([&] { Chat->ShowTab(Tab); }), Request);
    QCOMPARE(Sent([&] { Chat->ShowTab(Other); }), Nothing);
    F->Feed(Item);
    F->Feed(QStringLiteral("END-ENUM"));
    QVERIFY(Skip);
    QVERIFY(ImportantTabs.contains(Tab));

    // This visit uses up the flag instead of sending a request, and the entry received while the
    // tab was hidden is still there.
    QCOMPARE(Sent([&] { Chat->ShowTab(Tab); }), Nothing);
    QVERIFY(!Skip);
    QCOMPARE((users ? Chat->LC_Generale : Chat->ListeSalons)->Count(), 1);
    // The tab has to be left first, so that showing it again counts as a new visit. This time the
    // list ends in view, which leaves the flag false.
    Chat->ShowTab(Chat->OngletSalon);
    QCOMPARE(Sent([&] { Chat->ShowTab(Tab); }), Request);
    F->Feed(QStringLiteral("END-ENUM"));
    QVERIFY(!Skip);
}

// A refresh that the guard refuses brings no list; the buttons are given back at once.
void TestLists::refusedRefresh_data()
{
    QTest::addColumn<bool>("users");
    QTest::newRow("Connectés") << true;
    QTest::newRow("Salons") << false;
}

void TestLists::refusedRefresh()
{
    QFETCH(bool, users);
    // An information answer is still due, which is what makes the guard refuse the list request.
    // The mrOk queued next closes the message it shows.
    ChatLink->AwaitingInfo = true;
    F->Answers.expect(mrOk);
    // Windows are counted from here, so that ones shown earlier do not matter.
    const int Shown = F->Answers.shown().size();
    QCOMPARE(
        Sent([&] { Chat->ShowTab(users ? Chat->OngletListeConnectes : Chat->OngletListeSalons); }),
        Nothing);
    QCOMPARE(F->Answers.shown().size(), Shown + 1);
    QCOMPARE(F->Answers.shown().last().text,
             QStringLiteral("Pas si vite ! Attendez que le serveur réponde !"));
    // The refusal must leave no trace of a refresh: the buttons work and the "Mise à jour en
    // cours..." text is not left in place of a summary, as no END-ENUM will come to replace it.
    QVERIFY(Chat->RafraichirConnectes->isEnabled());
    QVERIFY(Chat->RafraichirListeSalons->isEnabled());
    QVERIFY(Chat->RejoindreSalon->isEnabled());
    QVERIFY(Chat->NbConnectesTotal->text().isEmpty());

    // Once the answer is in, the next visit asks again.
    ChatLink->AwaitingInfo = false;
    Chat->ShowTab(Chat->OngletSalon);
    QCOMPARE(
        Sent([&] { Chat->ShowTab(users ? Chat->OngletListeConnectes : Chat->OngletListeSalons); }),
        QByteArrayList{users ? "ENUM-C" : "ENUM-S"});
    // Ends the list just requested, so that no enumeration is still running when the test
    // finishes.
    F->Feed(QStringLiteral("END-ENUM"));
}

void TestLists::selection_data()
{
    QTest::addColumn<QString>("nick");
    QTest::addColumn<bool>("dialogue");
    QTest::addColumn<bool>("join");
    QTest::addColumn<QByteArray>("joinLine");
    QTest::newRow("someone in a public room")
        << "Bob" << true << true << QByteArray("JOIN\tAccueil");
    // The own nick is "Al", so a dialogue with this entry is refused while joining its room is
    // allowed.
    QTest::newRow("oneself") << "Al" << false << true << QByteArray("JOIN\tAccueil");
    // "al" is another user, as nicks are compared with case. Its room is Bar and not Accueil, so
    // the JOIN line also proves that the right one of the two entries was selected.
    QTest::newRow("own nick in other case") << "al" << true << true << QByteArray("JOIN\tBar");
    // A room given as "!" stands for a private one, which cannot be joined from here; joinLine is
    // then not used.
    QTest::newRow("in a private room") << "Carla" << true << false << QByteArray();
    QTest::newRow("in no room") << "Dany" << true << true << QByteArray("JOIN\t");
}

void TestLists::selection()
{
    QFETCH(QString, nick);
    QFETCH(bool, dialogue);
    QFETCH(bool, join);
    QFETCH(QByteArray, joinLine);
    FillUsers({"ENUM\tBob\tH\t30\tLyon\tAccueil", "ENUM\tAl\tF\t20\tParis\tAccueil",
               "ENUM\tal\tH\t0\t\tBar", "ENUM\tCarla\tF\t25\tNice\t!", "ENUM\tDany\tF\t40\tPau\t"});
    QVERIFY(Chat->LC_Generale->Hint().isEmpty());

    // The row is looked up because sorting may have moved the entry away from its place in the
    // lines above.
    const int Index = IndexOfNick(nick);
    QVERIFY(Index >= 0);
    // The tab must be in view for the mouse click to land on the entry, and no request may go out,
    // as it would clear the list.
    ShowQuietly(Chat->OngletListeConnectes);
    QListWidget *List = Chat->LC_Generale;
    const QPoint Entry = List->visualItemRect(List->item(Index)).center();
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Entry);
    QCOMPARE(Chat->LC_Generale->ItemIndex(), Index);
    QString N, Status, Age, Category, Town, Room;
    SplitEntry(Chat->LC_Generale->ItemText(Index), N, Status, Age, Category, Town, Room);
    // The ENUM line carries no status: "Bob, H, 30, Lyon, Accueil" has nick, category, age, town
    // and room. The entry nevertheless has a status field, filled with "N".
    QCOMPARE(Status, QStringLiteral("N"));
    QCOMPARE(Chat->LC_Generale->Hint(), EntryHint(N, Status, Age, Category, Town));
    QVERIFY(Chat->ProfilConnecte->isEnabled());
    QCOMPARE(Chat->DialoguerConnecte->isEnabled(), dialogue);
    QCOMPARE(Chat->RejoindreConnecte->isEnabled(), join);
    if (join)
        QCOMPARE(Sent([] { Chat->RejoindreConnecte->click(); }), QByteArrayList{joinLine});

    // Clicking a selected entry with Ctrl deselects it. The hint and the three buttons must
    // follow, or they would still refer to a user who is no longer selected.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, Qt::ControlModifier, Entry);
    QCOMPARE(Chat->LC_Generale->ItemIndex(), -1);
    QVERIFY(Chat->LC_Generale->Hint().isEmpty());
    QVERIFY(!Chat->ProfilConnecte->isEnabled());
    QVERIFY(!Chat->DialoguerConnecte->isEnabled());
    QVERIFY(!Chat->RejoindreConnecte->isEnabled());
}

void TestLists::dialogue()
{
    FillUsers({"ENUM\tBob\tH\t30\tLyon\tAccueil"});
    ShowQuietly(Chat->OngletListeConnectes);
    Chat->LC_Generale->SetItemIndex(0);
    // Opening a private conversation is purely local: the tab appears and nothing goes to the
    // server.
    QCOMPARE(Sent([] { Chat->DialoguerConnecte->click(); }), Nothing);
    QCOMPARE(PvTabs.size(), 1);
    QCOMPARE(Chat->Onglets->Caption(PvTabs.first()->Sheet), QStringLiteral("Bob"));
    QCOMPARE(Chat->Onglets->ActivePage(), PvTabs.first()->Sheet);

    // A double click on the entry opens the same tab again, not a second one.
    ShowQuietly(Chat->OngletListeConnectes);
    DoubleClick(Chat->LC_Generale, 0);
    QCOMPARE(PvTabs.size(), 1);
    QCOMPARE(Chat->Onglets->ActivePage(), PvTabs.first()->Sheet);
}

void TestLists::doubleClickOnOwnEntry()
{
    // The disabled button is one way to a dialogue and the double click is another, so the refusal
    // to talk to oneself has to hold for both.
    FillUsers({"ENUM\tAl\tH\t30\tLyon\tAccueil"});
    ShowQuietly(Chat->OngletListeConnectes);
    QListWidget *List = Chat->LC_Generale;
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                      List->visualItemRect(List->item(0)).center());
    QCOMPARE(Chat->LC_Generale->ItemIndex(), 0);
    QVERIFY(!Chat->DialoguerConnecte->isEnabled());
    DoubleClick(List, 0);
    QVERIFY(PvTabs.isEmpty());
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletListeConnectes);
}

void TestLists::profileButton()
{
    FillUsers({"ENUM\tBob\tH\t30\tLyon\tAccueil"});
    Chat->LC_Generale->SetItemIndex(0);
    QCOMPARE(Sent([] { Chat->ProfilConnecte->click(); }), QByteArrayList{"ASV-PROFILE\tBob"});
    // No answer is fed, so the profile is still due; this is the flag that makes the guard refuse
    // in refusedRefresh().
    QVERIFY(ChatLink->AwaitingInfo);
}

void TestLists::joinSelectedRoom()
{
    ChatLink->EnumRooms();
    F->Feed(QStringLiteral("ENUM\tZoo\t3"));
    F->Feed(QStringLiteral("ENUM\tLe bar\t12"));
    F->Feed(QStringLiteral("END-ENUM"));
    // Nothing is selected yet, so the click must send nothing rather than a JOIN without a room.
    QCOMPARE(Sent([] { Chat->RejoindreSalon->click(); }), Nothing);

    // Sorting puts "Le bar" at index 0 and "Zoo" at 1, the reverse of the order fed. The item
    // reads "Zoo" followed by a tab and "[3]", and the name alone must go out.
    Chat->ListeSalons->SetItemIndex(1);
    QCOMPARE(Sent([] { Chat->RejoindreSalon->click(); }), QByteArrayList{"JOIN\tZoo"});

    ShowQuietly(Chat->OngletListeSalons);
    QCOMPARE(Sent([] { DoubleClick(Chat->ListeSalons, 0); }), QByteArrayList{"JOIN\tLe bar"});
}

// Creating and joining by name: what goes out, the refusal of a public name with "!", and the
// edit emptied every time.
void TestLists::roomNames_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArrayList>("sent");
    QTest::addColumn<bool>("refused");
    const auto Join = [](const char *Room) { return QByteArrayList{QByteArray("JOIN\t") + Room}; };
    QTest::newRow("public") << "public"
                            << "Accueil" << Join("Accueil") << false;
    // Leading, doubled and trailing spaces are part of the name and go out unchanged.
    QTest::newRow("public, as typed") << "public"
                                      << " le  bar " << Join(" le  bar ") << false;
    QTest::newRow("public with !") << "public"
                                   << "!abc" << Nothing << true;
    QTest::newRow("public, empty") << "public"
                                   << "" << Nothing << false;
    // The private routes add the "!" themselves, and do so once: "abc" and "!abc" both send
    // "!abc".
    QTest::newRow("private") << "private"
                             << "abc" << Join("!abc") << false;
    QTest::newRow("private with !") << "private"
                                    << "!abc" << Join("!abc") << false;
    QTest::newRow("private, empty") << "private"
                                    << "" << Nothing << false;
    QTest::newRow("join private") << "join"
                                  << "abc" << Join("!abc") << false;
    QTest::newRow("join private with !") << "join"
                                         << "!abc" << Join("!abc") << false;
    QTest::newRow("join private, empty") << "join"
                                         << "" << Nothing << false;
    // Enter in the creation edit acts as the public button, including its refusal of "!"; in the
    // other edit it joins a private room.
    QTest::newRow("Enter creates public") << "enter create"
                                          << "abc" << Join("abc") << false;
    QTest::newRow("Enter, name with !") << "enter create"
                                        << "!abc" << Nothing << true;
    QTest::newRow("Enter joins private") << "enter join"
                                         << "abc" << Join("!abc") << false;
}

void TestLists::roomNames()
{
    QFETCH(QString, how);
    QFETCH(QString, name);
    QFETCH(QByteArrayList, sent);
    QFETCH(bool, refused);
    // The two creation buttons share one edit, and Enter is pressed in it for "enter create";
    // "join" and "enter join" use the other.
    const bool Creating = how == u"public" || how == u"private" || how == u"enter create";
    QLineEdit *Edit = Creating ? Chat->NomSalon_A_Creer : Chat->NomSalonPv_A_Rejoindre;
    Edit->setText(name);
    // Starts as a value that the check at the end rejects, so that a box which was not examined
    // cannot pass for one without an icon. Owner starts as null for the same reason.
    QMessageBox::Icon Icon = QMessageBox::Warning;
    QWidget *Owner = nullptr;
    QStringList Buttons;
    // An answer is queued for the refused rows alone, as an unused one would fail cleanup(). Icon,
    // parent and buttons are read inside the handler, while the box is still open.
    if (refused) {
        F->Answers.expect([&](QWidget *Window) {
            if (auto *Box = qobject_cast<QMessageBox *>(Window)) {
                Icon = Box->icon();
                Owner = Box->parentWidget();
                Buttons = ModalAnswerer::buttonTexts(Box);
            }
            return int(mrOk);
        });
    }
    const int Shown = F->Answers.shown().size();
    const QByteArrayList Lines = Sent([&] {
        if (how == u"public")
            Chat->CreerSalonPublic->click();
        else if (how == u"private")
            Chat->CreerSalonPv->click();
        else if (how == u"join")
            Chat->RejoindreSalonPv->click();
        else
            QTest::keyClick(Edit, Qt::Key_Return);
    });
    QCOMPARE(Lines, sent);
    // This holds for the refused and the empty names too, not just for those that were sent.
    QVERIFY(Edit->text().isEmpty());
    // An empty name is dropped silently: no line and no box.
    QCOMPARE(F->Answers.shown().size(), Shown + (refused ? 1 : 0));
    if (refused) {
        const ModalAnswerer::Shown &Box = F->Answers.shown().last();
        QCOMPARE(Box.title, QStringLiteral("Erreur"));
        QCOMPARE(Box.text, QStringLiteral("Un salon dont le nom commence par un point "
                                          "d'exclamation est un salon privé."));
        QCOMPARE(Buttons, QStringList{"OK"});
        QCOMPARE(Icon, QMessageBox::NoIcon);
        QCOMPARE(Owner, static_cast<QWidget *>(Chat));
    }
}

// Both lists paint their items themselves: an item's row holds the text drawn for it.
void TestLists::listsDrawTheirItems()
{
    FillUsers({"ENUM\tBob\tH\t30\tLyon\tAccueil"});
    // Adds the room directly, without an enumeration, as the drawing needs just one item.
    Chat->AddRoom(QStringLiteral("Accueil"), QStringLiteral("3"));
    for (TTabSheet *Tab : {Chat->OngletListeConnectes, Chat->OngletListeSalons}) {
        ShowQuietly(Tab);
        TSortedListBox *List =
            Tab == Chat->OngletListeSalons ? Chat->ListeSalons : Chat->LC_Generale;
        const QRect Row = List->visualItemRect(List->item(0));
        const QImage Image = List->viewport()->grab(Row).toImage();
        // The corner pixel is taken as the background; a single pixel of another colour is then
        // enough to show that something was painted, and the loops stop there. A row left blank
        // has one colour throughout.
        const QColor Background = Image.pixelColor(0, 0);
        bool Drawn = false;
        for (int X = 0; X < Image.width() && !Drawn; ++X)
            for (int Y = 0; Y < Image.height() && !Drawn; ++Y)
                Drawn = Image.pixelColor(X, Y) != Background;
        QVERIFY2(Drawn, qPrintable(List->objectName()));
    }
}

void TestLists::colouredCaptions_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QColor>("colour");
    const QColor Purple(0x80, 0x00, 0x80);
    const QColor Green(0x00, 0x80, 0x00);
    QTest::newRow("Rafraîchir, Salons") << "RafraichirListeSalons" << Purple;
    QTest::newRow("Rejoindre, Salons") << "RejoindreSalon" << Green;
    QTest::newRow("Salon public") << "CreerSalonPublic" << QColor(0x00, 0x00, 0x80);
    QTest::newRow("Salon privé") << "CreerSalonPv" << QColor(0x80, 0x00, 0x00);
    QTest::newRow("Rejoindre un salon privé") << "RejoindreSalonPv" << Green;
    QTest::newRow("Rafraîchir, Connectés") << "RafraichirConnectes" << Purple;
    QTest::newRow("Rejoindre, Connectés") << "RejoindreConnecte" << Green;
    QTest::newRow("Profil") << "ProfilConnecte" << QColor(0x00, 0x00, 0xFF);
}

// A coloured caption keeps its colour while the button is enabled and is drawn greyed, as a
// disabled control's, while it is not.
void TestLists::colouredCaptions()
{
    QFETCH(QString, button);
    QFETCH(QColor, colour);
    // The data column holds object names, so renaming a widget makes this lookup return null and
    // the check below fail.
    auto *Button = Chat->findChild<QToolButton *>(button);
    QVERIFY(Button);
    // Pixels of the button drawn in Colour or near it, as the smoothed edges of letters are.
    const auto Pixels = [Button](const QColor &Colour) {
        // The button is rendered anew at each call, so the count reflects its state at that
        // moment.
        const QImage Image = Button->grab().toImage();
        int Count = 0;
        for (int Y = 0; Y < Image.height(); ++Y)
            for (int X = 0; X < Image.width(); ++X) {
                const QColor Pixel = Image.pixelColor(X, Y);
                // The comparison adds 0 or 1 for the summed distance of the three channels. For
                // the green (0, 128, 0), a pixel (30, 150, 30) is 30 + 22 + 30 = 82 away and
                // counts, while white is 255 + 127 + 255 = 637 away and does not.
                Count += std::abs(Pixel.red() - Colour.red()) +
                             std::abs(Pixel.green() - Colour.green()) +
                             std::abs(Pixel.blue() - Colour.blue()) <
                         100;
            }
        return Count;
    };
    // The greyed colour comes from the button's own palette, so the test follows the style in use
    // instead of fixing a grey.
    const QColor Greyed = Button->palette().color(QPalette::Disabled, QPalette::ButtonText);
    QVERIFY(Pixels(colour) > 0);
    Button->setEnabled(false);
    // Zero requires the disabled caption and the button's background to be at least 100 away from
    // the colour, by the measure above.
    QCOMPARE(Pixels(colour), 0);
    QVERIFY(Pixels(Greyed) > 0);
    // Enabling the button again must bring the colour back, not leave the caption grey.
    Button->setEnabled(true);
    QVERIFY(Pixels(colour) > 0);
}

// Provides the application object that the widgets need and runs the private slots. The moc file
// is included below because the class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestLists)
#include "tst_lists.moc"
