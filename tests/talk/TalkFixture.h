#pragma once

#include "ModalAnswerer.h"
#include "ScriptedServer.h"
#include "TempSettings.h"

#include <QByteArrayList>
#include <QColor>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

class TPNXRichEdit;

// The one main window of a test process, as it stands once the user is in: the login and the
// personal-space windows are answered OK without a server, the timer is stopped (tests tick by
// hand), sounds are on with a file for every event and are recorded instead of played.
class TalkFixture
{
public:
    TalkFixture();
    ~TalkFixture();
    TalkFixture(const TalkFixture &) = delete;
    TalkFixture &operator=(const TalkFixture &) = delete;

    TempSettings Settings;
    ScriptedServer Server;
    ModalAnswerer Answers;
    // Sound events asked for, in order.
    QList<int> Sounds;

    // Connects ChatLink to Server as after the login: connected, no answer due.
    bool Connect();
    // The server drops the link, as a lost connection does; Restore() connects again and gives
    // the window back its controls and its room tab.
    bool LoseLink();
    bool Restore();
    // Back to the room tab with nothing open, marked, listed or written; own nick "Al".
    void Reset();
    // One server line, TAB-separated, handed to the dispatcher as the transport would.
    static void Feed(const QString &Line);
    // Waits until everything the client has sent so far has reached Server.
    bool WaitForMarker();
    // The lines that Action makes the client send (empty when it sends nothing).
    QByteArrayList SentBy(const std::function<void()> &Action);
    // How the link stands while an action runs.
    enum TLink
    {
        Up,
        AnswerDue, // up, with an answer still due
        Down,      // lost; restored once the action is over
    };
    QByteArrayList SentWith(TLink Link, const std::function<void()> &Action);
    // Types Line into the input line and presses Enter.
    static void Type(const QString &Line);
};

// A test class whose cases share one TalkFixture, connected once for the whole run.
class TalkTestCase : public QObject
{
    Q_OBJECT

protected:
    TalkFixture *F = nullptr;

private slots:
    void initTestCase();
    void cleanupTestCase();
};

// The last line of a view, without its leading space, and how its last character is written.
QString LastLine(TPNXRichEdit *Edit);
QColor LastColour(TPNXRichEdit *Edit);
bool LastBold(TPNXRichEdit *Edit);
int LineCount(TPNXRichEdit *Edit);
