#pragma once

#include "ExpireDeadline.h"
#include "ModalAnswerer.h"
#include "ScriptedServer.h"
#include "TempSettings.h"
#include "TestServerProcess.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QPair>
#include <QUrl>
#include <memory>

class TChat;

// Puts ChatLink back as a fresh program has it: closed without a word, every field empty. The
// login-stage windows it refers to are freed.
void ResetLink();

// True once the server has received this line (waits up to five seconds).
bool WaitForLine(ScriptedServer &Server, const QByteArray &Line);

// True once every line the client has written so far has reached Server, so a test can tell that
// a line was not sent. A marker goes straight to the socket (LastCommand stays as it is) and is
// taken out of the record again.
bool WaitForClientLines(ScriptedServer &Server);

// Counts the program's ends instead of ending the test, for the life of the object.
class TerminateRecorder
{
public:
    TerminateRecorder();
    ~TerminateRecorder();
    int count() const { return *m_count; }

private:
    std::shared_ptr<int> m_count = std::make_shared<int>(0);
};

// Records the addresses handed to the browser, for the life of the object.
class ShellRecorder
{
public:
    ShellRecorder();
    ~ShellRecorder();
    QList<QUrl> urls() const { return *m_urls; }

private:
    std::shared_ptr<QList<QUrl>> m_urls = std::make_shared<QList<QUrl>>();
};

// Answers the client as the chat server would: each line received that the script knows gets
// its replies, in order. The greeting goes out when the client connects.
class ServerScript
{
public:
    explicit ServerScript(ScriptedServer &Server);

    void reply(const QByteArray &Line, const QByteArrayList &Replies);
    // The usual greeting, version "2.7" unless told, and the user count.
    void handshake(const QByteArray &Version = "2.7", const QByteArray &Users = "4");
    // A login accepted for an account: category, personal space, nick change allowed.
    void account(const QByteArray &Nick, const QByteArray &Password, const QByteArray &Info,
                 const QByteArrayList &Personal = {});
    // Sends the greeting as soon as the client is there.
    bool greet();

private:
    ScriptedServer &m_server;
    QList<QPair<QByteArray, QByteArrayList>> m_replies;
};

// Answers for the login stage of a main window being created, to queue on a ModalAnswerer
// before creating the window. AnswerLogin: the login window connects and logs in with Nick and
// Password once the welcome is shown. AnswerLiveLogin: the same against a live server, whose
// greeting comes by itself. AnswerPersonalSpace: "Entrer !" in the personal space, into Room
// when one is given.
void AnswerLogin(ModalAnswerer &Answerer, ServerScript &Script, const QString &Nick,
                 const QString &Password);
void AnswerLiveLogin(ModalAnswerer &Answerer, const QString &Nick, const QString &Password);
void AnswerPersonalSpace(ModalAnswerer &Answerer, const QString &Room = QString());
void AnswerLoginStage(ModalAnswerer &Answerer, ServerScript &Script, const QString &Nick,
                      const QString &Password);

// What each test of the login stage starts from: a fresh link, a settings file of its own whose
// relay points at a scripted server, and the script answering for that server.
class ScriptedStage
{
protected:
    void start();
    void stop();

    std::unique_ptr<TempSettings> settings;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<ServerScript> script;
};

// The one main window of a test process, logged in to a live pnx-testserver through the real
// login-stage windows. Start() runs the server with these accounts and points the settings'
// relay at it; the answers for the login stage are queued on Answers before Open(), which
// creates the window, stops its timer (tests tick by hand) and shows it. Enter() does both.
class LiveChat
{
public:
    explicit LiveChat(const QString &ServerProgram);
    ~LiveChat();
    LiveChat(const LiveChat &) = delete;
    LiveChat &operator=(const LiveChat &) = delete;

    TestServerProcess Server;
    TempSettings Settings;
    ModalAnswerer Answers;
    // Sound events asked for, in order, once RecordSounds() is called.
    QList<int> Sounds;

    bool Start(const QByteArray &Accounts);
    // Sounds on with a file for every event, recorded instead of played.
    void RecordSounds();
    bool Open();
    // Queues the answers for the login stage, opens the window, and tells whether every answer
    // was taken: logged in with Nick and Password, into Room when one is given.
    bool Enter(const QString &Nick, const QString &Password, const QString &Room = QString());
};

// The last line of a view, without its leading space.
class TPNXRichEdit;
QString LastLine(TPNXRichEdit *Edit);
// The last line of the main window's information view.
QString LastInfo();
// The nick and the status letter of every entry of the room list, in the list's order.
QList<QPair<QString, QString>> RoomEntries();
