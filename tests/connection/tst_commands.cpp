// Every client line as it leaves the socket, with the guard and the pending flag it sets.
#include "AnsiText.h"
#include "BufferSocket.h"
#include "LiveLink.h"

#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;

// Returns what the request says of its line: whether it went out.
using Op = std::function<bool(RecordingLink &)>;
// Declares the std::function alias to Qt's meta-type system, through which addColumn and QFETCH
// store and hand back the callables of the table.
Q_DECLARE_METATYPE(Op)

// A request given its text arguments in order.
using Builder = std::function<bool(RecordingLink &, const QStringList &)>;
Q_DECLARE_METATYPE(Builder)

class TestCommands : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls init and cleanup by name around each data row, not once for the class, so a row
    // inherits no flag, event or sent line from the row before it.
    void init();
    void cleanup();
    void lines_data();
    void lines();
    void everyFieldInItsPlace_data();
    void everyFieldInItsPlace();
    void modeFlag();
    void lineNoSocketTakes();

private:
    std::unique_ptr<LiveLink> live;
};

// Builds a new connection and runs the real greeting over it. After greet the event list and the
// server's lines are empty, but the link still remembers "PROTOCOL" and "2.1" as its last command
// and argument, and lines() relies on that for refused requests.
void TestCommands::init()
{
    live = std::make_unique<LiveLink>();
    // A failed check in init makes QtTest skip the row, so no test body runs on a connection that
    // was not greeted.
    QVERIFY(live->greet());
}

// Runs even when the row failed. Resetting destroys the members of LiveLink in reverse order: the
// link first, then the server, then the temporary settings that pointed to it.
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
    // True where the refusal must raise RequestPending. It is a column of its own because a
    // request can also be refused silently, as the offline Write and the held-back SendKeepAlive
    // are.
    QTest::addColumn<bool>("refusedAsBusy");

    // Adds one table row. The generic lambdas below become an Op here, which fixes their parameter
    // to RecordingLink. The values must be streamed in the order of the addColumn calls above.
    auto row = [](const char *name, const char *state, Op op, const QByteArray &bytes,
                  const char *flags, bool refused = false) {
        QTest::newRow(name) << QString(state) << op << bytes << QString(flags) << refused;
    };

    // Send itself: absent and empty arguments.
    row(
        "Send QUERY users", "", [](auto &l) { return l.Send("QUERY", "users"); },
        "QUERY\tusers\r\n", "");
    row(
        "Send ALARM, five NoArg", "", [](auto &l) { return l.Send("ALARM"); }, "ALARM\r\n", "");
    // A skipped argument leaves no empty field behind: "?" is the fifth argument but lands right
    // after "bob", so NoArg cannot be used to hold a position open.
    row(
        "Send NoArg between arguments skipped", "",
        [](auto &l) { return l.Send("KICK", "bob", NoArg, NoArg, NoArg, "?"); }, "KICK\tbob\t?\r\n",
        "");
    // An empty string is a present argument, so the TAB before it is still written. "AWAY" with
    // and without that TAB are two different lines, as the SetAway and ClearAway rows show.
    row(
        "Send empty argument kept", "", [](auto &l) { return l.Send("AWAY", ""); }, "AWAY\t\r\n",
        "");
    // Send neither looks at the pending flags nor changes them; setting a flag is left to the
    // builders, as the two "QUERY users" rows show: Send leaves no flag, QueryUserCount leaves
    // "I".
    row(
        "Send skips the guard", "E", [](auto &l) { return l.Send("WHO"); }, "WHO\r\n", "E");

    // No field holds a TAB or a line break, whichever field and whichever line: each becomes a
    // space (a CR LF pair one space), and an argument that is exactly NoArg is still left out.
    row(
        "pasted CR LF and a command", "", [](auto &l) { return l.Write("P0", "salut\r\nQUIT"); },
        "WRITE\tP0\tsalut QUIT\r\n", "");
    row(
        "pasted LF and a password change", "",
        [](auto &l) { return l.Write("P0", "x\nSET\tPASS\tpirate"); },
        "WRITE\tP0\tx SET PASS pirate\r\n", "");
    // Traced: the lone CR gives one space; CR CR LF gives two, one for the first CR and one for
    // the CR LF pair; U+2028 and U+2029 give one each. Hence the double space between b and c.
    row(
        "lone CR, CR CR LF and line separators", "",
        [](auto &l) { return l.Write("P0", u"a\rb\r\r\nc\u2028d\u2029e"_s); },
        "WRITE\tP0\ta b  c d e\r\n", "");
    // The replacement neither trims nor merges: two TABs and an LF give three spaces, and the
    // field stays present.
    row(
        "TABs and line breaks only", "", [](auto &l) { return l.SetAway("\t\t\n", true); },
        "AWAY\t   \r\n", "");
    row(
        "nick of a login", "", [](auto &l) { return l.Login("bob\tADMIN", "pw"); },
        "LOGIN\tbob ADMIN\tpw\r\n", "A");
    row(
        "password of a login", "", [](auto &l) { return l.Login("bob", "p\tw\r\nQUIT"); },
        "LOGIN\tbob\tp w QUIT\r\n", "A");
    row(
        "password of a sign-up", "", [](auto &l) { return l.Register("bob", "a\nb"); },
        "REGISTER\tbob\ta b\r\n", "A");
    row(
        "new password", "", [](auto &l) { return l.SetPassword("neuf\r\nQUIT"); },
        "SET\tPASS\tneuf QUIT\r\n", "A");
    row(
        "partner and style code", "", [](auto &l) { return l.WritePV("bo\nb", "P\t", "t\rx"); },
        "WRITEPV\tbo b\tP \tt x\r\n", "");
    row(
        "every field of SET ASV", "", [](auto &l) { return l.SetASV("2\t5", "H\n", "Pa\r\nris"); },
        "SET\tASV\t2 5\tH \tPa ris\r\n", "A");
    row(
        "staff message", "", [](auto &l) { return l.WriteMods("a\r\nWRITE-INFOS\tb"); },
        "WRITE-MODS\ta WRITE-INFOS b\r\n", "");
    // The keyword passes through the same replacement as the arguments, so a typed command cannot
    // start a second line either.
    row(
        "raw line: keyword and both arguments", "",
        [](auto &l) { return l.Send("KICK\nQUIT", "X\tY", "?\r\nBAN"); },
        "KICK QUIT\tX Y\t? BAN\r\n", "");
    row(
        "fifth argument", "", [](auto &l) { return l.Send("X", "1", "2", "3", "4", "5\n6"); },
        "X\t1\t2\t3\t4\t5 6\r\n", "");
    row(
        "an argument of two TABs is not NoArg", "", [](auto &l) { return l.Send("X", "\t\t"); },
        "X\t  \r\n", "");
    // Each character the code page lacks becomes one question mark, including the emoji, which
    // takes two UTF-16 units. The expected literal is cut in two because a compiler that honours
    // trigraphs would read two question marks followed by an exclamation mark as a vertical bar.
    row(
        "characters outside the code page", "",
        [](auto &l) { return l.Write("P0", u"\u0141\U0001F600!"_s); },
        "WRITE\tP0\t?"
        "?!\r\n",
        "");

    // The builders.
    row(
        "QueryVersion", "", [](auto &l) { return l.QueryVersion(); }, "QUERY\tparlenox\r\n", "I");
    // The same bytes as the first row of the table, but sent through the builder, which also
    // records that an INFO is due.
    row(
        "QueryUserCount", "", [](auto &l) { return l.QueryUserCount(); }, "QUERY\tusers\r\n", "I");
    row(
        "Register", "", [](auto &l) { return l.Register("bob", "secret"); },
        "REGISTER\tbob\tsecret\r\n", "A");
    row(
        "Login", "", [](auto &l) { return l.Login("bob", "secret"); }, "LOGIN\tbob\tsecret\r\n",
        "A");
    row(
        "QueryAccount", "", [](auto &l) { return l.QueryAccount(); }, "QUERY\tACCOUNT\r\n", "I");
    row(
        "QueryASV", "", [](auto &l) { return l.QueryASV(); }, "QUERY\tASV\r\n", "I");
    row(
        "QueryProfile", "", [](auto &l) { return l.QueryProfile(); }, "QUERY\tPROFILE\r\n", "I");
    row(
        "SetASV", "", [](auto &l) { return l.SetASV("25", "H", "Paris"); },
        "SET\tASV\t25\tH\tParis\r\n", "A");
    // The text leaves in a one-byte encoding, so "à" is the single byte E0. The space after the
    // escape in the literal ends it; a hexadecimal digit there would be taken as part of it.
    row(
        "SetProfile", "", [](auto &l) { return l.SetProfile("Bonjour à tous"); },
        "SET\tPROFILE\tBonjour \xe0 tous\r\n", "A");
    row(
        "SetNick", "", [](auto &l) { return l.SetNick("bobby"); }, "SET\tNICK\tbobby\r\n", "A");
    row(
        "SetPassword", "", [](auto &l) { return l.SetPassword("neuf"); }, "SET\tPASS\tneuf\r\n",
        "A");
    row(
        "Enter", "", [](auto &l) { return l.Enter("Accueil"); }, "ENTER\tAccueil\r\n", "");
    // Enter leaves an empty room out altogether, while Join below sends it as an empty field. The
    // two builders must not be made to share one rule.
    row(
        "Enter without room", "", [](auto &l) { return l.Enter(""); }, "ENTER\r\n", "");
    row(
        "Write", "", [](auto &l) { return l.Write("P0", "salut"); }, "WRITE\tP0\tsalut\r\n", "");
    row(
        "Write with a TAB in the text", "", [](auto &l) { return l.Write("P0", "a\tb"); },
        "WRITE\tP0\ta b\r\n", "");
    row(
        "WritePV", "", [](auto &l) { return l.WritePV("bob", "M3", "coucou"); },
        "WRITEPV\tbob\tM3\tcoucou\r\n", "");
    row(
        "ClosePV", "", [](auto &l) { return l.ClosePV("bob"); }, "CLOSEPV\tbob\r\n", "");
    row(
        "Ignore", "", [](auto &l) { return l.Ignore("bob"); }, "IGNORE\tbob\r\n", "");
    row(
        "QueryASVProfile", "", [](auto &l) { return l.QueryASVProfile("bob"); },
        "ASV-PROFILE\tbob\r\n", "I");
    row(
        "Join", "", [](auto &l) { return l.Join("!secret"); }, "JOIN\t!secret\r\n", "");
    row(
        "Join without room", "", [](auto &l) { return l.Join(""); }, "JOIN\t\r\n", "");
    row(
        "SetAway", "", [](auto &l) { return l.SetAway("parti", true); }, "AWAY\tparti\r\n", "");
    row(
        "SetAway without text", "", [](auto &l) { return l.SetAway("", false); }, "AWAY\t\r\n", "");
    // Differs from SetAway with an empty text by the TAB alone: here there is no argument at all.
    row(
        "ClearAway", "", [](auto &l) { return l.ClearAway(); }, "AWAY\r\n", "");
    // The parameter and the wire value are opposites: refusing private messages (true) sends 0,
    // accepting them (false) sends 1.
    row(
        "SetRefusePV refused", "", [](auto &l) { return l.SetRefusePV(true); }, "PV\t0\r\n", "");
    row(
        "SetRefusePV accepted", "", [](auto &l) { return l.SetRefusePV(false); }, "PV\t1\r\n", "");
    row(
        "SendAlarm", "", [](auto &l) { return l.SendAlarm(); }, "ALARM\r\n", "");
    row(
        "EnumConnected", "", [](auto &l) { return l.EnumConnected(); }, "ENUM-C\r\n", "E");
    // Shares the "E" flag with EnumConnected, so one list cannot be requested while the other is
    // still arriving.
    row(
        "EnumRooms", "", [](auto &l) { return l.EnumRooms(); }, "ENUM-S\r\n", "E");
    row(
        "Quit", "", [](auto &l) { return l.Quit(); }, "QUIT\r\n", "");
    row(
        "ModeOp plus", "", [](auto &l) { return l.ModeOp("bob", true); }, "MODE\t+o\tbob\r\n", "");
    row(
        "ModeBan minus", "", [](auto &l) { return l.ModeBan("bob", false); }, "MODE\t-b\tbob\r\n",
        "");
    row(
        "ModeLock minus", "", [](auto &l) { return l.ModeLock(false); }, "MODE\t-l\r\n", "");
    row(
        "ModeMute plus", "", [](auto &l) { return l.ModeMute(true); }, "MODE\t+m\r\n", "");
    // An empty second argument is dropped rather than sent as an empty field, here and in Kick.
    row(
        "KickFromRoom", "", [](auto &l) { return l.KickFromRoom("bob", ""); }, "KICK\tbob\r\n", "");
    row(
        "KickFromRoom from the room only", "", [](auto &l) { return l.KickFromRoom("bob", "-"); },
        "KICK\tbob\t-\r\n", "");
    row(
        "Kick", "", [](auto &l) { return l.Kick("bob", ""); }, "KICK\tbob\r\n", "");
    row(
        "Kick silently", "", [](auto &l) { return l.Kick("bob", "?"); }, "KICK\tbob\t?\r\n", "");
    row(
        "SetVisible super-invisible", "", [](auto &l) { return l.SetVisible(-1); },
        "VISIBLE\t-1\r\n", "");
    row(
        "SetVisible en civil", "", [](auto &l) { return l.SetVisible(2); }, "VISIBLE\t2\r\n", "");
    // The last parameter puts "!" in front of the number: 0 with true gives "!0", and 20 with
    // false gives "20" in the next row.
    row(
        "Ban closing the account", "", [](auto &l) { return l.Ban("bob", 0, true); },
        "BAN\tbob\t!0\r\n", "");
    row(
        "Ban for minutes", "", [](auto &l) { return l.Ban("bob", 20, false); }, "BAN\tbob\t20\r\n",
        "");
    row(
        "SuperIgnore", "", [](auto &l) { return l.SuperIgnore("bob"); }, "SUPER-IGNORE\tbob\r\n",
        "");
    row(
        "WriteMods", "", [](auto &l) { return l.WriteMods("réunion"); },
        "WRITE-MODS\tr\xe9union\r\n", "");
    row(
        "WriteAdmins", "", [](auto &l) { return l.WriteAdmins("note"); }, "WRITE-ADMINS\tnote\r\n",
        "");
    row(
        "WriteInfos", "", [](auto &l) { return l.WriteInfos("à tous"); },
        "WRITE-INFOS\t\xe0 tous\r\n", "");
    row(
        "OpenConsole", "", [](auto &l) { return l.OpenConsole(); }, "CONSOLE\r\n", "");
    row(
        "SendKeepAlive", "", [](auto &l) { return l.SendKeepAlive(); }, "PONG\r\n", "");

    // The guard.
    row(
        "Write while enumerating", "E", [](auto &l) { return l.Write("P0", "x"); }, "", "E", true);
    // Refused without an event: being offline is told by the return value alone, unlike a refusal
    // for a pending answer.
    row(
        "Write while offline", "offline", [](auto &l) { return l.Write("P0", "x"); }, "", "");
    // The guard is not tied to the kind of answer awaited: a request that would set "A" is refused
    // while "I" is set, and the next row shows the reverse.
    row(
        "Login while an INFO is due", "I", [](auto &l) { return l.Login("bob", "x"); }, "", "I",
        true);
    row(
        "QueryVersion while an ACK is due", "A", [](auto &l) { return l.QueryVersion(); }, "", "A",
        true);
    row(
        "EnumRooms while enumerating", "E", [](auto &l) { return l.EnumRooms(); }, "", "E", true);
    // Kick obeys the guard although it sets no flag itself. KickFromRoom builds the same line but
    // goes out while an INFO is due, so the two are not interchangeable.
    row(
        "Kick while an INFO is due", "I", [](auto &l) { return l.Kick("bob", "?"); }, "", "I",
        true);
    // Quit goes out whatever answer is due and leaves the flag as it was.
    row(
        "Quit while an ACK is due", "A", [](auto &l) { return l.Quit(); }, "QUIT\r\n", "A");
    row(
        "ModeOp while enumerating", "E", [](auto &l) { return l.ModeOp("bob", true); },
        "MODE\t+o\tbob\r\n", "E");
    row(
        "KickFromRoom while an INFO is due", "I",
        [](auto &l) { return l.KickFromRoom("bob", "?"); }, "KICK\tbob\t?\r\n", "I");
    // Held back while an answer is due, but with no RequestPending event, so refusedAsBusy keeps
    // its default of false.
    row(
        "SendKeepAlive while an INFO is due", "I", [](auto &l) { return l.SendKeepAlive(); }, "",
        "I");
    row(
        "SendKeepAlive does not look at Connected", "offline",
        [](auto &l) { return l.SendKeepAlive(); }, "PONG\r\n", "");
}

// Puts the link in the row's state, runs the request once, then checks its return value, flags,
// events, last command and finally the bytes the server got.
void TestCommands::lines()
{
    QFETCH(QString, state);
    QFETCH(Op, op);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, flags);
    QFETCH(bool, refusedAsBusy);
    RecordingLink &link = live->link;
    link.setFlags(state);
    // Clearing only this field keeps the real socket up, so a line that slipped past the check
    // would still reach the server and fail the row.
    link.Connected = state != "offline";

    const bool wentOut = op(link);

    QCOMPARE(wentOut, !bytes.isEmpty());
    QCOMPARE(link.flags(), flags);
    QCOMPARE(link.events, refusedAsBusy ? QStringList{"RequestPending"} : QStringList());
    // The last line sent is the one that went out, or still the greeting's "PROTOCOL".
    const QByteArrayList sent = bytes.chopped(bytes.isEmpty() ? 0 : 2).split('\t');
    // Dropping the final CR LF and splitting at TABs gives the expected memory of the link:
    // "SET\tASV\t25\tH\tParis" must leave "SET" as command and "ASV" as argument. For a refused
    // request the list is not looked at.
    QCOMPARE(link.LastCommand, bytes.isEmpty() ? QString("PROTOCOL") : QString(sent[0]));
    // A line of one field must leave NoArg, whereas "AWAY\t" splits into two fields and must leave
    // an empty string.
    QCOMPARE(link.LastArg,
             bytes.isEmpty() ? QString("2.1") : (sent.size() > 1 ? FromAnsi(sent[1]) : NoArg));
    // A line sent after it shows that nothing else went out.
    link.Connected = true;
    // TCP keeps the order of bytes, so once MARK has arrived, whatever the request sent has
    // arrived before it. This proves that a refused request sent nothing without waiting for a
    // timeout.
    link.Send("MARK");
    // The count is 0 for a refused request and 1 for a sent one, plus one for MARK.
    QVERIFY(live->server.waitForLine(bytes.count("\r\n") + 1));
    QCOMPARE(live->server.raw(), bytes + "MARK\r\n");
}

// Whatever one text argument holds, every field goes out in its own place: a lone TAB is a field
// of one space, not an absent one, an empty text an empty field, a NUL a space.
void TestCommands::everyFieldInItsPlace_data()
{
    QTest::addColumn<Builder>("builder");
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArrayList>("fields");

    // The fields of each line: "%1" is the first text argument, and so on; "%2?" is left out
    // when that argument is empty, as the builder wants.
    struct Shape
    {
        const char *name;
        // Must read as many entries of the argument list as there are "%" parts in line, because
        // the loop below builds the list from that count.
        Builder call;
        QStringList line;
    };
    const QList<Shape> Shapes = {
        {"Register",
         [](auto &l, auto &a) { return l.Register(a[0], a[1]); },
         {"REGISTER", "%1", "%2"}},
        {"Login", [](auto &l, auto &a) { return l.Login(a[0], a[1]); }, {"LOGIN", "%1", "%2"}},
        {"SetASV",
         [](auto &l, auto &a) { return l.SetASV(a[0], a[1], a[2]); },
         {"SET", "ASV", "%1", "%2", "%3"}},
        {"SetProfile",
         [](auto &l, auto &a) { return l.SetProfile(a[0]); },
         {"SET", "PROFILE", "%1"}},
        {"SetNick", [](auto &l, auto &a) { return l.SetNick(a[0]); }, {"SET", "NICK", "%1"}},
        {"SetPassword",
         [](auto &l, auto &a) { return l.SetPassword(a[0]); },
         {"SET", "PASS", "%1"}},
        {"Enter", [](auto &l, auto &a) { return l.Enter(a[0]); }, {"ENTER", "%1?"}},
        {"Write", [](auto &l, auto &a) { return l.Write(a[0], a[1]); }, {"WRITE", "%1", "%2"}},
        {"WritePV",
         [](auto &l, auto &a) { return l.WritePV(a[0], a[1], a[2]); },
         {"WRITEPV", "%1", "%2", "%3"}},
        {"ClosePV", [](auto &l, auto &a) { return l.ClosePV(a[0]); }, {"CLOSEPV", "%1"}},
        {"Ignore", [](auto &l, auto &a) { return l.Ignore(a[0]); }, {"IGNORE", "%1"}},
        {"QueryASVProfile",
         [](auto &l, auto &a) { return l.QueryASVProfile(a[0]); },
         {"ASV-PROFILE", "%1"}},
        {"Join", [](auto &l, auto &a) { return l.Join(a[0]); }, {"JOIN", "%1"}},
        {"SetAway", [](auto &l, auto &a) { return l.SetAway(a[0], true); }, {"AWAY", "%1"}},
        {"ModeOp", [](auto &l, auto &a) { return l.ModeOp(a[0], true); }, {"MODE", "+o", "%1"}},
        {"ModeBan", [](auto &l, auto &a) { return l.ModeBan(a[0], false); }, {"MODE", "-b", "%1"}},
        {"KickFromRoom",
         [](auto &l, auto &a) { return l.KickFromRoom(a[0], a[1]); },
         {"KICK", "%1", "%2?"}},
        {"Kick", [](auto &l, auto &a) { return l.Kick(a[0], a[1]); }, {"KICK", "%1", "%2?"}},
        {"Ban", [](auto &l, auto &a) { return l.Ban(a[0], 20, false); }, {"BAN", "%1", "20"}},
        {"SuperIgnore",
         [](auto &l, auto &a) { return l.SuperIgnore(a[0]); },
         {"SUPER-IGNORE", "%1"}},
        {"WriteMods", [](auto &l, auto &a) { return l.WriteMods(a[0]); }, {"WRITE-MODS", "%1"}},
        {"WriteAdmins",
         [](auto &l, auto &a) { return l.WriteAdmins(a[0]); },
         {"WRITE-ADMINS", "%1"}},
        {"WriteInfos", [](auto &l, auto &a) { return l.WriteInfos(a[0]); }, {"WRITE-INFOS", "%1"}},
        {"Send, a typed command",
         [](auto &l, auto &a) { return l.Send(a[0], a[1], a[2]); },
         {"%1", "%2", "%3"}},
    };
    // What one argument holds, and the field it must give.
    const QList<std::tuple<const char *, QString, QString>> Values = {
        {"lone TAB", "\t", " "},
        {"empty", "", ""},
        {"NUL", QString::fromUtf16(u"a\0b", 3), "a b"},
    };
    for (const Shape &Shape : Shapes) {
        // Counts the text arguments of the builder. It holds because each "%n" stands once in a
        // line and no fixed word begins with "%"; for Ban, "20" is fixed, so the count is 1.
        const qsizetype Texts = std::count_if(Shape.line.begin(), Shape.line.end(),
                                              [](const QString &f) { return f.startsWith('%'); });
        // One argument at a time takes the special value and the others stay plain, so a failing
        // row names the field at fault.
        for (qsizetype Given = 0; Given < Texts; ++Given) {
            for (const auto &[What, Value, Field] : Values) {
                QStringList Args;
                // For Register with Given at 1 and the lone TAB, Args becomes "v1" and a TAB, and
                // the expected fields are "REGISTER", "v1" and one space.
                for (qsizetype i = 0; i < Texts; ++i)
                    Args.append(i == Given ? Value : "v" + QString::number(i + 1));
                QByteArrayList Fields;
                for (const QString &Part : Shape.line) {
                    if (!Part.startsWith('%')) {
                        Fields.append(Part.toLatin1());
                        continue;
                    }
                    // Reads one digit, so a shape can have at most nine text arguments; "%2?"
                    // gives index 1.
                    const qsizetype i = Part.mid(1, 1).toInt() - 1;
                    // The test is on the argument as given, before any replacement: Enter with ""
                    // gives just "ENTER", but with a lone TAB it gives "ENTER" and a field of one
                    // space.
                    if (Part.endsWith('?') && Args[i].isEmpty())
                        continue;
                    // The altered argument is compared with its expected field, the others with
                    // their own text, all in the encoding of the wire.
                    Fields.append(ToAnsi(i == Given ? Field : Args[i]));
                }
                QTest::addRow("%s, argument %d %s", Shape.name, int(Given + 1), What)
                    << Shape.call << Args << Fields;
            }
        }
    }
}

// Uses an in-memory socket, so the bytes can be read as soon as the builder returns, with no
// waiting. The pointer is kept to drive the socket and read what was sent.
void TestCommands::everyFieldInItsPlace()
{
    QFETCH(Builder, builder);
    QFETCH(QStringList, args);
    QFETCH(QByteArrayList, fields);
    auto *socket = new BufferSocket;
    RecordingLink link(socket);
    socket->connectNow();
    QVERIFY(builder(link, args));
    QByteArray line = socket->sent();
    QVERIFY(line.endsWith("\r\n"));
    line.chop(2);
    // With the final line end removed, another CR LF would mean that the argument had split the
    // request into two lines.
    QVERIFY(!line.contains("\r\n"));
    // Splitting at TABs also catches a TAB left inside a field, since it would add an element and
    // shift the ones after it.
    QCOMPARE(line.split('\t'), fields);
}

void TestCommands::modeFlag()
{
    // The starting text shows that the flag is replaced as a whole and not appended to.
    QString flag = "unchanged";
    MakeModeFlag(u'b', true, flag);
    QCOMPARE(flag, "+b");
    MakeModeFlag(u'm', false, flag);
    QCOMPARE(flag, "-m");
}

// The link still counts as up but its socket has gone: the request says it did not go out and
// leaves no answer waiting, so the next request is not refused.
void TestCommands::lineNoSocketTakes()
{
    auto *socket = new BufferSocket;
    RecordingLink link(socket);
    socket->connectNow();
    socket->dropNow();
    // Set by hand after the drop, to get past the offline check and reach the point where the
    // socket itself cannot take the line.
    link.Connected = true;
    // Forgets what connecting and dropping raised, so that the last check sees the two requests
    // alone.
    link.events.clear();

    QVERIFY(!link.QueryVersion());
    QCOMPARE(link.flags(), QString());
    // Would be refused with RequestPending if QueryVersion had left its "I" behind; the empty
    // event list at the end shows that it was not.
    QVERIFY(!link.EnumRooms());
    QCOMPARE(link.flags(), QString());
    QCOMPARE(link.events, QStringList());
}

// Generates main, which runs the private slots. The moc output is included after it because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
