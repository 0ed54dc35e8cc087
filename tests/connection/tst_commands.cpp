// Every client line as it leaves the socket, with the guard and the pending flag it sets.
#include "AnsiText.h"
#include "LiveLink.h"

#include <QTest>
#include <memory>

using Op = std::function<void(RecordingLink &)>;
Q_DECLARE_METATYPE(Op)

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void modeFlag();

private:
    std::unique_ptr<LiveLink> live;
};

void TestCommands::init()
{
    live = std::make_unique<LiveLink>();
    QVERIFY(live->greet());
}

void TestCommands::cleanup()
{
    live.reset();
}

// state: pending flags set before the call ("A", "E", "I"), or "offline" for a connection that
// the transport does not count as up while its socket still is (so a line sent anyway shows).
// bytes: what reaches the server, nothing when refused. flags: the pending flags afterwards.
void TestCommands::lines_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<Op>("op");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<bool>("refusedAsBusy");

    auto row = [](const char *name, const char *state, Op op, const QByteArray &bytes,
                  const char *flags, bool refused = false) {
        QTest::newRow(name) << QString(state) << op << bytes << QString(flags) << refused;
    };

    // Send itself: absent and empty arguments.
    row(
        "Send QUERY users", "", [](auto &l) { l.Send("QUERY", "users"); }, "QUERY\tusers\r\n", "");
    row(
        "Send ALARM, five NoArg", "", [](auto &l) { l.Send("ALARM"); }, "ALARM\r\n", "");
    row(
        "Send NoArg between arguments skipped", "",
        [](auto &l) { l.Send("KICK", "bob", NoArg, NoArg, NoArg, "?"); }, "KICK\tbob\t?\r\n", "");
    row(
        "Send empty argument kept", "", [](auto &l) { l.Send("AWAY", ""); }, "AWAY\t\r\n", "");
    row(
        "Send skips the guard", "E", [](auto &l) { l.Send("WHO"); }, "WHO\r\n", "E");

    // The builders.
    row(
        "QueryVersion", "", [](auto &l) { l.QueryVersion(); }, "QUERY\tparlenox\r\n", "I");
    row(
        "QueryUserCount", "", [](auto &l) { l.QueryUserCount(); }, "QUERY\tusers\r\n", "I");
    row(
        "Register", "", [](auto &l) { l.Register("bob", "secret"); }, "REGISTER\tbob\tsecret\r\n",
        "A");
    row(
        "Login", "", [](auto &l) { l.Login("bob", "secret"); }, "LOGIN\tbob\tsecret\r\n", "A");
    row(
        "QueryAccount", "", [](auto &l) { l.QueryAccount(); }, "QUERY\tACCOUNT\r\n", "I");
    row(
        "QueryASV", "", [](auto &l) { l.QueryASV(); }, "QUERY\tASV\r\n", "I");
    row(
        "QueryProfile", "", [](auto &l) { l.QueryProfile(); }, "QUERY\tPROFILE\r\n", "I");
    row(
        "SetASV", "", [](auto &l) { l.SetASV("25", "H", "Paris"); }, "SET\tASV\t25\tH\tParis\r\n",
        "A");
    row(
        "SetProfile", "", [](auto &l) { l.SetProfile("Bonjour à tous"); },
        "SET\tPROFILE\tBonjour \xe0 tous\r\n", "A");
    row(
        "SetNick", "", [](auto &l) { l.SetNick("bobby"); }, "SET\tNICK\tbobby\r\n", "A");
    row(
        "SetPassword", "", [](auto &l) { l.SetPassword("neuf"); }, "SET\tPASS\tneuf\r\n", "A");
    row(
        "Enter", "", [](auto &l) { l.Enter("Accueil"); }, "ENTER\tAccueil\r\n", "");
    row(
        "Enter without room", "", [](auto &l) { l.Enter(""); }, "ENTER\r\n", "");
    row(
        "Write", "", [](auto &l) { l.Write("P0", "salut"); }, "WRITE\tP0\tsalut\r\n", "");
    row(
        "Write with a TAB in the text", "", [](auto &l) { l.Write("P0", "a\tb"); },
        "WRITE\tP0\ta\tb\r\n", "");
    row(
        "WritePV", "", [](auto &l) { l.WritePV("bob", "M3", "coucou"); },
        "WRITEPV\tbob\tM3\tcoucou\r\n", "");
    row(
        "ClosePV", "", [](auto &l) { l.ClosePV("bob"); }, "CLOSEPV\tbob\r\n", "");
    row(
        "Ignore", "", [](auto &l) { l.Ignore("bob"); }, "IGNORE\tbob\r\n", "");
    row(
        "QueryASVProfile", "", [](auto &l) { l.QueryASVProfile("bob"); }, "ASV-PROFILE\tbob\r\n",
        "I");
    row(
        "Join", "", [](auto &l) { l.Join("!secret"); }, "JOIN\t!secret\r\n", "");
    row(
        "Join without room", "", [](auto &l) { l.Join(""); }, "JOIN\t\r\n", "");
    row(
        "SetAway", "", [](auto &l) { l.SetAway("parti", true); }, "AWAY\tparti\r\n", "");
    row(
        "SetAway without text", "", [](auto &l) { l.SetAway("", false); }, "AWAY\t\r\n", "");
    row(
        "ClearAway", "", [](auto &l) { l.ClearAway(); }, "AWAY\r\n", "");
    row(
        "SetRefusePV refused", "", [](auto &l) { l.SetRefusePV(true); }, "PV\t0\r\n", "");
    row(
        "SetRefusePV accepted", "", [](auto &l) { l.SetRefusePV(false); }, "PV\t1\r\n", "");
    row(
        "SendAlarm", "", [](auto &l) { l.SendAlarm(); }, "ALARM\r\n", "");
    row(
        "EnumConnected", "", [](auto &l) { l.EnumConnected(); }, "ENUM-C\r\n", "E");
    row(
        "EnumRooms", "", [](auto &l) { l.EnumRooms(); }, "ENUM-S\r\n", "E");
    row(
        "Quit", "", [](auto &l) { l.Quit(); }, "QUIT\r\n", "");
    row(
        "ModeOp plus", "", [](auto &l) { l.ModeOp("bob", true); }, "MODE\t+o\tbob\r\n", "");
    row(
        "ModeBan minus", "", [](auto &l) { l.ModeBan("bob", false); }, "MODE\t-b\tbob\r\n", "");
    row(
        "ModeLock minus", "", [](auto &l) { l.ModeLock(false); }, "MODE\t-l\r\n", "");
    row(
        "ModeMute plus", "", [](auto &l) { l.ModeMute(true); }, "MODE\t+m\r\n", "");
    row(
        "KickFromRoom", "", [](auto &l) { l.KickFromRoom("bob", ""); }, "KICK\tbob\r\n", "");
    row(
        "KickFromRoom from the room only", "", [](auto &l) { l.KickFromRoom("bob", "-"); },
        "KICK\tbob\t-\r\n", "");
    row(
        "Kick", "", [](auto &l) { l.Kick("bob", ""); }, "KICK\tbob\r\n", "");
    row(
        "Kick silently", "", [](auto &l) { l.Kick("bob", "?"); }, "KICK\tbob\t?\r\n", "");
    row(
        "SetVisible super-invisible", "", [](auto &l) { l.SetVisible(-1); }, "VISIBLE\t-1\r\n", "");
    row(
        "SetVisible en civil", "", [](auto &l) { l.SetVisible(2); }, "VISIBLE\t2\r\n", "");
    row(
        "Ban closing the account", "", [](auto &l) { l.Ban("bob", 0, true); }, "BAN\tbob\t!0\r\n",
        "");
    row(
        "Ban for minutes", "", [](auto &l) { l.Ban("bob", 20, false); }, "BAN\tbob\t20\r\n", "");
    row(
        "SuperIgnore", "", [](auto &l) { l.SuperIgnore("bob"); }, "SUPER-IGNORE\tbob\r\n", "");
    row(
        "WriteMods", "", [](auto &l) { l.WriteMods("réunion"); }, "WRITE-MODS\tr\xe9union\r\n", "");
    row(
        "WriteAdmins", "", [](auto &l) { l.WriteAdmins("note"); }, "WRITE-ADMINS\tnote\r\n", "");
    row(
        "WriteInfos", "", [](auto &l) { l.WriteInfos("à tous"); }, "WRITE-INFOS\t\xe0 tous\r\n",
        "");
    row(
        "OpenConsole", "", [](auto &l) { l.OpenConsole(); }, "CONSOLE\r\n", "");
    row(
        "SendKeepAlive", "", [](auto &l) { l.SendKeepAlive(); }, "PONG\r\n", "");

    // The guard.
    row(
        "Write while enumerating", "E", [](auto &l) { l.Write("P0", "x"); }, "", "E", true);
    row(
        "Write while offline", "offline", [](auto &l) { l.Write("P0", "x"); }, "", "");
    row(
        "Login while an INFO is due", "I", [](auto &l) { l.Login("bob", "x"); }, "", "I", true);
    row(
        "QueryVersion while an ACK is due", "A", [](auto &l) { l.QueryVersion(); }, "", "A", true);
    row(
        "EnumRooms while enumerating", "E", [](auto &l) { l.EnumRooms(); }, "", "E", true);
    row(
        "Kick while an INFO is due", "I", [](auto &l) { l.Kick("bob", "?"); }, "", "I", true);
    row(
        "Quit while an ACK is due", "A", [](auto &l) { l.Quit(); }, "QUIT\r\n", "A");
    row(
        "ModeOp while enumerating", "E", [](auto &l) { l.ModeOp("bob", true); },
        "MODE\t+o\tbob\r\n", "E");
    row(
        "KickFromRoom while an INFO is due", "I", [](auto &l) { l.KickFromRoom("bob", "?"); },
        "KICK\tbob\t?\r\n", "I");
    row(
        "SendKeepAlive while an INFO is due", "I", [](auto &l) { l.SendKeepAlive(); }, "", "I");
    row(
        "SendKeepAlive does not look at Connected", "offline", [](auto &l) { l.SendKeepAlive(); },
        "PONG\r\n", "");
}

void TestCommands::lines()
{
    QFETCH(QString, state);
    QFETCH(Op, op);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, flags);
    QFETCH(bool, refusedAsBusy);
    RecordingLink &link = live->link;
    link.setFlags(state);
    link.Connected = state != "offline";

    op(link);

    QCOMPARE(link.flags(), flags);
    QCOMPARE(link.events, refusedAsBusy ? QStringList{"RequestPending"} : QStringList());
    // The last line sent is the one that went out, or still the greeting's "PROTOCOL".
    const QByteArrayList sent = bytes.chopped(bytes.isEmpty() ? 0 : 2).split('\t');
    QCOMPARE(link.LastCommand, bytes.isEmpty() ? QString("PROTOCOL") : QString(sent[0]));
    QCOMPARE(link.LastArg,
             bytes.isEmpty() ? QString("2.1") : (sent.size() > 1 ? FromAnsi(sent[1]) : NoArg));
    // A line sent after it shows that nothing else went out.
    link.Connected = true;
    link.Send("MARK");
    QVERIFY(live->server.waitForLine(bytes.count("\r\n") + 1));
    QCOMPARE(live->server.raw(), bytes + "MARK\r\n");
}

void TestCommands::modeFlag()
{
    QString flag = "unchanged";
    MakeModeFlag(u'b', true, flag);
    QCOMPARE(flag, "+b");
    MakeModeFlag(u'm', false, flag);
    QCOMPARE(flag, "-m");
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
