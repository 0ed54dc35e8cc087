// A server that misbehaves at each stage before the main window (the greeting, the login, the
// personal space, the account change), through the real windows, the real socket and a scripted
// server: what the user is left with, what the client sent, and whether the link is ended.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXSocket.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_Inscription.h"
#include "U_ModifierCompte.h"
#include "WaitFor.h"

#include <QTest>
#include <QTimer>

#include <iterator>

namespace {

// The same sentence reaches the user in two ways: as the login window's status after a CLOSE line,
// and as a message box after a bare loss.
const QString Lost = QStringLiteral("La connexion avec le serveur a été interrompue.");

// The stages before the main window, in the order their requests go out: the line the client
// sends and what a working server answers. The sign-up is a branch that later stages skip.
struct TLoginStage
{
    const char *Name;
    QByteArray Request;
    QByteArray Answer;
};
const TLoginStage LoginStages[] = {
    {"greeting", "", ""},
    {"protocol", "PROTOCOL\t2.1", "ACK"},
    {"version", "QUERY\tparlenox", "INFO\t2.7"},
    {"user count", "QUERY\tusers", "INFO\t4"},
    {"sign-up", "REGISTER\tneuf\tmdp", ""},
    {"login", "LOGIN\tmoi\tpw", "ACK"},
    {"account", "QUERY\tACCOUNT", "INFO\tH\t1\t1"},
    {"ASV", "QUERY\tASV", "INFO\t30\tH\tParis"},
    {"profile", "QUERY\tPROFILE", "INFO\tAncien"},
    {"personal space", "SET\tASV\t31\tH\tParis", ""},
    {"account change", "SET\tNICK\tneuf", ""},
};

int StageIndex(const QString &Stage)
{
    for (int I = 0; I < int(std::size(LoginStages)); ++I)
        if (Stage == QLatin1String(LoginStages[I].Name))
            return I;
    return -1;
}

// Long enough for a local server's answers, short enough that a test sees it run out.
constexpr int ShortDeadlineMs = 1500;
constexpr int PingEveryMs = 100;

} // namespace

class TestStages : public QObject, private ScriptedStage
{
    Q_OBJECT

    ModalAnswerer *Answers = nullptr;
    TerminateRecorder *Ends = nullptr;
    const int DefaultDeadline = ChatLink->Deadline->interval();

    // Goes as far as the stage's request, the server answering every request before it, and
    // gives the number of lines sent before that request.
    int Reach(const QString &Stage)
    {
        const int At = StageIndex(Stage);
        if (At < 0)
            return -1;
        for (int I = 1; I < At; ++I)
            if (!LoginStages[I].Answer.isEmpty())
                script->reply(LoginStages[I].Request, {LoginStages[I].Answer});
        Connexion = new TConnexion;
        EspacePerso = new TEspacePerso;
        Connexion->TimerTimer();
        if (!server->waitForClient() || !waitUntil([] { return ChatLink->Connected; }))
            return -1;
        if (Stage == QLatin1String("greeting"))
            return 0;
        server->sendLine("ACK");
        if (At < StageIndex(QStringLiteral("sign-up")))
            return RequestIndex(At);
        if (!waitUntil([] { return Connexion->Entrer->isEnabled(); }))
            return -1;
        const int Before = int(server->lines().size());
        if (Stage == QLatin1String("sign-up")) {
            Inscription = new TInscription(Connexion);
            Inscription->Pseudo->setText(QStringLiteral("neuf"));
            Inscription->Passe->setText(QStringLiteral("mdp"));
            Inscription->Confirmation->setText(QStringLiteral("mdp"));
            Inscription->OKClick();
            return Before;
        }
        Connexion->Pseudo->setText(QStringLiteral("moi"));
        Connexion->Passe->setText(QStringLiteral("pw"));
        Connexion->EntrerClick();
        if (Stage == QLatin1String("login"))
            return Before;
        if (At < StageIndex(QStringLiteral("personal space")))
            return RequestIndex(At);
        // The main window frees the login window before it shows the personal space.
        if (!waitUntil([] { return Connexion->result() == mrOk; }) || !WaitForClientLines(*server))
            return -1;
        delete Connexion.data();
        const int Loaded = int(server->lines().size());
        if (Stage == QLatin1String("personal space")) {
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

    // Where the stage's request lies among the lines received, once it has come.
    int RequestIndex(int At) const
    {
        const QByteArray &Request = LoginStages[At].Request;
        if (!waitUntil([&] { return server->lines().contains(Request); }))
            return -1;
        return int(server->lines().indexOf(Request));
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
        Answers->answerAll([](QWidget *) { return int(mrOk); });
        Ends = new TerminateRecorder;
    }
    void cleanup()
    {
        delete Ends;
        delete Answers;
        delete ModifierCompte.data();
        stop();
        ChatLink->Deadline->setInterval(DefaultDeadline);
    }

    void misbehaviour_data();
    void misbehaviour();
    void pingedSilence_data();
    void pingedSilence();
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
    const QString NoReason = QStringLiteral("status: Le serveur a refusé la connexion.");
    auto Row = [](const char *Stage, const char *How, const QStringList &Seen, bool Ended) {
        QTest::addRow("%s, %s", Stage, How)
            << QString::fromLatin1(Stage) << QString::fromLatin1(How) << Seen << Ended;
    };
    Row("greeting", "CLOSE", {QStringLiteral("status: ") + Lost, Retry}, true);
    Row("greeting", "loss", {Waiting, LostBox, Ended}, true);
    // A refused greeting offers the retry as an unreachable server does.
    Row("greeting", "refusal", {Refused, Retry}, true);
    Row("greeting", "refusal without reason", {NoReason, Retry}, true);
    Row("greeting", "silence", {Unreachable, Retry}, true);
    Row("greeting", "late close", {Refused, Retry}, true);

    Row("sign-up", "CLOSE", {QStringLiteral("status: ") + Lost, Retry}, true);
    Row("sign-up", "loss", {QStringLiteral("status: Inscription..."), LostBox, Ended}, true);
    Row("sign-up", "refusal", {Refused, Entrer}, false);
    Row("sign-up", "refusal without reason",
        {QStringLiteral("status: Le serveur a refusé l'inscription."), Entrer}, false);
    Row("sign-up", "silence", {Unreachable, Retry}, true);
    Row("sign-up", "late close", {Refused, Entrer, LostBox, Ended}, true);

    Row("login", "CLOSE", {QStringLiteral("status: ") + Lost, Retry}, true);
    Row("login", "loss", {Opening, LostBox, Ended}, true);
    Row("login", "refusal", {Refused, Entrer}, false);
    Row("login", "refusal without reason", {NoReason, Entrer}, false);
    Row("login", "silence", {Unreachable, Retry}, true);
    Row("login", "late close", {Refused, Entrer, LostBox, Ended}, true);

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
    const QByteArrayList Request = server->lines().mid(Before);
    Misbehave(how);
    QTRY_COMPARE(Seen(), seen);
    if (ended)
        QVERIFY(server->waitForDisconnect());
    else
        QVERIFY(WaitForClientLines(*server));
    QCOMPARE(server->lines().mid(Before), Request);
    QCOMPARE(ChatLink->Connected, !ended);
    // What the stage asked for, if anything.
    const QByteArray &Asked = LoginStages[StageIndex(stage)].Request;
    QCOMPARE(Request, Asked.isEmpty() ? QByteArrayList{} : QByteArrayList{Asked});
}

void TestStages::pingedSilence_data()
{
    QTest::addColumn<QString>("stage");
    QTest::addColumn<QStringList>("seen");
    const QStringList Unreachable{QStringLiteral("status: Serveur Bavardia injoignable"),
                                  QStringLiteral("retry offered")};
    const QString LostBox = QStringLiteral("box: ") + Lost;
    const QString Ended = QStringLiteral("program ended");
    // Past the login window, a loss ends the program.
    const QStringList Seen[] = {
        Unreachable, {LostBox, Ended}, {QStringLiteral("Entrer ! enabled"), LostBox, Ended}};
    for (const TLoginStage &Stage : LoginStages) {
        const QString Name = QString::fromLatin1(Stage.Name);
        const int Past = qBound(0, StageIndex(Name) - StageIndex(QStringLiteral("profile")), 2);
        QTest::newRow(Stage.Name) << Name << Seen[Past];
    }
}

// A server that keeps the link busy with PING and never answers: each stage still ends in its
// failure when the time counted from its request has run out.
void TestStages::pingedSilence()
{
    QFETCH(QString, stage);
    QFETCH(QStringList, seen);
    ChatLink->Deadline->setInterval(ShortDeadlineMs);
    QTimer Pinger;
    Pinger.setInterval(PingEveryMs);
    connect(&Pinger, &QTimer::timeout, this, [this] { server->sendLine("PING"); });
    Pinger.start();
    const int Before = Reach(stage);
    QVERIFY(Before >= 0);
    QTRY_COMPARE_WITH_TIMEOUT(Seen(), seen, 20 * ShortDeadlineMs);
    QVERIFY(server->waitForDisconnect());
    Pinger.stop();
    // The wait was kept busy all along: the client answered PING after PING.
    const qsizetype Pongs = server->lines().mid(Before).count("PONG");
    QVERIFY2(Pongs >= 3, qPrintable(QString::number(Pongs)));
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
