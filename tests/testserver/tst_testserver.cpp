// The stand-in server, started as a process with --port 0, seen from raw loopback sockets.
#include "RawPeer.h"
#include "TestServerProcess.h"

#include <QStringEncoder>
#include <QtTest>
#include <memory>

using Fields = QList<QByteArray>;

namespace {

// Checks the server's line protocol field by field, from the handshake to dropped connections.
// Every data row gets a fresh server process from init, so renamed accounts and rooms never leak
// into the next one. The helpers build on each other: connected opens a socket, loggedIn adds the
// login, and inRoom enters a room and reads the lines that follow. Tests then read replies in
// order with next or ask, and often finish with nothingPending to show that no extra line came.
// Expected accented text goes through ansi, because the comparison is made on windows-1252 bytes.
QByteArray ansi(const char *utf8)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(QString::fromUtf8(utf8));
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name. QtTest runs init and
// cleanup around each row, not just around each function.
class TestServerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void announcesItsPort();
    void handshake_data();
    void handshake();
    void refusedProtocolClosesTheConnection();
    void login_data();
    void login();
    void personalSpace();
    void setRefusals_data();
    void setRefusals();
    void roomMembersAndLines_data();
    void roomMembersAndLines();
    void privateLineReachesBothSides();
    void privateNotices_data();
    void privateNotices();
    void ignoreTogglesStatusAndLines();
    void presenceChanges();
    void lists();
    void overlongLineDropsOnlyThatClient();
    void pingWhenAsked();

private:
    bool startServer(const QStringList &extra = {});
    std::unique_ptr<RawPeer> connected();
    std::unique_ptr<RawPeer> loggedIn(const QByteArray &nick);
    std::unique_ptr<RawPeer> inRoom(const QByteArray &nick, const QByteArray &room = {});

    // One object for the whole run, but the process behind it is started and stopped again for
    // each row.
    TestServerProcess m_server{QStringLiteral(PNX_TESTSERVER)};
};

// Starts the server with the four accounts the tests rely on. The text mixes a comment line, a CR
// LF ending, an empty line and accounts with missing trailing fields, so every test also depends
// on the server accepting those forms. Changing a field here changes expected replies below:
// alice's 25, F and Paris come back in her NEW lines.
bool TestServerTest::startServer(const QStringList &extra)
{
    // The version given here is what QUERY parlenox answers, and the tests pass the same "3.0" to
    // nothingPending; the two must stay equal.
    return m_server.start(
        "# nick\tpassword\tcategory\tspace\tnick change\tage\tsex\ttown\tprofile\n"
        "alice\tsecret\tF\t1\t1\t25\tF\tParis\t" +
            ansi("J'aime le thé.") +
            "\n"
            "bob\tsecret\tH\t1\t0\t30\tH\tLyon\r\n"
            "\n"
            "carol\tsecret\tX\t1\t1\n"
            "root\tsecret\tA\t0\t0\n",
        QStringList{"--version", "3.0"} + extra);
}

void TestServerTest::init()
{
    QVERIFY(startServer());
}

void TestServerTest::cleanup()
{
    m_server.stop();
}

// Returns null when the socket cannot be opened, so callers check the pointer before use. The
// caller owns the peer and must keep it alive for as long as the connection matters.
std::unique_ptr<RawPeer> TestServerTest::connected()
{
    auto peer = std::make_unique<RawPeer>();
    if (!peer->open(m_server.port()))
        return nullptr;
    return peer;
}

// Works only for accounts whose password is "secret", which holds for all those startServer
// creates. Registered or renamed users log in by hand with ask.
std::unique_ptr<RawPeer> TestServerTest::loggedIn(const QByteArray &nick)
{
    auto peer = connected();
    if (!peer || !peer->logIn(nick, "secret"))
        return nullptr;
    return peer;
}

// Returns once the user's own NEW line has been read, so the next line a test sees is news. If
// alice is already there when bob enters, the loop skips NEW alice and stops at NEW bob. Alice's
// peer also receives NEW bob, which the test has to read before anything else she gets.
std::unique_ptr<RawPeer> TestServerTest::inRoom(const QByteArray &nick, const QByteArray &room)
{
    auto peer = loggedIn(nick);
    if (!peer)
        return nullptr;
    // Without a room name, ENTER leads to the welcome room.
    peer->send(room.isEmpty() ? Fields{"ENTER"} : Fields{"ENTER", room});
    if (peer->next().value(0) != "JOINED")
        return nullptr;
    // The members present, the user last.
    for (Fields line = peer->next(); line.value(0) == "NEW"; line = peer->next()) {
        if (line.value(1) == nick)
            return peer;
    }
    // Reached when something other than NEW arrives before the user's own entry.
    return nullptr;
}

void TestServerTest::announcesItsPort()
{
    QVERIFY(m_server.listening().startsWith("listening on 127.0.0.1:"));
    QVERIFY(m_server.port() != 1771);
}

void TestServerTest::handshake_data()
{
    QTest::addColumn<Fields>("request");
    QTest::addColumn<Fields>("answer");

    QTest::newRow("protocol") << Fields{"PROTOCOL", "2.1"} << Fields{"ACK"};
    QTest::newRow("version") << Fields{"QUERY", "parlenox"} << Fields{"INFO", "3.0"};
    // The peer that asks is connected but not logged in, and is not counted.
    QTest::newRow("nobody yet") << Fields{"QUERY", "users"} << Fields{"INFO", "0"};
    QTest::newRow("unknown keyword")
        << Fields{"DANCE"} << Fields{"MSG", ansi("Commande inconnue : DANCE")};
    QTest::newRow("keyword case counts")
        << Fields{"ping"} << Fields{"MSG", ansi("Commande inconnue : ping")};
    // One empty field makes a line with nothing on it. The server answers it like any unknown
    // keyword, with an empty name after the colon.
    QTest::newRow("empty line") << Fields{""} << Fields{"MSG", ansi("Commande inconnue : ")};
    QTest::newRow("chat before login")
        << Fields{"WRITE", "P0", "hop"}
        << Fields{"MSG", ansi("Vous devez d'abord vous identifier.")};
}

void TestServerTest::handshake()
{
    QFETCH(Fields, request);
    QFETCH(Fields, answer);
    auto peer = connected();
    QVERIFY(peer);
    QCOMPARE(peer->ask(request), answer);
    peer->send({"PONG"}); // the keep-alive is taken without a word
    QVERIFY(peer->nothingPending("3.0"));
}

// Unlike the refusals in setRefusals, a wrong protocol version ends the connection. The reason
// must be there, but its wording is left open.
void TestServerTest::refusedProtocolClosesTheConnection()
{
    auto peer = connected();
    QVERIFY(peer);
    const Fields answer = peer->ask({"PROTOCOL", "2.0"});
    QCOMPARE(answer.value(0), "NAK");
    QVERIFY(!answer.value(1).isEmpty());
    QVERIFY(peer->closedByServer());
}

void TestServerTest::login_data()
{
    QTest::addColumn<Fields>("request");
    QTest::addColumn<bool>("aliceElsewhere");
    QTest::addColumn<QByteArray>("answer");
    // Only a fragment of the reason is compared, and it stays empty in rows that expect ACK.
    QTest::addColumn<QByteArray>("reasonPart");

    QTest::newRow("accepted") << Fields{"LOGIN", "alice", "secret"} << false << QByteArray("ACK")
                              << QByteArray();
    QTest::newRow("unknown nick") << Fields{"LOGIN", "zed", "secret"} << false << QByteArray("NAK")
                                  << ansi("Pseudo inconnu");
    QTest::newRow("wrong password") << Fields{"LOGIN", "alice", "Secret"} << false
                                    << QByteArray("NAK") << ansi("mot de passe incorrect");
    QTest::newRow("nick is case-sensitive") << Fields{"LOGIN", "Alice", "secret"} << false
                                            << QByteArray("NAK") << ansi("Pseudo inconnu");
    QTest::newRow("still connected") << Fields{"LOGIN", "alice", "secret"} << true
                                     << QByteArray("NAK") << ansi("encore connecté");
    QTest::newRow("sign-up accented nick")
        << Fields{"REGISTER", ansi("Zoé"), "pw1"} << false << QByteArray("ACK") << QByteArray();
    QTest::newRow("sign-up nick with a space") << Fields{"REGISTER", ansi("Zo é"), "pw1"} << false
                                               << QByteArray("NAK") << ansi("Pseudo invalide");
    QTest::newRow("sign-up accepted")
        << Fields{"REGISTER", "new_one", "pw1"} << false << QByteArray("ACK") << QByteArray();
    QTest::newRow("sign-up nick taken")
        << Fields{"REGISTER", "bob", "pw1"} << false << QByteArray("NAK") << ansi("déjà pris");
    // Two characters are refused here, while "pw1" with three is accepted in the rows above.
    QTest::newRow("sign-up short password") << Fields{"REGISTER", "new_one", "pw"} << false
                                            << QByteArray("NAK") << ansi("Mot de passe invalide");
}

void TestServerTest::login()
{
    QFETCH(Fields, request);
    QFETCH(bool, aliceElsewhere);
    QFETCH(QByteArray, answer);
    QFETCH(QByteArray, reasonPart);

    // Declared outside the if so that alice's connection lasts until the end of the test. Inside
    // the block it would close before the second login, and "still connected" would no longer
    // apply.
    std::unique_ptr<RawPeer> alice;
    if (aliceElsewhere) {
        alice = loggedIn("alice");
        QVERIFY(alice);
    }
    auto peer = connected();
    QVERIFY(peer);
    QCOMPARE(peer->ask({"PROTOCOL", "2.1"}), Fields{"ACK"});
    const Fields reply = peer->ask(request);
    QCOMPARE(reply.value(0), answer);
    // An empty reasonPart is contained in any text, so the rows expecting ACK pass this check
    // without a special case.
    QVERIFY2(reply.value(1).contains(reasonPart), reply.value(1).constData());
    // Registering creates the account without logging in, so LOGIN has to follow on the same
    // connection. The new account then reports category X with personal space and nick change both
    // allowed.
    if (request.first() == "REGISTER" && answer == "ACK") {
        QCOMPARE(peer->ask({"LOGIN", request[1], request[2]}), Fields{"ACK"});
        QCOMPARE(peer->ask({"QUERY", "ACCOUNT"}), (Fields{"INFO", "X", "1", "1"}));
    }
}

void TestServerTest::personalSpace()
{
    auto alice = loggedIn("alice");
    QVERIFY(alice);
    // The three values are category, personal space and nick change, taken from alice's account
    // line.
    QCOMPARE(alice->ask({"QUERY", "ACCOUNT"}), (Fields{"INFO", "F", "1", "1"}));
    QCOMPARE(alice->ask({"QUERY", "ASV"}), (Fields{"INFO", "25", "F", "Paris"}));
    QCOMPARE(alice->ask({"QUERY", "PROFILE"}), (Fields{"INFO", ansi("J'aime le thé.")}));

    // A changed sex changes what others see as the category; an empty age reads 0.
    QCOMPARE(alice->ask({"SET", "ASV", "", "X", ansi("Orléans")}), Fields{"ACK"});
    QCOMPARE(alice->ask({"SET", "PROFILE", "Rien."}), Fields{"ACK"});
    QCOMPARE(alice->ask({"QUERY", "ACCOUNT"}), (Fields{"INFO", "X", "1", "1"}));
    // The sex set above shows up as the category, and the age sent as an empty field is read back
    // as 0.
    QCOMPARE(alice->ask({"ASV-PROFILE", "alice"}),
             (Fields{"INFO", "alice", "0", "X", ansi("Orléans"), "Rien."}));
    // An unknown nick is no error: the reply holds the nick and no details.
    QCOMPARE(alice->ask({"ASV-PROFILE", "zed"}), (Fields{"INFO", "zed"}));

    QCOMPARE(alice->ask({"SET", "NICK", "alicia"}), Fields{"ACK"});
    QCOMPARE(alice->ask({"SET", "PASS", "other"}), Fields{"ACK"});
    // The old connection is dropped so that the new name can log in from another socket.
    alice->abort();
    auto renamed = connected();
    QVERIFY(renamed);
    // The refused login leaves the connection usable, and the next one succeeds on the same
    // socket. Both the new nick and the new password must have been kept after alice left.
    QCOMPARE(renamed->ask({"LOGIN", "alice", "secret"}).value(0), "NAK");
    QCOMPARE(renamed->ask({"LOGIN", "alicia", "other"}), Fields{"ACK"});
}

void TestServerTest::setRefusals_data()
{
    QTest::addColumn<QByteArray>("nick");
    QTest::addColumn<Fields>("request");

    QTest::newRow("nick taken") << QByteArray("alice") << Fields{"SET", "NICK", "carol"};
    QTest::newRow("nick invalid") << QByteArray("alice") << Fields{"SET", "NICK", "a b"};
    // Bob's account line has 0 for nick change, so even a free and valid nick is refused.
    QTest::newRow("nick change not allowed") << QByteArray("bob") << Fields{"SET", "NICK", "bobby"};
    QTest::newRow("empty password") << QByteArray("alice") << Fields{"SET", "PASS", ""};
    QTest::newRow("age not a number")
        << QByteArray("alice") << Fields{"SET", "ASV", "vingt", "F", "Paris"};
    // Root's account line has 0 for personal space.
    QTest::newRow("no personal space") << QByteArray("root") << Fields{"SET", "PROFILE", "x"};
}

void TestServerTest::setRefusals()
{
    QFETCH(QByteArray, nick);
    QFETCH(Fields, request);
    auto peer = loggedIn(nick);
    QVERIFY(peer);
    const Fields reply = peer->ask(request);
    QCOMPARE(reply.value(0), "NAK");
    // Any reason will do, as long as the user is told something.
    QVERIFY(!reply.value(1).isEmpty());
}

void TestServerTest::roomMembersAndLines_data()
{
    QTest::addColumn<Fields>("leaving"); // empty: the connection just drops

    QTest::newRow("quit") << Fields{"QUIT"};
    QTest::newRow("disconnect") << Fields{};
    QTest::newRow("joins another room") << Fields{"JOIN", "Ailleurs"};
    QTest::newRow("joins a private room") << Fields{"JOIN", "!secret"};
}

// However bob goes, alice must see the same thing: a single DEL and nothing more. The four rows
// differ only in how he leaves.
void TestServerTest::roomMembersAndLines()
{
    QFETCH(Fields, leaving);

    auto alice = loggedIn("alice");
    QVERIFY(alice);
    alice->send({"ENTER"});
    QCOMPARE(alice->next(), (Fields{"JOINED", "Bavardia Accueil"}));
    // After the nick come status, age, category and town. N is the ordinary status.
    QCOMPARE(alice->next(), (Fields{"NEW", "alice", "N", "25", "F", "Paris"}));

    auto bob = loggedIn("bob");
    QVERIFY(bob);
    bob->send({"ENTER", "Bavardia Accueil"});
    QCOMPARE(bob->next(), (Fields{"JOINED", "Bavardia Accueil"}));
    // A newcomer first gets the members already present, then himself. Alice, who was there
    // before, gets bob's entry alone.
    QCOMPARE(bob->next(), (Fields{"NEW", "alice", "N", "25", "F", "Paris"}));
    QCOMPARE(bob->next(), (Fields{"NEW", "bob", "N", "30", "H", "Lyon"}));
    QCOMPARE(alice->next(), (Fields{"NEW", "bob", "N", "30", "H", "Lyon"}));

    const Fields said{"RCV-WRITE", "alice", "F", "V5", ansi("Ça va ?")};
    alice->send({"WRITE", "V5", ansi("Ça va ?")});
    // The speaker receives her own line back, identical to the one bob gets, with the V5 style
    // passed on unchanged.
    QCOMPARE(alice->next(), said);
    QCOMPARE(bob->next(), said);

    if (leaving.isEmpty())
        bob->abort();
    else
        bob->send(leaving);
    QCOMPARE(alice->next(), (Fields{"DEL", "bob"}));
    // Alice is not told where bob went, not even in the rows where he joins another room.
    QVERIFY(alice->nothingPending("3.0"));
    // Only in the JOIN rows is bob still connected with lines to read. For the disconnect row the
    // list is empty, and value(0) then gives an empty array where an index would be out of range.
    if (leaving.value(0) == "JOIN") {
        QCOMPARE(bob->next(), (Fields{"JOINED", leaving[1]}));
        QCOMPARE(bob->next(), (Fields{"NEW", "bob", "N", "30", "H", "Lyon"}));
    }
}

// Neither user enters a room, so private lines need only a login. The field after the keyword is
// the other party as the receiver sees it, and the next one is the author. When alice writes to
// bob, she reads "bob, alice" and he reads "alice, alice".
void TestServerTest::privateLineReachesBothSides()
{
    auto alice = loggedIn("alice");
    auto bob = loggedIn("bob");
    QVERIFY(alice && bob);
    alice->send({"WRITEPV", "bob", "P2", "coucou"});
    QCOMPARE(alice->next(), (Fields{"RCV-WRITEPV", "bob", "alice", "F", "P2", "coucou"}));
    QCOMPARE(bob->next(), (Fields{"RCV-WRITEPV", "alice", "alice", "F", "P2", "coucou"}));
    bob->send({"WRITEPV", "alice", "C?", "salut"});
    QCOMPARE(bob->next(), (Fields{"RCV-WRITEPV", "alice", "bob", "H", "C?", "salut"}));
    QCOMPARE(alice->next(), (Fields{"RCV-WRITEPV", "bob", "bob", "H", "C?", "salut"}));
    QVERIFY(alice->nothingPending("3.0"));
}

void TestServerTest::privateNotices_data()
{
    QTest::addColumn<Fields>("bobFirst"); // what bob sends before alice writes to him
    QTest::addColumn<QByteArray>("partner");
    QTest::addColumn<bool>("delivered");
    QTest::addColumn<QByteArray>("notice"); // MSGPV text to alice, empty for none

    QTest::newRow("refuses dialogues") << Fields{"PV", "0"} << QByteArray("bob") << false
                                       << ansi("bob refuse les dialogues privés.");
    QTest::newRow("accepts dialogues")
        << Fields{"PV", "1"} << QByteArray("bob") << true << QByteArray();
    QTest::newRow("away") << Fields{"AWAY", "mange"} << QByteArray("bob") << true
                          << ansi("bob est absent : mange");
    QTest::newRow("present") << Fields{"AWAY"} << QByteArray("bob") << true << QByteArray();
    QTest::newRow("unknown partner")
        << Fields{} << QByteArray("zed") << false << ansi("zed n'est pas connecté.");
}

void TestServerTest::privateNotices()
{
    QFETCH(Fields, bobFirst);
    QFETCH(QByteArray, partner);
    QFETCH(bool, delivered);
    QFETCH(QByteArray, notice);

    auto alice = loggedIn("alice");
    auto bob = loggedIn("bob");
    QVERIFY(alice && bob);
    // The two sockets have no order between them, so alice may write only once the server has
    // handled bob's setting. The nothingPending exchange on bob's own connection makes sure of
    // that.
    if (!bobFirst.isEmpty()) {
        bob->send(bobFirst);
        QVERIFY(bob->nothingPending("3.0"));
    }
    alice->send({"WRITEPV", partner, "P0", "hello"});
    if (delivered) {
        QCOMPARE(alice->next(), (Fields{"RCV-WRITEPV", partner, "alice", "F", "P0", "hello"}));
        QCOMPARE(bob->next(), (Fields{"RCV-WRITEPV", "alice", "alice", "F", "P0", "hello"}));
    }
    // For an absent partner the line is delivered and the notice comes after alice's own copy. For
    // a refusal or an unknown nick, the notice is all she gets.
    if (!notice.isEmpty())
        QCOMPARE(alice->next(), (Fields{"MSGPV", partner, notice}));
    QVERIFY(alice->nothingPending("3.0"));
    QVERIFY(bob->nothingPending("3.0"));
}

void TestServerTest::ignoreTogglesStatusAndLines()
{
    auto alice = inRoom("alice");
    auto bob = inRoom("bob");
    QVERIFY(alice && bob);
    QCOMPARE(alice->next().value(1), "bob"); // his arrival

    QCOMPARE(alice->ask({"IGNORE", "bob"}), (Fields{"CHG", "bob", "I"}));
    bob->send({"WRITE", "P0", "psst"});
    QCOMPARE(bob->next(), (Fields{"RCV-WRITE", "bob", "H", "P0", "psst"}));
    bob->send({"WRITEPV", "alice", "P0", "psst"});
    // Bob gets his copy as if the line had been delivered, while alice receives nothing.
    QCOMPARE(bob->next().value(0), "RCV-WRITEPV");
    QVERIFY(alice->nothingPending("3.0"));

    QCOMPARE(alice->ask({"IGNORE", "bob"}), (Fields{"CHG", "bob", "N"}));
    bob->send({"WRITE", "P0", "re"});
    // The first line after the second IGNORE is "re", so what was said in between is lost, not
    // held back for later.
    QCOMPARE(alice->next(), (Fields{"RCV-WRITE", "bob", "H", "P0", "re"}));
}

void TestServerTest::presenceChanges()
{
    auto alice = inRoom("alice");
    QVERIFY(alice);
    auto root = loggedIn("root");
    QVERIFY(root);
    // Sent before ENTER, so that alice never sees an arrival.
    root->send({"VISIBLE", "0"});
    root->send({"ENTER"});
    QCOMPARE(root->next(), (Fields{"JOINED", "Bavardia Accueil"}));
    QCOMPARE(root->next(), (Fields{"NEW", "alice", "N", "25", "F", "Paris"}));
    // Root does see himself, with status V. His account line has no age or town, which gives 0 and
    // an empty field.
    QCOMPARE(root->next(), (Fields{"NEW", "root", "V", "0", "A", ""}));
    QVERIFY(alice->nothingPending("3.0")); // an invisible administrator is not shown

    alice->send({"AWAY", "occupé"});
    // The room learns the new status O, but not the reason given with AWAY.
    QCOMPARE(alice->next(), (Fields{"CHG", "alice", "O"}));
    QCOMPARE(root->next(), (Fields{"CHG", "alice", "O"}));
    alice->send({"VISIBLE", "-1"}); // not an administrator: nothing changes
    alice->send({"AWAY"});
    // This is the first line alice gets after her VISIBLE request, so the request was dropped
    // without a reply.
    QCOMPARE(alice->next(), (Fields{"CHG", "alice", "N"}));
    QCOMPARE(root->next(), (Fields{"CHG", "alice", "N"}));

    root->send({"VISIBLE", "1"});
    QCOMPARE(root->next(), (Fields{"CHG", "root", "N"}));
    // Root was already in his own list and gets a status change. Alice had never seen him, so for
    // her it is an arrival.
    QCOMPARE(alice->next(), (Fields{"NEW", "root", "N", "0", "A", ""}));
    root->send({"VISIBLE", "2"}); // "en civil": shown by sex, no longer as an administrator
    // The category changes from A to X, and members are told by a removal followed by a new entry.
    QCOMPARE(alice->next(), (Fields{"DEL", "root"}));
    QCOMPARE(alice->next(), (Fields{"NEW", "root", "N", "0", "X", ""}));
    root->send({"VISIBLE", "-1"});
    QCOMPARE(alice->next(), (Fields{"DEL", "root"}));
    QVERIFY(alice->nothingPending("3.0"));
}

void TestServerTest::lists()
{
    auto alice = inRoom("alice");
    auto bob = inRoom("bob", "!secret");
    auto carol = inRoom("carol", "Jardin");
    QVERIFY(alice && bob && carol);

    alice->send({"ENUM-C"});
    QCOMPARE(alice->next(), (Fields{"ENUM", "alice", "F", "25", "Paris", "Bavardia Accueil"}));
    // Other users see "!" in place of the private room's name.
    QCOMPARE(alice->next(), (Fields{"ENUM", "bob", "H", "30", "Lyon", "!"}));
    QCOMPARE(alice->next(), (Fields{"ENUM", "carol", "X", "0", "", "Jardin"}));
    QCOMPARE(alice->next(), Fields{"END-ENUM"});

    alice->send({"ENUM-S"});
    QCOMPARE(alice->next(), (Fields{"ENUM", "Bavardia Accueil", "1 personne"}));
    // The private room is left out of the room list, though bob is in it.
    QCOMPARE(alice->next(), (Fields{"ENUM", "Jardin", "1 personne"}));
    QCOMPARE(alice->next(), Fields{"END-ENUM"});

    // An emptied room is gone; the welcome room stays even when empty.
    carol->send({"JOIN", "Bavardia Accueil"});
    alice->send({"QUIT"});
    // Waiting for the close makes sure the server has taken alice's QUIT before bob asks for the
    // lists.
    QVERIFY(alice->closedByServer());
    bob->send({"ENUM-S"});
    // The one person counted is carol, who came over from Jardin.
    QCOMPARE(bob->next(), (Fields{"ENUM", "Bavardia Accueil", "1 personne"}));
    QCOMPARE(bob->next(), Fields{"END-ENUM"});
    QCOMPARE(bob->ask({"QUERY", "users"}), (Fields{"INFO", "2"}));
}

void TestServerTest::overlongLineDropsOnlyThatClient()
{
    auto alice = inRoom("alice");
    auto bob = inRoom("bob");
    QVERIFY(alice && bob);
    QCOMPARE(alice->next().value(1), "bob");

    // These 71,680 characters carry no line end, so the server has to give up on the length alone
    // without waiting for the line to finish.
    bob->sendRaw("WRITE\tP0\t" + QByteArray(70 * 1024, 'x'));
    QVERIFY(bob->closedByServer());
    // To the room this looks like any other departure, and nothing of the unfinished line reaches
    // alice.
    QCOMPARE(alice->next(), (Fields{"DEL", "bob"}));
    auto again = loggedIn("bob"); // his nick is free again
    QVERIFY(again);
    QVERIFY(alice->nothingPending("3.0"));
}

void TestServerTest::pingWhenAsked()
{
    // Stops the server that init has just started, since the ping interval is given on the command
    // line. The usual cleanup after the test then stops the second one.
    cleanup();
    QVERIFY(startServer({"--ping-seconds", "1"}));
    auto peer = connected();
    QVERIFY(peer);
    // The peer has sent nothing and is not logged in, yet it is pinged.
    QCOMPARE(peer->next(), Fields{"PING"});
}

// Sockets and a child process need an event loop but no display, so the variant without a GUI is
// enough.
QTEST_GUILESS_MAIN(TestServerTest)
#include "tst_testserver.moc"
