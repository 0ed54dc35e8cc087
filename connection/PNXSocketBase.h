#pragma once

#include <QObject>
#include <QString>
#include <QStringView>
#include <optional>

class TClientSocket;

// One received line: the keyword and at most five arguments. A field at Count or beyond is empty.
// A line of more than six fields keeps the rest of the line, TABs included, in the sixth.
struct TCommBloc
{
    int Count = 0;
    QString Fields[6];
};

// An argument of Send: the text of a field, or NoArg for a field the line does not have. Absence
// is not a text, so no text (a lone TAB, an empty one) can be taken for it.
using TArg = std::optional<QString>;
inline const TArg NoArg = std::nullopt;

// What one field becomes on the wire, whatever window the text came from. A TAB would add a
// field, a line break would start a new line and a NUL would end the field for a server that
// reads C strings: each TAB, CR, LF, NUL, line or paragraph separator becomes a space, a CR LF
// pair one space.
QString OneLineField(const QString &Text);

// True when Text goes out as typed: nothing in it is changed into a space or a "?".
bool GoesOutUnchanged(const QString &Text);

// The line transport: opens the connection, writes one line per Send, cuts received text into
// TCommBloc records and hands each to CommandReceived.
class TPNXSocketBase : public QObject
{
    Q_OBJECT

public:
    // Takes ownership of the socket component; without one it makes the real TCP component.
    explicit TPNXSocketBase(TClientSocket *socket = nullptr, QObject *parent = nullptr);
    ~TPNXSocketBase() override;

    QString LastCommand;
    // NoArg when the last line had no argument.
    TArg LastArg;
    bool Connected = false;
    TClientSocket *ClientSocket = nullptr;
    QString RecvBuffer;

    virtual void Connect();
    virtual void ConnectionError(const QString &Msg) = 0;
    virtual void CommandReceived(TCommBloc &Bloc) = 0;
    virtual void Disconnected() = 0;

    // Every field, the keyword included, goes out as OneLineField makes it, each in its place;
    // a NoArg is left out. LastCommand and LastArg hold what went out. True when the socket took
    // the line.
    bool Send(const QString &Cmd, const TArg &A1 = NoArg, const TArg &A2 = NoArg,
              const TArg &A3 = NoArg, const TArg &A4 = NoArg, const TArg &A5 = NoArg);
    void Disconnect();

    // The socket component's four events. A line longer than a few MiB, complete or not, closes
    // the connection, which then ends as any lost one does.
    void SocketConnect();
    void SocketDisconnect();
    void SocketRead();
    void SocketError(int &ErrorCode);

private:
    void DispatchLines();
    qsizetype FindLineEnd();
    static void SplitLine(QStringView Line, TCommBloc &Bloc);
    void GiveUpConnection();
    void ForgetReceived();

    // RecvBuffer before RecvStart is already dispatched; no LF lies in [RecvStart, ScanFrom).
    qsizetype RecvStart = 0;
    qsizetype ScanFrom = 0;
};
