/*
 * Supports client tests with a resettable connection, scripted server replies, queued answers for
 * the modal login windows, and hooks that record program ends, browser links and sounds. A test
 * registers its replies and window answers first, then creates the main window, whose constructor
 * runs the login stage and uses them up. All of it acts on the one global ChatLink, so ResetLink()
 * has to run between tests that share a process. Waits keep the event loop turning, which lets
 * client and scripted server exchange lines within one thread.
 */
#include "ClientTestKit.h"

#include "Application.h"
#include "ClientSocket.h"
#include "ListeConnectes.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "Shell.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_ReglagesSons.h"
#include "WaitFor.h"

#include <QTest>
#include <QTextBlock>
#include <QTimer>

void ResetLink()
{
    // Ended as an attempt would be: no notice, whatever stage the test left.
    ChatLink->Reconnecting = true;
    ChatLink->SilentDisconnect = true;
    ChatLink->Disconnect();
    ChatLink->Deadline->stop();
    // Deleting a null pointer does nothing, so either window may already be gone or never have
    // been opened.
    delete Connexion.data();
    delete EspacePerso.data();
    ChatLink->Nick.clear();
    ChatLink->Password.clear();
    ChatLink->NewNick.clear();
    ChatLink->NewPassword.clear();
    ChatLink->AccountCategory = QChar();
    ChatLink->RoomModerator = false;
    // Lowered only now: the flags had to stay up for the whole of Disconnect() above.
    ChatLink->Reconnecting = false;
    ChatLink->ReconnectAttempts = 0;
    ChatLink->SilentDisconnect = false;
    ChatLink->IdleTicks = 0;
    ChatLink->AwayText.clear();
    ChatLink->KeepWhileTalking = false;
    ChatLink->CurrentRoom.clear();
    ChatLink->Away = false;
    ChatLink->AutoAwayDue = false;
    ChatLink->Leaving = false;
    ChatLink->Rejoining = false;
    ChatLink->AwaitingAck = false;
    ChatLink->AwaitingInfo = false;
    ChatLink->Enumerating = false;
}

bool WaitForLine(ScriptedServer &Server, const QByteArray &Line)
{
    // Matches a whole line anywhere in the record, so one received before the call counts at once
    // and a second sending of the same line cannot be told from the first.
    return QTest::qWaitFor([&] { return Server.lines().contains(Line); }, 5000);
}

bool WaitForClientLines(ScriptedServer &Server)
{
    static const QByteArray Marker = "PNX-TEST-MARKER";
    if (!ChatLink->Connected)
        return true; // nothing more can arrive
    // The connection keeps the order of what is written, so once the marker has arrived every
    // earlier line has too.
    ChatLink->ClientSocket->SendText(QString::fromLatin1(Marker + "\r\n"));
    if (!QTest::qWaitFor([&] { return Server.lastLine() == Marker; }, 5000))
        return false;
    // Left in the record, the marker would upset later checks on the number or order of lines.
    Server.takeLastLine();
    return true;
}

TerminateRecorder::TerminateRecorder()
{
    // The hook holds its own share of the counter, so the counter lives as long as either of them
    // needs it.
    SetTerminateHook([count = m_count] { ++*count; });
}

TerminateRecorder::~TerminateRecorder()
{
    SetTerminateHook(nullptr);
}

ShellRecorder::ShellRecorder()
{
    SetShellHook([urls = m_urls](const QUrl &Url) { urls->append(Url); });
}

ShellRecorder::~ShellRecorder()
{
    SetShellHook(nullptr);
}

ServerScript::ServerScript(ScriptedServer &Server) : m_server(Server)
{
    // The lambda keeps this, so the script must exist whenever the server handles a line. The list
    // is read afresh for each line, so replies added after construction count too.
    m_server.setResponder([this](ScriptedServer &S, const QByteArray &Line) {
        for (const auto &[Known, Replies] : m_replies) {
            if (Known != Line)
                continue;
            for (const QByteArray &Reply : Replies)
                S.sendLine(Reply);
            // The first entry for a line wins; a second reply() for the same line is never
            // reached. Unknown lines get no answer.
            return;
        }
    });
}

void ServerScript::reply(const QByteArray &Line, const QByteArrayList &Replies)
{
    m_replies.append({Line, Replies});
}

void ServerScript::handshake(const QByteArray &Version, const QByteArray &Users)
{
    // Nothing is sent here: each answer waits for the client's matching line. With the defaults,
    // the two queries get INFO 2.7 and INFO 4.
    reply("PROTOCOL\t2.1", {"ACK"});
    reply("QUERY\tparlenox", {"INFO\t" + Version});
    reply("QUERY\tusers", {"INFO\t" + Users});
}

void ServerScript::account(const QByteArray &Nick, const QByteArray &Password,
                           const QByteArray &Info, const QByteArrayList &Personal)
{
    reply("LOGIN\t" + Nick + '\t' + Password, {"ACK"});
    reply("QUERY\tACCOUNT", {"INFO\t" + Info});
    // Personal is used only with exactly two entries, the first for ASV and the second for
    // PROFILE. Otherwise both queries stay unanswered.
    if (Personal.size() == 2) {
        reply("QUERY\tASV", {"INFO\t" + Personal[0]});
        reply("QUERY\tPROFILE", {"INFO\t" + Personal[1]});
    }
}

bool ServerScript::greet()
{
    return m_server.waitForClient() && m_server.sendLine("ACK");
}

void AnswerLogin(ModalAnswerer &Answerer, ServerScript &Script, const QString &Nick,
                 const QString &Password)
{
    // The lambda runs later, when the window opens, so Nick and Password are copied. Script is
    // held by reference and must still exist then.
    Answerer.expect([&Script, Nick, Password](QWidget *Window) {
        auto *Login = qobject_cast<TConnexion *>(Window);
        if (!Login)
            return int(mrCancel);
        // Calling the timer's handler directly starts the connection, which greet() then waits
        // for.
        Login->TimerTimer();
        if (!Script.greet() || !QTest::qWaitFor([Login] { return Login->Entrer->isEnabled(); }))
            return int(mrCancel);
        Login->Pseudo->setText(Nick);
        Login->Passe->setText(Password);
        Login->EntrerClick();
        if (!QTest::qWaitFor([Login] { return Login->result() == mrOk; }))
            return int(mrCancel);
        return int(mrOk);
    });
}

void AnswerLiveLogin(ModalAnswerer &Answerer, const QString &Nick, const QString &Password)
{
    Answerer.expect([Nick, Password](QWidget *Window) {
        auto *Login = qobject_cast<TConnexion *>(Window);
        if (!Login)
            return int(mrCancel);
        Login->TimerTimer();
        if (!waitUntil([Login] { return Login->Entrer->isEnabled(); }))
            return int(mrCancel);
        Login->Pseudo->setText(Nick);
        Login->Passe->setText(Password);
        Login->Entrer->click();
        // The outcome of the wait is not tested: the window's own result is returned, so a login
        // that did not succeed shows in it.
        waitUntil([Login] { return Login->result() == mrOk; });
        return Login->result();
    });
}

void AnswerPersonalSpace(ModalAnswerer &Answerer, const QString &Room)
{
    Answerer.expect([Room](QWidget *Window) {
        auto *Space = qobject_cast<TEspacePerso *>(Window);
        if (!Space)
            return int(mrCancel);
        if (!Room.isEmpty())
            Space->Salon->setText(Room);
        Space->OKClick();
        return Space->result();
    });
}

void AnswerLoginStage(ModalAnswerer &Answerer, ServerScript &Script, const QString &Nick,
                      const QString &Password)
{
    // Answers are taken in queue order. The other way round, each would meet the wrong window,
    // fail its cast and return mrCancel.
    AnswerLogin(Answerer, Script, Nick, Password);
    AnswerPersonalSpace(Answerer);
}

void ScriptedStage::start()
{
    ResetLink();
    settings = std::make_unique<TempSettings>();
    server = std::make_unique<ScriptedServer>();
    // The script keeps a reference to the server, so the server has to be created first.
    script = std::make_unique<ServerScript>(*server);
    settings->set(QStringLiteral("Proxy"), server->endpoint());
}

void ScriptedStage::stop()
{
    // The link is closed while the server it talks to still exists.
    ResetLink();
    script.reset();
    server.reset();
    settings.reset();
}

LiveChat::LiveChat(const QString &ServerProgram) : Server(ServerProgram) {}

LiveChat::~LiveChat()
{
    // The sound hook may hold this, so it is removed first. The link closes here because the
    // members, Server among them, are destroyed after this body.
    SetSoundHook(nullptr);
    ChatLink->Disconnect();
}

bool LiveChat::Start(const QByteArray &Accounts)
{
    if (!Server.start(Accounts))
        return false;
    Settings.set(QStringLiteral("Proxy"), Server.endpoint());
    return true;
}

void LiveChat::RecordSounds()
{
    Settings.set(QStringLiteral("Son"), QStringLiteral("1"));
    // Each event has its own key: event 0 gives Son_00, event 3 gives Son_03.
    for (int Event = 0; Event < SoundEventCount; ++Event)
        Settings.set(QStringLiteral("Son_0") + QString::number(Event),
                     QStringLiteral("/nonexistent/son.wav"));
    SetSoundHook([this](int Event, const QString &) { Sounds.append(Event); });
}

bool LiveChat::Open()
{
    // The constructor sets Chat itself, so the result of new is not kept. It also runs the login
    // stage, which is why the answers must be queued by now.
    new TChat;
    Chat->Timer->stop();
    Chat->show();
    return QTest::qWaitForWindowExposed(Chat);
}

bool LiveChat::Enter(const QString &Nick, const QString &Password, const QString &Room)
{
    AnswerLiveLogin(Answers, Nick, Password);
    AnswerPersonalSpace(Answers, Room);
    // Open() has to come first, as it uses the answers up. If the login fails and the personal
    // space never opens, one answer stays pending and this is false.
    return Open() && Answers.pending() == 0;
}

QString LastLine(TPNXRichEdit *Edit)
{
    // An empty view gives an empty string instead of asking for line -1.
    return Edit->LineCount() == 0 ? QString() : Edit->LineText(Edit->LineCount() - 1).mid(1);
}

QString LastInfo()
{
    return LastLine(Chat->Infos);
}

QList<QPair<QString, QString>> RoomEntries()
{
    QList<QPair<QString, QString>> Entries;
    for (int I = 0; I < Chat->LC_Salon->Count(); ++I) {
        QString Nick, Status, Age, Category, Town, Room;
        // SplitEntry() fills all six fields; only the first two are kept.
        SplitEntry(Chat->LC_Salon->ItemText(I), Nick, Status, Age, Category, Town, Room);
        Entries.append({Nick, Status});
    }
    return Entries;
}
