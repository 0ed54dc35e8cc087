/*
 * Builds the client's command lines and turns each received line into an event of the derived
 * class. Send, in the base class, records the keyword and first argument of the last line sent,
 * and the answer handlers read these to tell which request an ACK, NAK, INFO or ENUM belongs to.
 * Three flags say which kind of answer is due, and while one is set the guard refuses further
 * requests. A connection starts with the server's ACK, answered by PROTOCOL, whose own ACK raises
 * ProtocolAccepted. Handlers clear their flag before raising the event, so the event can send the
 * next request.
 */
#include "PNXSocketAbstract.h"

#include "Dialogs.h"
#include "PlainText.h"

#include <QPointer>

namespace {
const QString ProtocolVersion = QStringLiteral("2.1");

// Only the category of an account answer without one is the program's own choice: "not stated".
QChar FirstChar(const QString &Text)
{
    // front() must not be called on an empty string, hence the test first.
    return Text.isEmpty() ? QChar(u'X') : Text.front();
}

// The box that follows a closed internal-error box when more unexpected lines came meanwhile.
QString UnreportedErrorsText(int Count, const QString &LastDetails)
{
    // Count covers just the lines that came while the previous box was open, and only the last of
    // them is quoted. A count of 1 takes the singular wording, 2 or more the plural.
    return QStringLiteral("Erreur interne !\r\r") + QString::number(Count) +
           (Count == 1 ? QStringLiteral(" autre commande inattendue a été reçue")
                       : QStringLiteral(" autres commandes inattendues ont été reçues")) +
           QStringLiteral(" pendant l'affichage du message précédent.\rDernière commande reçue :") +
           LastDetails;
}
} // namespace

void MakeModeFlag(QChar Letter, bool Plus, QString &Flag)
{
    // Wrapping the sign in a QString makes the + join text: letter 'o' with Plus false gives "-o".
    Flag = QString(Plus ? u'+' : u'-') + Letter;
}

TPNXSocketAbstract::TPNXSocketAbstract(TClientSocket *socket, QObject *parent)
    : TPNXSocketBase(socket, parent)
{
}

void TPNXSocketAbstract::Connect()
{
    // The flags are set before the base class opens the socket, so they already hold when the
    // first event of the new connection arrives. Clearing the other two drops requests that an
    // earlier connection left unanswered; otherwise the guard would go on refusing everything.
    AwaitingAck = true; // the server greets a new connection with "ACK"
    AwaitingInfo = false;
    Enumerating = false;
    GreetingDue = true;
    TPNXSocketBase::Connect();
}

// More than a query: when an answer is due it also raises RequestPending, so the application can
// react to the refused request. AnswerDue gives the state without that effect.
bool TPNXSocketAbstract::IsBusy()
{
    // Without a connection the refusal is silent, since no pending answer is the cause.
    if (!Connected)
        return true;
    if (AnswerDue()) {
        RequestPending();
        return true;
    }
    return false;
}

bool TPNXSocketAbstract::SendKeepAlive()
{
    // Sending now would record PONG as the last command, and the awaited answer could no longer be
    // matched to its request. The test uses AnswerDue rather than IsBusy, so a skipped keep-alive
    // raises no RequestPending.
    if (AnswerDue())
        return false;
    return Send(QStringLiteral("PONG"));
}

// A guarded request: refused while busy; otherwise its flag, if any, is set before the line goes.
bool TPNXSocketAbstract::SendRequest(bool *Flag, const QString &Cmd, const TArg &A1, const TArg &A2,
                                     const TArg &A3, const TArg &A4)
{
    // The guard must come before Send, which overwrites the last command and argument that a
    // pending answer still needs.
    if (IsBusy())
        return false;
    if (Flag)
        *Flag = true;
    const bool Sent = Send(Cmd, A1, A2, A3, A4);
    // No answer comes for a line that no socket took: nothing may wait for one.
    if (Flag && !Sent)
        *Flag = false;
    // Requests passed without a flag expect no matched answer, so they start no deadline and
    // another request may follow at once.
    if (Flag && Sent)
        AnswerAwaited();
    return Sent;
}

bool TPNXSocketAbstract::QueryVersion()
{
    // The answer is recognised by this first argument, compared with case in HandleQueryInfo. The
    // spelling must stay the same in both places, as for the other QUERY requests.
    return SendRequest(&AwaitingInfo, QStringLiteral("QUERY"), QStringLiteral("parlenox"));
}

bool TPNXSocketAbstract::QueryUserCount()
{
    return SendRequest(&AwaitingInfo, QStringLiteral("QUERY"), QStringLiteral("users"));
}

bool TPNXSocketAbstract::Register(const QString &Nick, const QString &Password)
{
    return SendRequest(&AwaitingAck, QStringLiteral("REGISTER"), Nick, Password);
}

bool TPNXSocketAbstract::Login(const QString &Nick, const QString &Password)
{
    return SendRequest(&AwaitingAck, QStringLiteral("LOGIN"), Nick, Password);
}

bool TPNXSocketAbstract::QueryAccount()
{
    return SendRequest(&AwaitingInfo, QStringLiteral("QUERY"), QStringLiteral("ACCOUNT"));
}

bool TPNXSocketAbstract::QueryASV()
{
    return SendRequest(&AwaitingInfo, QStringLiteral("QUERY"), QStringLiteral("ASV"));
}

bool TPNXSocketAbstract::QueryProfile()
{
    return SendRequest(&AwaitingInfo, QStringLiteral("QUERY"), QStringLiteral("PROFILE"));
}

bool TPNXSocketAbstract::SetASV(const QString &Age, const QString &Sex, const QString &Town)
{
    return SendRequest(&AwaitingAck, QStringLiteral("SET"), QStringLiteral("ASV"), Age, Sex, Town);
}

bool TPNXSocketAbstract::SetProfile(const QString &Profile)
{
    return SendRequest(&AwaitingAck, QStringLiteral("SET"), QStringLiteral("PROFILE"), Profile);
}

bool TPNXSocketAbstract::SetNick(const QString &NewNick)
{
    return SendRequest(&AwaitingAck, QStringLiteral("SET"), QStringLiteral("NICK"), NewNick);
}

bool TPNXSocketAbstract::SetPassword(const QString &NewPassword)
{
    return SendRequest(&AwaitingAck, QStringLiteral("SET"), QStringLiteral("PASS"), NewPassword);
}

bool TPNXSocketAbstract::Enter(const QString &Room)
{
    // NoArg leaves the argument out altogether: the line is "ENTER" alone. An empty string would
    // still add a tab and so an empty field.
    return SendRequest(nullptr, QStringLiteral("ENTER"), Room.isEmpty() ? NoArg : Room);
}

bool TPNXSocketAbstract::Write(const QString &StyleCode, const QString &Text)
{
    return SendRequest(nullptr, QStringLiteral("WRITE"), StyleCode, Text);
}

bool TPNXSocketAbstract::WritePV(const QString &Partner, const QString &StyleCode,
                                 const QString &Text)
{
    return SendRequest(nullptr, QStringLiteral("WRITEPV"), Partner, StyleCode, Text);
}

bool TPNXSocketAbstract::ClosePV(const QString &Partner)
{
    return SendRequest(nullptr, QStringLiteral("CLOSEPV"), Partner);
}

bool TPNXSocketAbstract::Ignore(const QString &Nick)
{
    return SendRequest(nullptr, QStringLiteral("IGNORE"), Nick);
}

bool TPNXSocketAbstract::QueryASVProfile(const TArg &Nick)
{
    return SendRequest(&AwaitingInfo, QStringLiteral("ASV-PROFILE"), Nick);
}

bool TPNXSocketAbstract::Join(const QString &Room)
{
    return SendRequest(nullptr, QStringLiteral("JOIN"), Room);
}

bool TPNXSocketAbstract::SetAway(const QString &Text, bool KeepWhileTalking)
{
    Q_UNUSED(KeepWhileTalking) // for the application's override
    return SendRequest(nullptr, QStringLiteral("AWAY"), Text);
}

bool TPNXSocketAbstract::ClearAway()
{
    // AWAY without an argument ends the absence; SetAway with an empty text would instead send the
    // keyword followed by an empty field.
    return SendRequest(nullptr, QStringLiteral("AWAY"));
}

bool TPNXSocketAbstract::SetRefusePV(bool Refuse)
{
    // The value sent is the reverse of the parameter: refusing private messages sends "0",
    // accepting them "1".
    return SendRequest(nullptr, QStringLiteral("PV"),
                       Refuse ? QStringLiteral("0") : QStringLiteral("1"));
}

bool TPNXSocketAbstract::SendAlarm()
{
    return SendRequest(nullptr, QStringLiteral("ALARM"));
}

bool TPNXSocketAbstract::EnumConnected()
{
    // This flag outlasts the single answer line: it stays set through all the ENUM lines until
    // END-ENUM, and other guarded requests are refused for that time.
    return SendRequest(&Enumerating, QStringLiteral("ENUM-C"));
}

bool TPNXSocketAbstract::EnumRooms()
{
    return SendRequest(&Enumerating, QStringLiteral("ENUM-S"));
}

bool TPNXSocketAbstract::Quit()
{
    // Sent past the guard, so leaving is possible even while an answer is due.
    return Send(QStringLiteral("QUIT"));
}

bool TPNXSocketAbstract::ModeOp(const QString &Nick, bool Plus)
{
    QString Flag;
    MakeModeFlag(u'o', Plus, Flag);
    // Goes out without the guard, like the other MODE commands. Plus true gives the fields "MODE",
    // "+o" and the nick.
    return Send(QStringLiteral("MODE"), Flag, Nick);
}

bool TPNXSocketAbstract::ModeBan(const QString &Nick, bool Plus)
{
    QString Flag;
    MakeModeFlag(u'b', Plus, Flag);
    return Send(QStringLiteral("MODE"), Flag, Nick);
}

bool TPNXSocketAbstract::ModeLock(bool Plus)
{
    QString Flag;
    MakeModeFlag(u'l', Plus, Flag);
    return Send(QStringLiteral("MODE"), Flag);
}

bool TPNXSocketAbstract::ModeMute(bool Plus)
{
    QString Flag;
    MakeModeFlag(u'm', Plus, Flag);
    return Send(QStringLiteral("MODE"), Flag);
}

bool TPNXSocketAbstract::KickFromRoom(const QString &Nick, const QString &Option)
{
    // The same line as Kick sends, but not held back by a pending answer; Kick goes through the
    // guard. An empty option is left out in both.
    return Send(QStringLiteral("KICK"), Nick, Option.isEmpty() ? NoArg : Option);
}

bool TPNXSocketAbstract::Kick(const QString &Nick, const QString &Option)
{
    return SendRequest(nullptr, QStringLiteral("KICK"), Nick, Option.isEmpty() ? NoArg : Option);
}

bool TPNXSocketAbstract::SetVisible(int Level)
{
    return SendRequest(nullptr, QStringLiteral("VISIBLE"), QString::number(Level));
}

bool TPNXSocketAbstract::Ban(const QString &Nick, int Minutes, bool CloseAccount)
{
    // The "!" before the minutes asks for the account to be closed too: 30 minutes gives "30", or
    // "!30" with CloseAccount. The number is not checked here.
    const QString Length =
        (CloseAccount ? QStringLiteral("!") : QString()) + QString::number(Minutes);
    return SendRequest(nullptr, QStringLiteral("BAN"), Nick, Length);
}

bool TPNXSocketAbstract::SuperIgnore(const QString &Nick)
{
    return SendRequest(nullptr, QStringLiteral("SUPER-IGNORE"), Nick);
}

bool TPNXSocketAbstract::WriteMods(const QString &Text)
{
    return SendRequest(nullptr, QStringLiteral("WRITE-MODS"), Text);
}

bool TPNXSocketAbstract::WriteAdmins(const QString &Text)
{
    return SendRequest(nullptr, QStringLiteral("WRITE-ADMINS"), Text);
}

bool TPNXSocketAbstract::WriteInfos(const QString &Text)
{
    return SendRequest(nullptr, QStringLiteral("WRITE-INFOS"), Text);
}

bool TPNXSocketAbstract::OpenConsole()
{
    return SendRequest(nullptr, QStringLiteral("CONSOLE"));
}

void TPNXSocketAbstract::CommandReceived(TCommBloc &Bloc)
{
    // Keywords are compared exactly, case included. Fields the line did not carry are empty
    // strings, so the calls below can read up to F[5] whatever the line's length.
    const QString &F0 = Bloc.Fields[0];
    const QString *F = Bloc.Fields;
    if (F0 == u"PING")
        AnswerPing();
    else if (F0 == u"ACK")
        HandleAck(Bloc);
    else if (F0 == u"NAK")
        HandleNak(Bloc);
    else if (F0 == u"INFO")
        HandleInfo(Bloc);
    else if (F0 == u"ENUM")
        HandleEnum(Bloc);
    else if (F0 == u"END-ENUM")
        HandleEndEnum(Bloc);
    else if (F0 == u"RCV-WRITE")
        RoomMessage(F[1], F[2], F[3], F[4]);
    else if (F0 == u"RCV-WRITEPV")
        PrivateMessage(F[1], F[2], F[3], F[4], F[5]);
    else if (F0 == u"NEW")
        UserEntered(F[1], F[2], F[3], F[4], F[5]);
    else if (F0 == u"CHG")
        UserStatusChanged(F[1], F[2]);
    else if (F0 == u"DEL")
        UserLeft(F[1]);
    else if (F0 == u"JOINED")
        RoomJoined(F[1]);
    else if (F0 == u"MSG")
        ServerMessage(F[1]);
    else if (F0 == u"MSGPV")
        PrivateServerMessage(F[1], F[2]);
    else if (F0 == u"CLOSE")
        ClosedByServer();
    else
        InternalError(Bloc);
}

// The reply goes out at once but is not the request the next answer belongs to.
void TPNXSocketAbstract::AnswerPing()
{
    // Send overwrites both values, so they are copied first and put back after. If a PING comes
    // between LOGIN and its ACK, without this the ACK would be matched to PONG and end in
    // InternalError.
    const QString Command = LastCommand;
    const TArg Arg = LastArg;
    Send(QStringLiteral("PONG"));
    LastCommand = Command;
    LastArg = Arg;
}

void TPNXSocketAbstract::HandleAck(const TCommBloc &Bloc)
{
    if (!AwaitingAck) {
        InternalError(Bloc);
        return;
    }
    // Cleared first, because the guard would otherwise refuse the PROTOCOL request below and any
    // request made by an event.
    AwaitingAck = false;
    // Tested before the last command, which says nothing about the greeting: the server speaks
    // first, and SocketConnect has cleared it.
    if (GreetingDue) {
        GreetingDue = false;
        SendRequest(&AwaitingAck, QStringLiteral("PROTOCOL"), ProtocolVersion);
        return;
    }
    if (LastCommand == u"PROTOCOL")
        ProtocolAccepted();
    else if (LastCommand == u"REGISTER")
        RegisterAccepted();
    else if (LastCommand == u"LOGIN")
        LoginAccepted();
    else if (LastCommand == u"SET")
        HandleSetAck(Bloc);
    else
        InternalError(Bloc);
}

void TPNXSocketAbstract::HandleSetAck(const TCommBloc &Bloc)
{
    // All SET requests share one keyword, so the first argument tells which setting was saved.
    if (LastArg == u"ASV")
        ASVSaved();
    else if (LastArg == u"PROFILE")
        ProfileSaved();
    else if (LastArg == u"NICK")
        NickChanged();
    else if (LastArg == u"PASS")
        PasswordChanged();
    else
        InternalError(Bloc);
}

void TPNXSocketAbstract::HandleNak(const TCommBloc &Bloc)
{
    if (!AwaitingAck) {
        InternalError(Bloc);
        return;
    }
    AwaitingAck = false;
    const QString &Reason = Bloc.Fields[1];
    // A refusal of the greeting or of the protocol version both end as a connection error, and no
    // further greeting is awaited.
    if (GreetingDue || LastCommand == u"PROTOCOL") {
        GreetingDue = false;
        ConnectionError(Reason);
    } else if (LastCommand == u"REGISTER") {
        RegisterRefused(Reason);
    } else if (LastCommand == u"LOGIN") {
        LoginRefused(Reason);
    } else if (LastCommand == u"SET" && LastArg == u"NICK") {
        NickRefused(Reason);
    } else if (LastCommand == u"SET" && LastArg == u"PASS") {
        PasswordRefused(Reason);
    } else {
        InternalError(Bloc);
    }
}

void TPNXSocketAbstract::HandleInfo(const TCommBloc &Bloc)
{
    if (!AwaitingInfo) {
        InternalError(Bloc);
        return;
    }
    AwaitingInfo = false;
    const QString *F = Bloc.Fields;
    // A profile answer with six fields (the keyword, then nick, age, category, town and profile)
    // describes a known user. A shorter one carries just the nick and means that it is unknown.
    if (LastCommand == u"QUERY")
        HandleQueryInfo(Bloc);
    else if (LastCommand == u"ASV-PROFILE" && Bloc.Count >= 6)
        ASVProfileReceived(F[1], F[2], F[3], F[4], F[5]);
    else if (LastCommand == u"ASV-PROFILE")
        ASVProfileUnknown(F[1]);
    else
        InternalError(Bloc);
}

void TPNXSocketAbstract::HandleQueryInfo(const TCommBloc &Bloc)
{
    const QString *F = Bloc.Fields;
    // For ACCOUNT, only the exact text "1" counts as true; an empty or absent field gives false.
    if (LastArg == u"parlenox")
        VersionReceived(F[1]);
    else if (LastArg == u"users")
        UserCountReceived(F[1]);
    else if (LastArg == u"ACCOUNT")
        AccountReceived(FirstChar(F[1]), F[2] == u"1", F[3] == u"1");
    else if (LastArg == u"ASV")
        ASVReceived(F[1], F[2], F[3]);
    else if (LastArg == u"PROFILE")
        ProfileReceived(F[1]);
    else
        InternalError(Bloc);
}

void TPNXSocketAbstract::HandleEnum(const TCommBloc &Bloc)
{
    const QString *F = Bloc.Fields;
    // The flag is tested but not cleared, since more items may follow; HandleEndEnum clears it.
    if (!Enumerating)
        InternalError(Bloc);
    else if (LastCommand == u"ENUM-C")
        ConnectedListItem(F[1], F[3], F[2], F[4], F[5]); // age and category change places
    else if (LastCommand == u"ENUM-S")
        RoomListItem(F[1], F[2]);
    else
        InternalError(Bloc);
}

void TPNXSocketAbstract::HandleEndEnum(const TCommBloc &Bloc)
{
    if (!Enumerating) {
        InternalError(Bloc);
        return;
    }
    Enumerating = false;
    if (LastCommand == u"ENUM-C")
        ConnectedListEnd();
    else if (LastCommand == u"ENUM-S")
        RoomListEnd();
    else
        InternalError(Bloc);
}

// A box opened inside another box's event loop would nest without end while a server keeps
// sending lines nobody expects; the lines after them are still dispatched meanwhile.
void TPNXSocketAbstract::InternalError(const TCommBloc &Bloc)
{
    // Taken before a box opens, so the flags shown are those at the time the line was handled.
    const QString Details = InternalErrorDetails(Bloc);
    if (InternalErrorOpen) {
        ++UnreportedErrors;
        LastUnreportedError = Details;
        return;
    }
    // The box runs an event loop in which this object may be deleted. The pointer then becomes
    // null, and no member may be touched afterwards.
    const QPointer<TPNXSocketAbstract> Alive(this);
    InternalErrorOpen = true;
    MessageDlg(QStringLiteral("Erreur interne !\r\rCommande reçue :") + Details, mtWarning, mbOK);
    while (Alive && UnreportedErrors > 0) {
        const int Count = UnreportedErrors;
        // Reset before the next box opens, so lines arriving during it count towards the one
        // after. Three lines during the first box give a box reporting 3; two more during that one
        // give another reporting 2; the loop ends once a box closes with none added.
        UnreportedErrors = 0;
        MessageDlg(UnreportedErrorsText(Count, LastUnreportedError), mtWarning, mbOK);
    }
    if (Alive)
        InternalErrorOpen = false;
}

// The received fields, each as a message box shows one, then the pending flags as they stand now.
QString TPNXSocketAbstract::InternalErrorDetails(const TCommBloc &Bloc) const
{
    QString Text;
    for (int i = 0; i < Bloc.Count; ++i)
        Text += QLatin1String(" \"") + MessageField(Bloc.Fields[i]) + u'"';
    // A handler that has accepted an answer has already cleared its flag. An ACK received while
    // only an INFO is due shows "<I>", whereas an awaited ACK that fits no known command shows
    // "<>".
    Text += QLatin1String("\rIndicateurs : <");
    if (AwaitingAck)
        Text += u'A';
    if (Enumerating)
        Text += u'E';
    if (AwaitingInfo)
        Text += u'I';
    Text += u'>';
    return Text;
}
