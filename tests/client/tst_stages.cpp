// A server that misbehaves at each stage before the main window (the greeting, the login, the
// personal space, the account change), through the real windows, the real socket and a scripted
// server: what the user is left with, what the client sent, and whether the link is ended.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXSocket.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_ModifierCompte.h"
#include "WaitFor.h"

#include <QTest>
#include <QTimer>

namespace {

// The same sentence reaches the user in two ways: as the login window's status after a CLOSE line,
// and as a message box after a bare loss.
const QString Lost = QStringLiteral("La connexion avec le serveur a été interrompue.");

} // namespace

// Runs each stage against each kind of misbehaviour. Reach() brings the windows to the request,
// Misbehave() plays the server's part, and Seen() turns what is on screen into text lines to
// compare with the row. The server and its script come from the private base ScriptedStage and
// live from start() to stop(), so each row has its own connection.
class TestStages : public QObject, private ScriptedStage
{
    Q_OBJECT

    ModalAnswerer *Answers = nullptr;
    // A count above zero is what Seen() reports as "program ended".
    TerminateRecorder *Ends = nullptr;

    // Goes as far as the stage's request and gives the number of lines sent before it.
    int Reach(const QString &Stage)
    {
        // A wait that fails below gives -1, which the caller tells apart from a real line count by
        // checking for >= 0.
        Connexion = new TConnexion;
        EspacePerso = new TEspacePerso;
        Connexion->TimerTimer();
        if (!server->waitForClient() || !waitUntil([] { return ChatLink->Connected; }))
            return -1;
        // Nothing is scripted yet, so the client is connected and waiting for the first word of
        // the server. With 0 as the start, whatever the client has sent counts as its request, and
        // the test expects that to be nothing.
        if (Stage == QLatin1String("greeting"))
            return 0;
        script->handshake();
        // At the login stage the account is left out of the script, so the LOGIN line stays
        // unanswered until Misbehave() acts.
        if (Stage != QLatin1String("login"))
            script->account("moi", "pw", "H\t1\t1", {"30\tH\tParis", "Ancien"});
        if (!script->greet() || !waitUntil([] { return Connexion->Entrer->isEnabled(); }))
            return -1;
        // Counted once the greeting is over and before the click, so that the LOGIN line is the
        // first one past this number.
        const int Before = int(server->lines().size());
        Connexion->Pseudo->setText(QStringLiteral("moi"));
        Connexion->Passe->setText(QStringLiteral("pw"));
        Connexion->EntrerClick();
        if (Stage == QLatin1String("login"))
            return Before;
        // The main window frees the login window before it shows the personal space.
        if (!waitUntil([] { return Connexion->result() == mrOk; }) || !WaitForClientLines(*server))
            return -1;
        // With the login window gone, Seen() turns to the button of the personal space instead of
        // the login status.
        delete Connexion.data();
        // The lines sent to load the account have arrived by now, so they fall before the count
        // and do not pass for part of the SET request.
        const int Loaded = int(server->lines().size());
        if (Stage == QLatin1String("personal space")) {
            // The scripted account holds 30, H and Paris. Changing the age alone must send all
            // three fields: SET ASV 31 H Paris.
            EspacePerso->Age->setText(QStringLiteral("31"));
            EspacePerso->OKClick();
            return Loaded;
        }
        ModifierCompte = new TModifierCompte(EspacePerso);
        ModifierCompte->ChangerPseudo->setChecked(true);
        ModifierCompte->Pseudo->setText(QStringLiteral("neuf"));
        ModifierCompte->OKClick();
        return Loaded;
    }

    void Misbehave(const QString &How)
    {
        // CLOSE is a line announcing the end, while "loss" cuts the connection without a word. The
        // client treats them differently before the personal space, so they must stay separate
        // cases.
        if (How == QLatin1String("CLOSE")) {
            server->sendLine("CLOSE");
        } else if (How == QLatin1String("loss")) {
            server->closeClient();
        } else if (How == QLatin1String("refusal")) {
            server->sendLine("NAK\tPas maintenant");
        } else if (How == QLatin1String("refusal without reason")) {
            server->sendLine("NAK");
        } else if (How == QLatin1String("silence")) {
            QVERIFY(ExpireDeadline());
        } else {
            // The refusal is dealt with before the server closes, late.
            server->sendLine("NAK\tPas maintenant");
            // Closing at once could let the loss overtake the refusal. The wait ends on a box, on
            // the refusal in the login status, or on a link the client has already ended, as it
            // does when the greeting is refused.
            QVERIFY(waitUntil([this] { return !Answers->shown().isEmpty() || Settled(); }));
            server->closeClient();
        }
    }

    // Something of the refusal shows: a box, or the login window's status.
    bool Settled() const
    {
        return (Connexion && Connexion->Infos->text().contains(QStringLiteral("maintenant"))) ||
               !ChatLink->Connected;
    }

    // What the user has in front of them.
    QStringList Seen() const
    {
        // The order is fixed: window state, boxes as they came, then the program's end. The
        // expected lists in misbehaviour_data() must follow it.
        QStringList Lines;
        if (Connexion) {
            Lines << QStringLiteral("status: ") + Connexion->Infos->text();
            // isHidden() tells whether the button itself was hidden, so the answer does not depend
            // on the login window being on screen.
            if (!Connexion->RetenterConnexion->isHidden())
                Lines << QStringLiteral("retry offered");
            if (Connexion->Entrer->isEnabled())
                Lines << QStringLiteral("Entrer enabled");
        } else if (EspacePerso && EspacePerso->OK->isEnabled()) {
            Lines << QStringLiteral("Entrer ! enabled");
        }
        // A refused change also closes this dialog with mrOk, so this line means that it closed,
        // not that the server agreed.
        if (ModifierCompte && ModifierCompte->result() == mrOk)
            Lines << QStringLiteral("account change closed");
        for (const QString &Text : Answers->messages())
            Lines << QStringLiteral("box: ") + Text;
        if (Ends->count())
            Lines << QStringLiteral("program ended");
        return Lines;
    }

private slots:
    void init()
    {
        start();
        Answers = new ModalAnswerer;
        // Every modal box is answered at once with mrOk; an unanswered one would block the test in
        // its own event loop.
        Answers->answerAll([](QWidget *) { return int(mrOk); });
        Ends = new TerminateRecorder;
    }
    void cleanup()
    {
        delete Ends;
        delete Answers;
        // Stages that never open this dialog leave the pointer null, and deleting null does
        // nothing. It goes before stop() ends the stage.
        delete ModifierCompte.data();
        stop();
    }

    void misbehaviour_data();
    void misbehaviour();
    void deadlineFollowsTheAnswers();
};

void TestStages::misbehaviour_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("seen");
    QTest::addColumn<bool>("ended"); // the connection is over
    const QString Waiting = QStringLiteral("status: Connexion à Bavardia...");
    const QString Opening = QStringLiteral("status: Ouverture de votre compte...");
    const QString Refused = QStringLiteral("status: Pas maintenant");
    const QString LostBox = QStringLiteral("box: ") + Lost;
    const QString Ended = QStringLiteral("program ended");
    const QString RefusedBox = QStringLiteral("box: Pas maintenant");
    const QString NoReasonBox = QStringLiteral("box: Le serveur a refusé la modification.");
    const QString Unreachable = QStringLiteral("status: Serveur Bavardia injoignable");
    const QString Retry = QStringLiteral("retry offered");
    const QString Entrer = QStringLiteral("Entrer enabled");
    const QString Again = QStringLiteral("Entrer ! enabled");
    const QString Closed = QStringLiteral("account change closed");
    // The row is named after both values, as in "login, silence", so one case can be run alone by
    // that name.
    auto Row = [](const char *Stage, const char *How, const QStringList &Seen, bool Ended) {
        QTest::addRow("%s, %s", Stage, How)
            << QString::fromLatin1(Stage) << QString::fromLatin1(How) << Seen << Ended;
    };
    // While the login window is up, an announced close or a silence leaves the user there with a
    // retry. A bare loss keeps the old status, shows a box and ends the program.
    Row("greeting", "CLOSE", {QStringLiteral("status: ") + Lost, Retry}, true);
    Row("greeting", "loss", {Waiting, LostBox, Ended}, true);
    Row("greeting", "refusal", {Refused}, true);
    Row("greeting", "refusal without reason",
        {QStringLiteral("status: Le serveur a refusé la connexion.")}, true);
    Row("greeting", "silence", {Unreachable, Retry}, true);
    Row("greeting", "late close", {Refused}, true);

    Row("login", "CLOSE", {QStringLiteral("status: ") + Lost, Retry}, true);
    Row("login", "loss", {Opening, LostBox, Ended}, true);
    // A refused login keeps the link, and "Entrer" is enabled again for another try. Without a
    // reason the status is simply empty.
    Row("login", "refusal", {Refused, Entrer}, false);
    Row("login", "refusal without reason", {QStringLiteral("status: "), Entrer}, false);
    Row("login", "silence", {Unreachable, Retry}, true);
    // The refusal has been dealt with and nothing is due any more, yet the close still brings the
    // box and the end. At the greeting it adds nothing, because the refusal had already ended the
    // link.
    Row("login", "late close", {Refused, Entrer, LostBox, Ended}, true);

    // "Entrer ! enabled" is missing here: the button is disabled while the save is due and a lost
    // link does not bring it back, whereas a refusal does.
    Row("personal space", "CLOSE", {LostBox, Ended}, true);
    Row("personal space", "loss", {LostBox, Ended}, true);
    Row("personal space", "refusal", {Again, RefusedBox}, false);
    Row("personal space", "refusal without reason", {Again, NoReasonBox}, false);
    Row("personal space", "silence", {LostBox, Ended}, true);
    Row("personal space", "late close", {Again, RefusedBox, LostBox, Ended}, true);

    // The personal space behind it keeps its "Entrer !".
    Row("account change", "CLOSE", {Again, LostBox, Ended}, true);
    Row("account change", "loss", {Again, LostBox, Ended}, true);
    Row("account change", "refusal", {Again, Closed, RefusedBox}, false);
    Row("account change", "refusal without reason", {Again, Closed, NoReasonBox}, false);
    Row("account change", "silence", {Again, LostBox, Ended}, true);
    Row("account change", "late close", {Again, Closed, RefusedBox, LostBox, Ended}, true);
}

void TestStages::misbehaviour()
{
    QFETCH(QString, stage);
    QFETCH(QString, how);
    QFETCH(QStringList, seen);
    QFETCH(bool, ended);
    const int Before = Reach(stage);
    QVERIFY(Before >= 0);
    QVERIFY(WaitForClientLines(*server));
    // Taken before the misbehaviour, so that the later comparison can show that the client sent
    // nothing more in reaction to it.
    const QByteArrayList Request = server->lines().mid(Before);
    Misbehave(how);
    // The effects arrive through the event loop, hence a comparison that is retried until it holds
    // or times out.
    QTRY_COMPARE(Seen(), seen);
    if (ended)
        QVERIFY(server->waitForDisconnect());
    else
        QVERIFY(WaitForClientLines(*server));
    QCOMPARE(server->lines().mid(Before), Request);
    QCOMPARE(ChatLink->Connected, !ended);
    // What the stage asked for, if anything.
    const QByteArrayList Asked = {stage == QLatin1String("login") ? "LOGIN\tmoi\tpw"
                                  : stage == QLatin1String("personal space")
                                      ? "SET\tASV\t31\tH\tParis"
                                  : stage == QLatin1String("account change") ? "SET\tNICK\tneuf"
                                                                             : ""};
    QCOMPARE(Request, Asked.first().isEmpty() ? QByteArrayList{} : Asked);
}

// The deadline runs while an answer is due and only then, with its whole time from the request;
// nothing is due while the user fills the windows in.
void TestStages::deadlineFollowsTheAnswers()
{
    script->handshake();
    script->account("moi", "pw", "H\t1\t1", {"30\tH\tParis", "Ancien"});
    QStringList Steps;
    auto Step = [&](const char *Name) {
        // With an interval of 30000 ms, say, 29500 left is above 28000 and reads "running", while
        // 27000 left reads "stale": the timer was not restarted for this request.
        const QTimer *Deadline = ChatLink->Deadline;
        Steps << QString::fromLatin1(Name) +
                     (!Deadline->isActive()                                     ? " -"
                      : Deadline->remainingTime() > Deadline->interval() - 2000 ? " running"
                                                                                : " stale");
    };
    Connexion = new TConnexion;
    EspacePerso = new TEspacePerso;
    Connexion->TimerTimer();
    // Read straight after the attempt starts, before the server has said anything: the opening
    // itself is under the deadline.
    Step("opening");
    QVERIFY(script->greet());
    QVERIFY(waitUntil([] { return Connexion->Entrer->isEnabled(); }));
    Step("welcome");
    Connexion->Pseudo->setText(QStringLiteral("moi"));
    Connexion->Passe->setText(QStringLiteral("pw"));
    Connexion->EntrerClick();
    Step("login");
    QVERIFY(waitUntil([] { return Connexion->result() == mrOk; }));
    Step("personal space");
    EspacePerso->Age->setText(QStringLiteral("31"));
    EspacePerso->OKClick();
    Step("saving");
    server->sendLine("ACK");
    QVERIFY(waitUntil([] { return EspacePerso->result() == mrOk; }));
    Step("entered");
    QCOMPARE(Steps, QStringList({"opening running", "welcome -", "login running",
                                 "personal space -", "saving running", "entered -"}));
}

QTEST_MAIN(TestStages)
#include "tst_stages.moc"
