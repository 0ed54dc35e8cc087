// The stand-in server's answers to the staff's lines, seen from raw loopback clients: rights,
// room moderators and modes, expelling, banning, super-ignoring, staff notices and the alert.
#include "RawPeer.h"
#include "TestServerProcess.h"

#include <QStringEncoder>
#include <QtTest>
#include <memory>

using Fields = QList<QByteArray>;

namespace {

// Encodes a UTF-8 literal the way the server sends its text, one windows-1252 byte per letter: "é"
// is two bytes in this source but the single byte E9 in the result. Without this step no
// comparison with an accented notice could match.
QByteArray ansi(const char *utf8)
{
    return QStringEncoder("windows-1252").encode(QString::fromUtf8(utf8));
}

// Builds the whole line expected for a server notice, the command "MSG" followed by the encoded
// text as its single argument.
Fields notice(const char *utf8)
{
    return {"MSG", ansi(utf8)};
}

} // namespace

// Drives a real server process with several raw clients and compares the lines each of them
// receives. Qt Test calls init() and cleanup() around every test function and data row, so each
// starts on a fresh process with the same accounts. The tests log clients in through inRoom(),
// drain what the entering of others has queued, send one staff command, then look at what the
// sender, the target and the onlookers were told.
class TestServerModeration : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void refusedWithoutRights_data();
    void refusedWithoutRights();
    void appointedModerator();
    void lockedRoom();
    void roomModeratorKicksFromRoom();
    void adminKicksFromService();
    void bans_data();
    void bans();
    void superIgnore();
    void staffNotices();
    void alarmReachesStaff();

private:
    // Gives a null pointer when connecting or logging in fails, so callers have to check the
    // result before using it.
    std::unique_ptr<RawPeer> loggedIn(const QByteArray &nick);
    // Logged in and in the room, with the lines of entering read.
    std::unique_ptr<RawPeer> inRoom(const QByteArray &nick, const QByteArray &room = {});

    TestServerProcess m_server{QStringLiteral(PNX_TESTSERVER)};
};

void TestServerModeration::init()
{
    // One account per line, with tab-separated fields starting with nick and password. The fourth
    // letter field seen by the tests is "M" for mod, who can moderate rooms, and "A" for root and
    // chef, who have the administrators' commands. The second administrator is there for bans(),
    // which needs one who is not yet connected.
    QVERIFY(m_server.start("alice\tsecret\tF\t1\t1\t25\tF\tParis\n"
                           "bob\tsecret\tH\t1\t1\t30\tH\tLyon\n"
                           "mod\tsecret\tM\t0\t0\n"
                           "root\tsecret\tA\t0\t0\n"
                           "chef\tsecret\tA\t0\t0\n"));
}

void TestServerModeration::cleanup()
{
    // The clients are locals of the test function, so they are already destroyed when the server
    // is stopped, even after a failed check has returned early.
    m_server.stop();
}

std::unique_ptr<RawPeer> TestServerModeration::loggedIn(const QByteArray &nick)
{
    auto client = std::make_unique<RawPeer>();
    // The login is tried only once the connection is open. All the accounts share the same
    // password, which is why the nick alone is enough here.
    if (!client->open(m_server.port()) || !client->logIn(nick, "secret"))
        return nullptr;
    return client;
}

std::unique_ptr<RawPeer> TestServerModeration::inRoom(const QByteArray &nick,
                                                      const QByteArray &room)
{
    auto client = loggedIn(nick);
    if (!client)
        return nullptr;
    // With no room given, ENTER goes out without an argument and the client lands in the welcome
    // room. With one, as in inRoom("mod", "Cave"), the name is added as a second field.
    client->send(room.isEmpty() ? Fields{"ENTER"} : Fields{"ENTER", room});
    // Reads away the lines caused by entering, so that a later exact comparison sees only what the
    // test itself provoked.
    client->drain("2.7");
    return client;
}

void TestServerModeration::refusedWithoutRights_data()
{
    QTest::addColumn<Fields>("line");
    QTest::addColumn<Fields>("answer");
    const Fields NoRights = notice("Vous n'avez pas les droits nécessaires.");
    const Fields NotModerator = notice("Vous n'êtes pas modérateur de ce salon.");
    // MODE is refused in terms of the room, since a member can be made moderator of one. The
    // commands from KICK down are refused for lack of rights in general, hence the two different
    // answers.
    QTest::newRow("appoint") << Fields{"MODE", "+o", "bob"} << NotModerator;
    QTest::newRow("lock") << Fields{"MODE", "+l"} << NotModerator;
    QTest::newRow("kick") << Fields{"KICK", "bob"} << NoRights;
    QTest::newRow("ban") << Fields{"BAN", "bob", "20"} << NoRights;
    QTest::newRow("super-ignore") << Fields{"SUPER-IGNORE", "bob"} << NoRights;
    QTest::newRow("to the moderators") << Fields{"WRITE-MODS", "a"} << NoRights;
    QTest::newRow("to the administrators") << Fields{"WRITE-ADMINS", "a"} << NoRights;
    QTest::newRow("to everybody") << Fields{"WRITE-INFOS", "a"} << NoRights;
    QTest::newRow("console") << Fields{"CONSOLE"} << NoRights;
}

void TestServerModeration::refusedWithoutRights()
{
    QFETCH(Fields, line);
    QFETCH(Fields, answer);
    auto alice = inRoom("alice");
    auto bob = inRoom("bob");
    QVERIFY(alice && bob);
    // Bob came in after alice's own entering lines were read, so his arrival is still queued for
    // her and would spoil the exact comparison below.
    alice->drain("2.7");
    alice->send(line);
    // The list must hold the refusal and nothing else, which also excludes a partial effect
    // announced to the sender.
    QCOMPARE(alice->drain("2.7"), QList<Fields>{answer});
    // Bob is the target in several rows and an onlooker in the others. In both cases a refused
    // command has to leave him without a line.
    QVERIFY(bob->drain("2.7").isEmpty());
}

// An appointed member shows as "M" to the room and may then mute it; the others fall silent.
void TestServerModeration::appointedModerator()
{
    auto root = inRoom("root");
    auto alice = inRoom("alice");
    auto bob = inRoom("bob");
    QVERIFY(root && alice && bob);
    root->send({"MODE", "+o", "bob"});
    // The room learns of the new rank through a second NEW line for a member already present: the
    // fifth field goes from "H" to "M", the rest is unchanged.
    QVERIFY(alice->waitFor({"NEW", "bob", "N", "30", "M", "Lyon"}));
    QVERIFY(alice->waitFor(notice("bob a été nommé modérateur par root.")));
    QVERIFY(bob->waitFor({"NEW", "bob", "N", "30", "M", "Lyon"}));

    // Bob's account is an ordinary one, so this succeeds only through the appointment just made.
    bob->send({"MODE", "+m"});
    QVERIFY(alice->waitFor(notice("Le mode muet est activé par bob.")));
    alice->send({"WRITE", "P0", "hop"});
    QVERIFY(alice->waitFor(
        notice("Le salon est en mode muet : seuls les modérateurs peuvent parler.")));
    // The same WRITE that was refused to alice passes for bob, and reaches her with "M" as his
    // rank.
    bob->send({"WRITE", "P0", "silence"});
    QVERIFY(alice->waitFor({"RCV-WRITE", "bob", "M", "P0", "silence"}));

    root->send({"MODE", "-o", "bob"});
    QVERIFY(bob->waitFor({"NEW", "bob", "N", "30", "H", "Lyon"}));
    // Clears whatever else the dismissal sent to bob, so the refusal of his next command can be
    // compared on its own.
    bob->drain("2.7");
    bob->send({"MODE", "-m"});
    QCOMPARE(bob->drain("2.7"), QList<Fields>{notice("Vous n'êtes pas modérateur de ce salon.")});
}

void TestServerModeration::lockedRoom()
{
    auto mod = inRoom("mod", "Cave");
    QVERIFY(mod);
    // Mod needs no appointment to do this, unlike bob in appointedModerator().
    mod->send({"MODE", "+l"});
    QVERIFY(mod->waitFor(notice("Le salon est verrouillé par mod.")));
    auto alice = inRoom("alice");
    QVERIFY(alice);
    alice->send({"JOIN", "Cave"});
    // The refusal is the only answer: no JOINED line comes, so alice stays where she was.
    QCOMPARE(alice->drain("2.7"), QList<Fields>{notice("Le salon Cave est verrouillé.")});
    auto root = inRoom("root");
    // An administrator passes the lock that has just stopped alice.
    root->send({"JOIN", "Cave"});
    QVERIFY(root->waitFor({"JOINED", "Cave"}));
}

// A room moderator's KICK takes the member out of the room, back to the welcome room.
void TestServerModeration::roomModeratorKicksFromRoom()
{
    auto mod = inRoom("mod", "Cave");
    auto alice = inRoom("alice", "Cave");
    auto bob = inRoom("bob", "Cave");
    QVERIFY(mod && alice && bob);
    mod->drain("2.7");
    mod->send({"KICK", "alice"});
    QVERIFY(alice->waitFor(notice("Vous avez été éjecté du salon Cave par mod.")));
    // The connection stays open after this kind of expelling, and the member is moved rather than
    // disconnected.
    QVERIFY(alice->waitFor({"JOINED", "Bavardia Accueil"}));
    QList<Fields> seen;
    // The list collects the lines read on the way to the match, the match included. Finding the
    // notice in it therefore also proves that the room was told no later than the DEL line.
    QVERIFY(mod->waitFor({"DEL", "alice"}, &seen));
    QVERIFY(seen.contains(notice("alice a été éjecté du salon par mod.")));
    // Options are the administrators' own.
    mod->drain("2.7");
    mod->send({"KICK", "bob", "*"});
    // The option is refused as a whole. A plain KICK from mod would have worked, but here no DEL
    // for bob may follow the refusal.
    QCOMPARE(mod->drain("2.7"), QList<Fields>{notice("Option réservée aux administrateurs : *")});
}

void TestServerModeration::adminKicksFromService()
{
    auto root = inRoom("root");
    auto alice = inRoom("alice");
    auto bob = inRoom("bob");
    QVERIFY(root && alice && bob);
    // The same command as in roomModeratorKicksFromRoom(), but sent by an administrator it ends
    // the connection instead of changing the room.
    root->send({"KICK", "bob"});
    QVERIFY(bob->waitFor(notice("Vous avez été éjecté du serveur par root.")));
    // Uses next() and not waitFor(), so CLOSE has to come directly after the notice, with nothing
    // in between.
    QCOMPARE(bob->next(), Fields{"CLOSE"});
    QVERIFY(bob->closedByServer());
    QList<Fields> seen;
    QVERIFY(alice->waitFor({"DEL", "bob"}, &seen));
    QVERIFY(seen.contains(notice("bob a été éjecté par root.")));

    // Silently: the room is not told, the administrator is.
    root->drain("2.7");
    root->send({"KICK", "alice", "?"});
    QVERIFY(root->waitFor(notice("alice a été éjecté silencieusement.")));
    QVERIFY(alice->waitFor({"CLOSE"}));
}

void TestServerModeration::bans_data()
{
    QTest::addColumn<QByteArray>("length");
    QTest::addColumn<QByteArray>("told");
    QTest::addColumn<QByteArray>("refusal");
    // A plain number bans for that many minutes. A leading "!" closes the account, and the number
    // after it then decides about the address: 0 leaves it free, 240 bans it too.
    QTest::newRow("20 minutes") << QByteArray("20") << ansi("bob est banni pour 20 minutes.")
                                << ansi("Ce compte est banni pour le moment.");
    QTest::newRow("closed, no IP ban")
        << QByteArray("!0") << ansi("Le compte bob est fermé.") << ansi("Ce compte a été fermé.");
    QTest::newRow("closed with an IP ban")
        << QByteArray("!240") << ansi("Le compte bob est fermé.") << ansi("Ce compte a été fermé.");
}

void TestServerModeration::bans()
{
    QFETCH(QByteArray, length);
    QFETCH(QByteArray, told);
    QFETCH(QByteArray, refusal);
    auto root = inRoom("root");
    auto bob = inRoom("bob");
    QVERIFY(root && bob);
    root->send({"BAN", "bob", length});
    QVERIFY(root->waitFor({"MSG", told}));
    QVERIFY(bob->waitFor({"CLOSE"}));
    QVERIFY(bob->closedByServer());

    // The handshake is written out by hand because the refusal line itself is under test, and
    // loggedIn() would only give a null pointer.
    auto again = std::make_unique<RawPeer>();
    QVERIFY(again->open(m_server.port()));
    again->send({"PROTOCOL", "2.1"});
    QCOMPARE(again->next(), Fields{"ACK"});
    again->send({"LOGIN", "bob", "secret"});
    QCOMPARE(again->next(), (Fields{"NAK", refusal}));
    // An IP ban keeps other members of that address out too, never an administrator.
    const bool addressBanned = length == "20" || length == "!240";
    auto alice = std::make_unique<RawPeer>();
    QVERIFY(alice->open(m_server.port()));
    alice->send({"PROTOCOL", "2.1"});
    QCOMPARE(alice->next(), Fields{"ACK"});
    alice->send({"LOGIN", "alice", "secret"});
    const Fields Expected = addressBanned
                                ? Fields{"NAK", ansi("Votre adresse est bannie pour le moment.")}
                                : Fields{"ACK"};
    QCOMPARE(alice->next(), Expected);
    // Chef logs in from the same address in each row, which shows that the address ban spares
    // administrators.
    QVERIFY(loggedIn("chef"));
}

void TestServerModeration::superIgnore()
{
    auto root = inRoom("root");
    auto alice = inRoom("alice");
    auto bob = inRoom("bob");
    QVERIFY(root && alice && bob);
    root->send({"SUPER-IGNORE", "bob"});
    QVERIFY(root->waitFor({"CHG", "bob", "i"}));
    QVERIFY(root->waitFor(notice("bob a été super-ignoré par root.")));
    bob->send({"WRITE", "P0", "spam"});
    // Bob gets his own line back as usual, so nothing tells him that the others no longer read
    // him.
    QVERIFY(bob->waitFor({"RCV-WRITE", "bob", "H", "P0", "spam"}));
    QVERIFY(root->waitFor({"RCV-WRITE", "bob", "H", "P0", "spam"}));
    // Checked after bob and root have their copies, when the server has already dealt with the
    // line.
    QVERIFY(!alice->drain("2.7").contains(Fields{"RCV-WRITE", "bob", "H", "P0", "spam"}));

    // The same command sent again lifts the measure, and the state in the CHG line goes from "i"
    // back to "N".
    root->send({"SUPER-IGNORE", "bob"});
    QVERIFY(root->waitFor({"CHG", "bob", "N"}));
    QVERIFY(root->waitFor(notice("Le super-ignore de bob a été levé par root.")));
}

void TestServerModeration::staffNotices()
{
    auto root = inRoom("root");
    auto mod = inRoom("mod");
    auto alice = inRoom("alice");
    QVERIFY(root && mod && alice);
    // Root and mod have the arrivals of later members in their queues. Alice came last and was
    // drained on entering, so hers is already empty.
    root->drain("2.7");
    mod->drain("2.7");
    root->send({"WRITE-MODS", ansi("réunion")});
    root->send({"WRITE-ADMINS", "a"});
    // Sent last on purpose: everybody receives it, so it marks the end of the lines to read for
    // mod and alice below.
    root->send({"WRITE-INFOS", "b"});
    const Fields Mods{"MSG", ansi("[Mods] root > réunion")};
    const Fields Admins{"MSG", "[Admins] root > a"};
    const Fields Infos{"MSG", "[Infos] root > b"};
    // The sender gets a copy of each of the three notices, in the order they were sent.
    QCOMPARE(root->drain("2.7"), (QList<Fields>{Mods, Admins, Infos}));
    // Each client's lines come in the order the server wrote them.
    QList<Fields> seen;
    QVERIFY(mod->waitFor(Infos, &seen));
    // The administrators' notice was sent between these two, so had mod been given it, it would
    // stand in the middle of this list.
    QCOMPARE(seen, (QList<Fields>{Mods, Infos}));
    seen.clear();
    QVERIFY(alice->waitFor(Infos, &seen));
    QCOMPARE(seen, QList<Fields>{Infos});
}

void TestServerModeration::alarmReachesStaff()
{
    auto root = inRoom("root");
    auto mod = inRoom("mod");
    auto alice = inRoom("alice");
    QVERIFY(root && mod && alice);
    alice->send({"ALARM"});
    const Fields Alert =
        notice("Alerte ! alice signale un problème dans le salon Bavardia Accueil.");
    QVERIFY(root->waitFor(Alert));
    QVERIFY(mod->waitFor(Alert));
    // The alert goes to the staff alone, and the member who raised it gets no confirmation.
    QVERIFY(alice->drain("2.7").isEmpty());
}

QTEST_MAIN(TestServerModeration)
#include "tst_servermoderation.moc"
