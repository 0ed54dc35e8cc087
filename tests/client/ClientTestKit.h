#pragma once

#include "ScriptedServer.h"
#include "TempSettings.h"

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
// Password once the welcome is shown. AnswerPersonalSpace: "Entrer !" in the personal space.
class ModalAnswerer;
void AnswerLogin(ModalAnswerer &Answerer, ServerScript &Script, const QString &Nick,
                 const QString &Password);
void AnswerPersonalSpace(ModalAnswerer &Answerer);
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
