#include "PNXSocketBase.h"

#include "AnsiText.h"
#include "ClientSocket.h"
#include "ServerAddress.h"

#include <algorithm>

namespace {
constexpr int FieldMax = 6;
// Far above any line a server sends. A longer line, complete or not, comes from no chat server:
// the connection is given up as lost rather than let one line take the memory and the time.
constexpr qsizetype LineMax = 4 * 1024 * 1024;
const QString Unreachable = QStringLiteral("Serveur Bavardia injoignable");

bool NotInAField(QChar C)
{
    return C == u'\t' || C == u'\r' || C == u'\n' || C == u'\0' || C == QChar::LineSeparator ||
           C == QChar::ParagraphSeparator;
}
} // namespace

QString OneLineField(const QString &Text)
{
    if (std::none_of(Text.begin(), Text.end(), NotInAField))
        return Text;
    QString Field;
    Field.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        if (!NotInAField(Text[i])) {
            Field += Text[i];
            continue;
        }
        Field += u' ';
        if (Text[i] == u'\r' && i + 1 < Text.size() && Text[i + 1] == u'\n')
            ++i;
    }
    return Field;
}

bool GoesOutUnchanged(const QString &Text)
{
    return std::none_of(Text.begin(), Text.end(), NotInAField) && IsAnsi(Text);
}

TPNXSocketBase::TPNXSocketBase(TClientSocket *socket, QObject *parent)
    : QObject(parent), ClientSocket(socket ? socket : new TClientSocket)
{
    ClientSocket->setParent(this);
    connect(ClientSocket, &TClientSocket::OnConnect, this, &TPNXSocketBase::SocketConnect);
    connect(ClientSocket, &TClientSocket::OnDisconnect, this, &TPNXSocketBase::SocketDisconnect);
    connect(ClientSocket, &TClientSocket::OnRead, this, &TPNXSocketBase::SocketRead);
    connect(ClientSocket, &TClientSocket::OnError, this, &TPNXSocketBase::SocketError);
}

TPNXSocketBase::~TPNXSocketBase()
{
    // The object is half destroyed: no socket event may reach its operations any more.
    ClientSocket->disconnect(this);
    delete ClientSocket;
}

void TPNXSocketBase::Connect()
{
    QString Host;
    int Port = 0;
    GetServerAddress(Host, Port);
    ClientSocket->Host = Host;
    ClientSocket->Port = Port;
    Connected = false;
    try {
        ClientSocket->Open();
    } catch (const ESocketError &) {
        ConnectionError(Unreachable);
    }
}

bool TPNXSocketBase::Send(const QString &Cmd, const TArg &A1, const TArg &A2, const TArg &A3,
                          const TArg &A4, const TArg &A5)
{
    LastCommand = OneLineField(Cmd);
    LastArg = A1 ? TArg(OneLineField(*A1)) : NoArg;
    QString Line = LastCommand;
    for (const TArg *Arg : {&A1, &A2, &A3, &A4, &A5}) {
        if (*Arg) {
            Line += u'\t';
            Line += OneLineField(**Arg);
        }
    }
    Line += QLatin1String("\r\n");
    return ClientSocket->SendText(Line) >= 0;
}

void TPNXSocketBase::Disconnect()
{
    ClientSocket->Close();
}

void TPNXSocketBase::SocketConnect()
{
    Connected = true;
    ForgetReceived();
    LastCommand.clear();
    LastArg = QString();
}

// Complete lines still waiting (behind a modal window opened by an earlier one) belong to this
// connection: they are dispatched before its end, so that the next connection cannot lose them.
void TPNXSocketBase::SocketDisconnect()
{
    if (!Connected)
        return;
    DispatchLines();
    Connected = false;
    Disconnected();
}

// Every line leaves the buffer before it is dispatched: an event operation that opens a modal
// window lets a nested read frame the lines after it, each exactly once and in order. Positions
// are members for that reason, and the buffer is compacted once per read, not per line.
void TPNXSocketBase::SocketRead()
{
    RecvBuffer += ClientSocket->ReceiveText();
    DispatchLines();
    RecvBuffer.remove(0, RecvStart);
    ScanFrom -= RecvStart;
    RecvStart = 0;
    // A burst's buffer is not kept for the quiet that follows.
    if (RecvBuffer.isEmpty())
        RecvBuffer = QString();
    // A CR at the end may be the first half of the line's end, not a character of the line.
    const qsizetype Unfinished = RecvBuffer.size() - (RecvBuffer.endsWith(u'\r') ? 1 : 0);
    if (Unfinished > LineMax)
        GiveUpConnection();
}

void TPNXSocketBase::SocketError(int &ErrorCode)
{
    if (!Connected)
        ConnectionError(Unreachable);
    ErrorCode = 0;
}

void TPNXSocketBase::DispatchLines()
{
    qsizetype End;
    while ((End = FindLineEnd()) >= 0) {
        if (End - RecvStart > LineMax) {
            GiveUpConnection();
            return;
        }
        TCommBloc Bloc;
        SplitLine(QStringView(RecvBuffer).sliced(RecvStart, End - RecvStart), Bloc);
        RecvStart = ScanFrom = End + 2;
        CommandReceived(Bloc);
    }
}

// Position of the CR of the first CR LF after RecvStart, or -1. A CR or LF alone is text.
qsizetype TPNXSocketBase::FindLineEnd()
{
    qsizetype Lf;
    while ((Lf = RecvBuffer.indexOf(u'\n', ScanFrom)) >= 0) {
        if (Lf > RecvStart && RecvBuffer[Lf - 1] == u'\r')
            return Lf - 1;
        ScanFrom = Lf + 1;
    }
    // No LF is left to look at; a CR at the end is found again by looking back from its LF.
    ScanFrom = RecvBuffer.size();
    return -1;
}

void TPNXSocketBase::SplitLine(QStringView Line, TCommBloc &Bloc)
{
    qsizetype Start = 0;
    while (Bloc.Count < FieldMax - 1) {
        const qsizetype Tab = Line.indexOf(u'\t', Start);
        if (Tab < 0)
            break;
        Bloc.Fields[Bloc.Count++] = Line.sliced(Start, Tab - Start).toString();
        Start = Tab + 1;
    }
    Bloc.Fields[Bloc.Count++] = Line.sliced(Start).toString();
}

void TPNXSocketBase::GiveUpConnection()
{
    ForgetReceived();
    Disconnect();
}

void TPNXSocketBase::ForgetReceived()
{
    RecvBuffer.clear();
    RecvStart = ScanFrom = 0;
}
