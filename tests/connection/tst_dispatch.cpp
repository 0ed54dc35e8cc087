// The dispatcher: every server line against the last line sent and the pending flags, the
// internal-error dialog, the greeting, and the server's PING while an answer is due.
#include "BufferSocket.h"
#include "LiveLink.h"
#include "Modal.h"
#include "ModalAnswerer.h"

#include <QMessageBox>
#include <QTest>

using Op = std::function<void(RecordingLink &)>;
// Unlike a request that reports whether it went out, this Op returns nothing: the tests below
// judge a request by what the server receives and by the events.
Q_DECLARE_METATYPE(Op)

namespace {
// The internal-error dialog's text for these fields and flags.
QString internalError(const QStringList &fields, const QString &flags)
{
    // Each field is put in quotes after a space and the flags stand between angle brackets: fields
    // HELLO and x with flags AEI end in "HELLO" "x", then <AEI> on a line of its own. With no flag
    // pending the brackets are empty.
    QString text = QStringLiteral("Erreur interne !\r\rCommande reçue :");
    for (const QString &field : fields)
        text += " \"" + field + '"';
    return text + "\rIndicateurs : <" + flags + '>';
}

// The one box that reports the unexpected lines that came while an internal-error box was open.
QString unreported(int count, const QStringList &lastFields, const QString &flags)
{
    // The count covers the lines that got no box of their own, but only the last of them is
    // quoted. A count of 1 takes the singular wording.
    QString text = QStringLiteral("Erreur interne !\r\r") + QString::number(count) +
                   (count == 1 ? " autre commande inattendue a été reçue"
                               : " autres commandes inattendues ont été reçues") +
                   " pendant l'affichage du message précédent.\rDernière commande reçue :";
    for (const QString &field : lastFields)
        text += " \"" + field + '"';
    return text + "\rIndicateurs : <" + flags + '>';
}
} // namespace

// There is no shared fixture: each test builds its own link. Those that need exact control of what
// is read use BufferSocket, and those about the greeting or timing go over a real connection with
// LiveLink.
class TestDispatch : public QObject
{
    Q_OBJECT

private slots:
    void dispatch_data();
    void dispatch();
    void internalErrorDialog();
    void greeting();
    void greetingRefused();
    void greetingAfterALineSent();
    void pingWhileAnswerDue_data();
    void pingWhileAnswerDue();
    void linesGoOnWhileTheDialogIsOpen();
    void internalErrorBoxesNeverNest_data();
    void internalErrorBoxesNeverNest();
};

// last, lastArg, flags: the state when the line arrives. dialog: the internal-error text, if any.
void TestDispatch::dispatch_data()
{
    QTest::addColumn<QString>("last");
    // TArg and not QString, because a command sent without argument (NoArg) must stay distinct
    // from one sent with an empty argument.
    QTest::addColumn<TArg>("lastArg");
    QTest::addColumn<QString>("flags");
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<QString>("flagsAfter");
    QTest::addColumn<QByteArray>("sent");
    QTest::addColumn<QString>("dialog");

    // The dialog comes before the sent bytes in the parameters, as more rows need it, but after
    // them in the columns. An empty dialog text means that no box may open.
    auto row = [](const char *name, const char *last, const TArg &arg, const char *flags,
                  const QByteArray &line, const QStringList &events, const char *after,
                  const QString &dialog = QString(), const QByteArray &sent = QByteArray()) {
        QTest::newRow(name) << QString(last) << arg << QString(flags) << line << events
                            << QString(after) << sent << dialog;
    };
    const QStringList none;
    auto error = internalError;

    // Keep-alive and unknown keywords.
    row("PING answered, nothing raised", "LOGIN", "bob", "A", "PING", none, "A", {}, "PONG\r\n");
    // Keywords are matched with their case: "ping" is an unknown command and gets no PONG.
    row("ping in lower case", "", "", "", "ping", none, "", error({"ping"}, ""));
    row("unknown keyword, flags in order", "", "", "AEI", "HELLO\tx", none, "AEI",
        error({"HELLO", "x"}, "AEI"));
    // An empty line is not skipped; it counts as a command whose single field is empty, shown as a
    // pair of quotes.
    row("empty line", "", "", "", "", none, "", error({""}, ""));
    // The sixth field keeps the rest of the line; the box shows its TAB as a space.
    row("seven fields, the rest in the sixth", "", "", "", "X\t1\t2\t3\t4\t5\t6", none, "",
        error({"X", "1", "2", "3", "4", "5 6"}, ""));

    // ACK and NAK.
    row("ACK with nothing due", "LOGIN", "bob", "", "ACK", none, "", error({"ACK"}, ""));
    // NAK needs the "A" flag. An INFO being due does not count, and its "I" stays set for the
    // answer still to come.
    row("NAK with only an INFO due", "LOGIN", "bob", "I", "NAK\tnon", none, "I",
        error({"NAK", "non"}, "I"));
    // ACK and NAK do not say what they answer. The last command sent, and for SET its first
    // argument, decides which event is raised, and "A" is cleared.
    row("ACK after PROTOCOL", "PROTOCOL", "2.1", "A", "ACK", {"ProtocolAccepted"}, "");
    row("NAK after PROTOCOL", "PROTOCOL", "2.1", "A", "NAK\tVersion trop ancienne",
        {"ConnectionError(Version trop ancienne)"}, "");
    row("ACK after REGISTER", "REGISTER", "bob", "A", "ACK", {"RegisterAccepted"}, "");
    row("NAK after REGISTER", "REGISTER", "bob", "A", "NAK\tPseudo pris",
        {"RegisterRefused(Pseudo pris)"}, "");
    // Fields after ACK are ignored.
    row("ACK after LOGIN", "LOGIN", "bob", "A", "ACK\tignored", {"LoginAccepted"}, "");
    row("NAK after LOGIN", "LOGIN", "bob", "A", "NAK\tVous \xeates encore connect\xe9",
        {"LoginRefused(Vous êtes encore connecté)"}, "");
    row("ACK after SET ASV", "SET", "ASV", "A", "ACK", {"ASVSaved"}, "");
    // SET ASV has no event for a refusal, so the line is reported as unexpected. The dialog shows
    // empty flags, which means "A" is cleared before the text is built.
    row("NAK after SET ASV", "SET", "ASV", "A", "NAK\tnon", none, "", error({"NAK", "non"}, ""));
    row("ACK after SET PROFILE", "SET", "PROFILE", "A", "ACK", {"ProfileSaved"}, "");
    row("NAK after SET PROFILE", "SET", "PROFILE", "A", "NAK", none, "", error({"NAK"}, ""));
    row("ACK after SET NICK", "SET", "NICK", "A", "ACK", {"NickChanged"}, "");
    row("NAK after SET NICK", "SET", "NICK", "A", "NAK\tPris", {"NickRefused(Pris)"}, "");
    row("ACK after SET PASS", "SET", "PASS", "A", "ACK", {"PasswordChanged"}, "");
    row("NAK after SET PASS", "SET", "PASS", "A", "NAK\tCourt", {"PasswordRefused(Court)"}, "");
    row("ACK after SET of another subject", "SET", "COLOR", "A", "ACK", none, "",
        error({"ACK"}, ""));
    row("ACK after QUIT", "QUIT", NoArg, "A", "ACK", none, "", error({"ACK"}, ""));

    // INFO.
    row("INFO with nothing due", "QUERY", "users", "", "INFO\t3", none, "",
        error({"INFO", "3"}, ""));
    row("INFO after QUERY parlenox", "QUERY", "parlenox", "I", "INFO\t2.8",
        {"VersionReceived(2.8)"}, "");
    row("INFO after QUERY users", "QUERY", "users", "I", "INFO\t42", {"UserCountReceived(42)"}, "");
    row("INFO after QUERY ACCOUNT", "QUERY", "ACCOUNT", "I", "INFO\tAdmin\t1\t0",
        {"AccountReceived(A|true|false)"}, "");
    // The comparison is exact: " 1" and "1 " with their spaces count as false.
    row("INFO after QUERY ACCOUNT, only \"1\" is true", "QUERY", "ACCOUNT", "I", "INFO\tH\t 1\t1 ",
        {"AccountReceived(H|false|false)"}, "");
    // With a category, its first character is passed on ("Admin" gives A); an empty one gives X
    // instead.
    row("INFO after QUERY ACCOUNT without category", "QUERY", "ACCOUNT", "I", "INFO\t\t1\t1",
        {"AccountReceived(X|true|true)"}, "");
    row("INFO after QUERY ASV", "QUERY", "ASV", "I", "INFO\t25\tH\tParis",
        {"ASVReceived(25|H|Paris)"}, "");
    row("INFO after QUERY PROFILE", "QUERY", "PROFILE", "I", "INFO\tJ'aime le th\xe9",
        {"ProfileReceived(J'aime le thé)"}, "");
    row("INFO after QUERY of another subject", "QUERY", "WHO", "I", "INFO\tx", none, "",
        error({"INFO", "x"}, ""));
    row("INFO after ASV-PROFILE, six fields", "ASV-PROFILE", "bob", "I",
        "INFO\tbob\t25\tH\tParis\tSalut", {"ASVProfileReceived(bob|25|H|Paris|Salut)"}, "");
    // The number of fields tells the two answers apart, keyword included: six carry a profile,
    // five mean that there is none for this name.
    row("INFO after ASV-PROFILE, five fields", "ASV-PROFILE", "bob", "I", "INFO\tbob\t25\tH\tParis",
        {"ASVProfileUnknown(bob)"}, "");
    // MODE may be sent while an INFO is due and then replaces the last command, so the answer can
    // no longer be matched. "I" is cleared all the same, which keeps later requests from being
    // blocked.
    row("INFO after MODE while ASV-PROFILE was due", "MODE", "+o", "I",
        "INFO\tbob\t25\tH\tParis\tSalut", none, "",
        error({"INFO", "bob", "25", "H", "Paris", "Salut"}, ""));

    // ENUM and END-ENUM.
    row("ENUM after ENUM-C, age and category swapped", "ENUM-C", NoArg, "E", "ENUM\tN\tH\t25\tT\tR",
        {"ConnectedListItem(N|25|H|T|R)"}, "E");
    // The flag stays set after an ENUM, since more items may follow; END-ENUM is what ends the
    // list.
    row("ENUM after ENUM-S", "ENUM-S", NoArg, "E", "ENUM\tAccueil\t12 personnes",
        {"RoomListItem(Accueil|12 personnes)"}, "E");
    row("END-ENUM after ENUM-C", "ENUM-C", NoArg, "E", "END-ENUM", {"ConnectedListEnd"}, "");
    row("END-ENUM after ENUM-S", "ENUM-S", NoArg, "E", "END-ENUM\tx", {"RoomListEnd"}, "");
    row("ENUM with nothing due", "ENUM-S", NoArg, "", "ENUM\tAccueil", none, "",
        error({"ENUM", "Accueil"}, ""));
    row("ENUM after KICK keeps the flag", "KICK", "bob", "E", "ENUM\tAccueil", none, "E",
        error({"ENUM", "Accueil"}, "E"));
    // The end of a list clears "E" even when the last command is not one that asked for a list; an
    // ENUM in the same situation leaves it set.
    row("END-ENUM after KICK clears the flag", "KICK", "bob", "E", "END-ENUM", none, "",
        error({"END-ENUM"}, ""));
    row("END-ENUM with nothing due", "ENUM-C", NoArg, "", "END-ENUM", none, "",
        error({"END-ENUM"}, ""));

    // Lines of the server's own, passed on whatever is due.
    row("RCV-WRITE while everything is due", "LOGIN", "bob", "AEI", "RCV-WRITE\tbob\tH\tP0\tsalut",
        {"RoomMessage(bob|H|P0|salut)"}, "AEI");
    // Fields missing at the end of a line are passed on as empty strings, and the event is still
    // raised.
    row("RCV-WRITE with three fields", "", "", "", "RCV-WRITE\tbob\tH", {"RoomMessage(bob|H||)"},
        "");
    row("RCV-WRITEPV", "", "", "", "RCV-WRITEPV\tann\tbob\tF\tM3\tcoucou",
        {"PrivateMessage(ann|bob|F|M3|coucou)"}, "");
    row("NEW", "", "", "", "NEW\tbob\tN\t25\tH\tParis", {"UserEntered(bob|N|25|H|Paris)"}, "");
    row("CHG", "", "", "", "CHG\tbob\tO", {"UserStatusChanged(bob|O)"}, "");
    row("DEL", "", "", "", "DEL\tbob", {"UserLeft(bob)"}, "");
    row("JOINED", "", "", "", "JOINED\tAccueil", {"RoomJoined(Accueil)"}, "");
    row("MSG", "", "", "", "MSG\tBienvenue \xe0 vous", {"ServerMessage(Bienvenue à vous)"}, "");
    row("MSGPV", "", "", "", "MSGPV\tbob\tbob est absent",
        {"PrivateServerMessage(bob|bob est absent)"}, "");
    row("CLOSE with extra fields", "", "", "", "CLOSE\tbye\tnow", {"ClosedByServer"}, "");
}

// Feeds one line to a link put by hand in the row's state, then checks events, flags, reply,
// dialog and the remembered command.
void TestDispatch::dispatch()
{
    QFETCH(QString, last);
    QFETCH(TArg, lastArg);
    QFETCH(QString, flags);
    QFETCH(QByteArray, line);
    QFETCH(QStringList, events);
    QFETCH(QString, flagsAfter);
    QFETCH(QByteArray, sent);
    QFETCH(QString, dialog);
    auto *socket = new BufferSocket;
    RecordingLink link(socket);
    ModalAnswerer answers;
    // The answer is queued before the line is fed, because the box opens inside feed and the call
    // returns only after it has been closed.
    if (!dialog.isEmpty())
        answers.expect(mrOk);
    socket->connectNow();
    // Writing the state directly avoids sending a real request, so what the socket holds
    // afterwards is the reply to the fed line alone.
    link.LastCommand = last;
    link.LastArg = lastArg;
    link.setFlags(flags);

    socket->feed(line + "\r\n");

    QCOMPARE(link.events, events);
    QCOMPARE(link.flags(), flagsAfter);
    QCOMPARE(socket->sent(), sent);
    QCOMPARE(answers.messages(), dialog.isEmpty() ? QStringList() : QStringList{dialog});
    // The PONG must not replace the remembered command, or the answer still due would be matched
    // with the wrong request.
    QCOMPARE(link.LastCommand, last); // the PONG reply included
    QCOMPARE(link.LastArg, lastArg);
}

// The warning dialog, with its text shown as it is even when a field looks like markup.
void TestDispatch::internalErrorDialog()
{
    auto *socket = new BufferSocket;
    RecordingLink link(socket);
    ModalAnswerer answers;
    QStringList buttons;
    // Starts at a value other than the expected one, so the final check fails unless the callback
    // really read the format from the box.
    Qt::TextFormat format = Qt::AutoText;
    // The properties are read while the box is open and copied out, since the window may be gone
    // by the time feed returns.
    answers.expect([&](QWidget *window) {
        buttons = ModalAnswerer::buttonTexts(window);
        format = qobject_cast<QMessageBox *>(window)->textFormat();
        return mrOk;
    });
    socket->connectNow();
    // The tags make the keyword unknown, so the line opens the dialog and at the same time
    // supplies text that Qt could take for rich text.
    socket->feed("<b>ACK</b>\r\n");
    QCOMPARE(answers.shown().size(), 1);
    QCOMPARE(answers.shown()[0].className, "QMessageBox");
    QCOMPARE(answers.shown()[0].title, "Avertissement");
    QCOMPARE(answers.shown()[0].text, internalError({"<b>ACK</b>"}, ""));
    QCOMPARE(buttons, QStringList{"OK"});
    QCOMPARE(format, Qt::PlainText);
}

// The server acknowledges twice: the first ACK makes the client send PROTOCOL, and the second
// accepts it. "A" is set from the connection on and stays set in between, and no event is raised
// until the second.
void TestDispatch::greeting()
{
    LiveLink live;
    QVERIFY(live.open());
    QCOMPARE(live.link.flags(), "A");
    QVERIFY(live.server.sendLine("ACK"));
    QVERIFY(live.server.waitForLine(1));
    QCOMPARE(live.server.line(0), "PROTOCOL\t2.1");
    QCOMPARE(live.link.flags(), "A");
    QVERIFY(live.link.events.isEmpty());
    QVERIFY(live.server.sendLine("ACK"));
    // The ACK is still on its way when sendLine returns, so the check is repeated until the event
    // arrives or the time runs out.
    QTRY_COMPARE(live.link.events, QStringList{"ProtocolAccepted"});
    QCOMPARE(live.link.flags(), "");
}

void TestDispatch::greetingRefused()
{
    LiveLink live;
    QVERIFY(live.open());
    QVERIFY(live.server.sendLine("NAK\tServeur plein"));
    QTRY_COMPARE(live.link.events, QStringList{"ConnectionError(Serveur plein)"});
    QCOMPARE(live.link.flags(), "");
    // MARK is the first line the server gets, which shows without a timed wait that the refusal
    // sent nothing.
    live.link.Send("MARK");
    QVERIFY(live.server.waitForLine(1));
    QCOMPARE(live.server.lines(), QByteArrayList{"MARK"}); // no PROTOCOL went out
}

// Lines that skip the guard may go out before the server has greeted; the greeting still counts.
void TestDispatch::greetingAfterALineSent()
{
    LiveLink live;
    QVERIFY(live.open());
    // Makes MODE the last command before the first ACK comes. That ACK must still be taken as the
    // server's greeting and answered with PROTOCOL.
    live.link.ModeLock(true);
    live.link.Login("bob", "x"); // refused: the greeting is due
    QVERIFY(live.server.sendLine("ACK"));
    QVERIFY(live.server.waitForLine(2));
    QCOMPARE(live.server.lines(), (QByteArrayList{"MODE\t+l", "PROTOCOL\t2.1"}));
    QVERIFY(live.server.sendLine("ACK"));
    // RequestPending comes from the refused Login. That no LOGIN line stands among the server's
    // lines confirms that it was not queued for later.
    QTRY_COMPARE(live.link.events, (QStringList{"RequestPending", "ProtocolAccepted"}));
}

void TestDispatch::pingWhileAnswerDue_data()
{
    QTest::addColumn<Op>("request");
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<QStringList>("events");

    QTest::newRow("LOGIN") << Op([](auto &l) { l.Login("bob", "x"); }) << QByteArrayList{"ACK"}
                           << QStringList{"LoginAccepted"};
    QTest::newRow("SET NICK") << Op([](auto &l) { l.SetNick("bobby"); })
                              << QByteArrayList{"NAK\tPris"} << QStringList{"NickRefused(Pris)"};
    QTest::newRow("ASV-PROFILE") << Op([](auto &l) { l.QueryASVProfile("ann"); })
                                 << QByteArrayList{"INFO\tann\t30\tF\tLyon\tBonjour"}
                                 << QStringList{"ASVProfileReceived(ann|30|F|Lyon|Bonjour)"};
    // A second PING sits in the middle of the list: it must neither end the enumeration nor change
    // which list the items belong to.
    QTest::newRow("ENUM-S") << Op([](auto &l) { l.EnumRooms(); })
                            << QByteArrayList{"ENUM\tAccueil\t3", "PING", "END-ENUM"}
                            << QStringList{"RoomListItem(Accueil|3)", "RoomListEnd"};
}

// The PONG goes out at once and the answer still reaches the request that waits for it.
void TestDispatch::pingWhileAnswerDue()
{
    QFETCH(Op, request);
    QFETCH(QByteArrayList, answer);
    QFETCH(QStringList, events);
    LiveLink live;
    QVERIFY(live.greet());
    request(live.link);
    QVERIFY(live.server.waitForLine(1));
    QVERIFY(live.server.sendLine("PING"));
    QVERIFY(live.server.waitForLine(2));
    // The reply to PING goes out even in the ASV-PROFILE row, where an INFO is due, although
    // SendKeepAlive holds its PONG back in that state.
    QCOMPARE(live.server.line(1), "PONG");
    for (const QByteArray &line : answer)
        QVERIFY(live.server.sendLine(line));
    QTRY_COMPARE(live.link.events, events);
    QCOMPARE(live.link.flags(), "");
}

// A line that opens the dialog does not hold up the lines after it: those of the same read and
// those that arrive while the dialog is open are dispatched inside it, each once and in order.
void TestDispatch::linesGoOnWhileTheDialogIsOpen()
{
    LiveLink live;
    ModalAnswerer answers;
    QVERIFY(live.greet());
    QStringList insideDialog;
    // Runs while the box is open. It sends another line and waits until both messages are in, so
    // the copy of the events shows what was dispatched before the box closed.
    answers.expect([&](QWidget *) {
        live.server.sendLine("MSG\tpendant");
        waitUntil([&] { return live.link.events.size() == 2; });
        insideDialog = live.link.events;
        return int(mrOk);
    });
    // Both lines go out in one write, so the second can already be in the client's buffer when the
    // first opens the box.
    QVERIFY(live.server.sendBytes("HELLO\r\nMSG\tapr\xe8s\r\n"));
    // The copy is the last thing the callback fills in before it answers, so waiting for it keeps
    // the checks from running too early.
    QVERIFY(waitUntil([&] { return answers.pending() == 0 && !insideDialog.isEmpty(); }));
    QCOMPARE(insideDialog, (QStringList{"ServerMessage(après)", "ServerMessage(pendant)"}));
    // Shows that reading goes on as usual after the nested dispatch has ended.
    QVERIFY(live.server.sendLine("MSG\tfin"));
    QTRY_COMPARE(live.link.events.size(), 3);
    QCOMPARE(live.link.events,
             (QStringList{"ServerMessage(après)", "ServerMessage(pendant)", "ServerMessage(fin)"}));
    QCOMPARE(answers.messages(), QStringList{internalError({"HELLO"}, "")});
}

void TestDispatch::internalErrorBoxesNeverNest_data()
{
    QTest::addColumn<int>("later");
    // One later line checks the singular wording of the report; the large count would open
    // thousands of nested boxes if each line had its own.
    QTest::newRow("one") << 1;
    QTest::newRow("thousands") << 5000;
}

// Unexpected lines keep coming while nobody answers the box: no box opens inside it, the lines
// the client knows are still dispatched, and one more box reports the others once it is closed.
void TestDispatch::internalErrorBoxesNeverNest()
{
    QFETCH(int, later);
    auto *socket = new BufferSocket;
    RecordingLink link(socket);
    ModalAnswerer answers;
    int boxesInside = 0;
    QStringList eventsInside;
    // Answers the first box. All the lines are fed before it closes, so the number of boxes shown
    // and the events are recorded while it is still open.
    answers.expect([&](QWidget *) {
        QByteArray lines;
        for (int i = 1; i <= later; ++i)
            lines += "HELLO\t" + QByteArray::number(i) + "\r\n";
        socket->feed(lines + "MSG\tpendant\r\n");
        boxesInside = answers.shown().size();
        eventsInside = link.events;
        return int(mrOk);
    });
    // Answers the report on the lines fed above. The line that comes now gets no box inside this
    // one either and is counted afresh for a second report.
    answers.expect([&](QWidget *) {
        socket->feed("HELLO\tencore\r\n"); // comes while the report is open
        return int(mrOk);
    });
    answers.expect(mrOk);
    socket->connectNow();
    // "E" is not cleared by unknown commands, so it must appear in the text of each box.
    link.setFlags("E");

    socket->feed("HELLO\t0\r\n");

    QCOMPARE(boxesInside, 1);
    QCOMPARE(eventsInside, QStringList{"ServerMessage(pendant)"});
    // Three boxes in turn: the line that started it, the report with the count and the last of the
    // later lines, and a report of 1 for the line that came during the first report.
    QCOMPARE(answers.messages(),
             (QStringList{internalError({"HELLO", "0"}, "E"),
                          unreported(later, {"HELLO", QString::number(later)}, "E"),
                          unreported(1, {"HELLO", "encore"}, "E")}));
    // No box opened beyond those that had an answer queued.
    QCOMPARE(answers.unexpected(), 0);
    // Once every box is closed, the next unexpected line has a box of its own again.
    answers.expect(mrOk);
    // The known line before the unexpected one shows that dispatching is back to normal, and the
    // text checked below has the single-line form, not that of a report.
    socket->feed("MSG\tfin\r\nHELLO\tapr\xe8s\r\n");
    QCOMPARE(answers.messages().size(), 4);
    QCOMPARE(answers.messages().last(), internalError({"HELLO", "après"}, "E"));
    // Each known message was raised once, in the order it came, with no event for the unexpected
    // lines.
    QCOMPARE(link.events, (QStringList{"ServerMessage(pendant)", "ServerMessage(fin)"}));
}

// Generates main for the slots above; the moc output follows it because the Q_OBJECT class is
// defined in this source file.
QTEST_MAIN(TestDispatch)
#include "tst_dispatch.moc"
