// Server bytes through the framing, the dispatcher and the request guard. Checked for every input:
// each complete line reaches the dispatcher once, in the order of the bytes, with its fields, also
// when a read comes in from inside a line's handling (as a modal window's event loop brings it);
// each line raises what its keyword and the pending flags call for, with the line's fields; and a
// request goes out only when nothing is pending, setting its flag.
#include "AnsiText.h"
#include "BufferSocket.h"
#include "FuzzApplication.h"
#include "FuzzInput.h"
#include "Modal.h"
#include "PlainText.h"
#include "RecordingLink.h"

#include <QHash>
#include <QMessageBox>

namespace {

constexpr int MaxDepth = 8;

struct TLine
{
    int Count = 0;
    QStringList Fields;
};

QString Show(const TLine &Line)
{
    return QString::number(Line.Count) + u':' + Line.Fields.join(u'|');
}

// The reference framing: a line ends at CR LF, its fields at TAB; the sixth field keeps the rest.
QList<TLine> ReferenceLines(const QByteArray &Bytes)
{
    QList<TLine> Lines;
    qsizetype Start = 0;
    qsizetype End;
    while ((End = Bytes.indexOf("\r\n", Start)) >= 0) {
        QStringList Parts = FromAnsi(Bytes.mid(Start, End - Start)).split(u'\t');
        if (Parts.size() > 6) {
            Parts[5] = Parts.mid(5).join(u'\t');
            Parts = Parts.mid(0, 6);
        }
        TLine Line;
        Line.Count = int(Parts.size());
        while (Parts.size() < 6)
            Parts.append(QString());
        Line.Fields = Parts;
        Lines.append(Line);
        Start = End + 2;
    }
    return Lines;
}

// The fields of a line and the pending flags, as an internal-error box shows them.
QString ErrorDetails(const TLine &Line, const QString &Flags)
{
    QString Text;
    for (int I = 0; I < Line.Count; ++I)
        Text += QStringLiteral(" \"") + MessageField(Line.Fields[I]) + u'"';
    return Text + QStringLiteral("\rIndicateurs : <") + Flags + u'>';
}

QString InternalErrorText(const QString &Details)
{
    return QStringLiteral("InternalError:Erreur interne !\r\rCommande reçue :") + Details;
}

// The box that follows an internal-error box and tells the lines that came while it was open.
QString UnreportedText(qsizetype Count, const QString &LastDetails)
{
    return QStringLiteral("InternalError:Erreur interne !\r\r") + QString::number(Count) +
           (Count == 1 ? QStringLiteral(" autre commande inattendue a été reçue")
                       : QStringLiteral(" autres commandes inattendues ont été reçues")) +
           QStringLiteral(" pendant l'affichage du message précédent.\rDernière commande reçue :") +
           LastDetails;
}

// What one dispatched line did while it was being handled, its nested lines apart.
struct TDispatched
{
    TLine Line;
    QString FlagsBefore;
    QString CommandBefore;
    TArg ArgBefore;
    QStringList Outcomes;
    QStringList FlagsAtOutcome;
    QByteArray Sent;
    QString CommandAfter;
    TArg ArgAfter;
    // The line whose internal-error box was open when this one came, and which of its boxes.
    qsizetype BoxOwner = -1;
    qsizetype BoxIndex = -1;
};

class TProbeLink : public RecordingLink
{
public:
    using RecordingLink::RecordingLink;
    std::function<void(TCommBloc &Bloc)> lineStarts;
    std::function<void()> lineEnds;

    void CommandReceived(TCommBloc &Bloc) override
    {
        lineStarts(Bloc);
        RecordingLink::CommandReceived(Bloc);
        lineEnds();
    }
};

// A request the application can make, the line it must send and the flag it must set.
struct TRequest
{
    const char *Line;
    char Flag; // 0: none
    bool Guarded;
    bool (*Call)(TProbeLink &Link);
};

const TRequest Requests[] = {
    {"LOGIN\tal\tsecret", 'A', true, [](TProbeLink &L) { return L.Login("al", "secret"); }},
    {"REGISTER\tal\tsecret", 'A', true, [](TProbeLink &L) { return L.Register("al", "secret"); }},
    {"SET\tNICK\tbob", 'A', true, [](TProbeLink &L) { return L.SetNick("bob"); }},
    {"SET\tASV\t25\tH\tParis", 'A', true,
     [](TProbeLink &L) { return L.SetASV("25", "H", "Paris"); }},
    {"SET\tPROFILE\tbonjour", 'A', true, [](TProbeLink &L) { return L.SetProfile("bonjour"); }},
    {"SET\tPASS\tneuf", 'A', true, [](TProbeLink &L) { return L.SetPassword("neuf"); }},
    {"QUERY\tparlenox", 'I', true, [](TProbeLink &L) { return L.QueryVersion(); }},
    {"QUERY\tusers", 'I', true, [](TProbeLink &L) { return L.QueryUserCount(); }},
    {"QUERY\tACCOUNT", 'I', true, [](TProbeLink &L) { return L.QueryAccount(); }},
    {"QUERY\tASV", 'I', true, [](TProbeLink &L) { return L.QueryASV(); }},
    {"QUERY\tPROFILE", 'I', true, [](TProbeLink &L) { return L.QueryProfile(); }},
    {"ASV-PROFILE\tbob", 'I', true, [](TProbeLink &L) { return L.QueryASVProfile("bob"); }},
    {"ENUM-C", 'E', true, [](TProbeLink &L) { return L.EnumConnected(); }},
    {"ENUM-S", 'E', true, [](TProbeLink &L) { return L.EnumRooms(); }},
    {"WRITE\tP0\tsalut", 0, true, [](TProbeLink &L) { return L.Write("P0", "salut"); }},
    {"JOIN\tsalon", 0, true, [](TProbeLink &L) { return L.Join("salon"); }},
    {"QUIT", 0, false, [](TProbeLink &L) { return L.Quit(); }},
    {"MODE\t+l", 0, false, [](TProbeLink &L) { return L.ModeLock(true); }},
    {"KICK\tbob\t?", 0, false, [](TProbeLink &L) { return L.KickFromRoom("bob", "?"); }},
};

const QHash<QString, QPair<QString, QList<int>>> &UnsolicitedLines()
{
    static const QHash<QString, QPair<QString, QList<int>>> Table = {
        {"RCV-WRITE", {"RoomMessage", {1, 2, 3, 4}}},
        {"RCV-WRITEPV", {"PrivateMessage", {1, 2, 3, 4, 5}}},
        {"NEW", {"UserEntered", {1, 2, 3, 4, 5}}},
        {"CHG", {"UserStatusChanged", {1, 2}}},
        {"DEL", {"UserLeft", {1}}},
        {"JOINED", {"RoomJoined", {1}}},
        {"MSG", {"ServerMessage", {1}}},
        {"MSGPV", {"PrivateServerMessage", {1, 2}}},
        {"CLOSE", {"ClosedByServer", {}}},
    };
    return Table;
}

// The pending flag an answer belongs to, or 0 for a line that is no answer.
char AnswerFlag(const QString &Keyword)
{
    if (Keyword == u"ACK" || Keyword == u"NAK")
        return 'A';
    if (Keyword == u"INFO")
        return 'I';
    if (Keyword == u"ENUM" || Keyword == u"END-ENUM")
        return 'E';
    return 0;
}

QString Without(QString Flags, char Flag)
{
    return Flags.remove(QLatin1Char(Flag));
}

class TLinesRun
{
public:
    explicit TLinesRun(FuzzInput &Input) : Input(Input), Socket(new BufferSocket), Link(Socket)
    {
        Link.lineStarts = [this](TCommBloc &Bloc) { LineStarts(Bloc); };
        Link.lineEnds = [this] { LineEnds(); };
        Link.onEvent = [this](const QString &Event) { EventRaised(Event); };
        SetModalHook([this](QWidget *Window) { return ModalShown(Window); });
    }
    ~TLinesRun() { SetModalHook(nullptr); }

    void Run()
    {
        if (Input.oneIn(2))
            Link.Connect(); // the greeting is due
        Socket->connectNow();
        while (!Input.atEnd()) {
            if (Input.oneIn(4))
                Request(Requests[Input.choose(std::size(Requests))]);
            FeedNext();
        }
        CheckFraming();
        for (qsizetype I = 0; I < Dispatched.size(); ++I)
            CheckOutcome(I);
        CheckUnreported();
    }

private:
    void FeedNext()
    {
        const QByteArray Chunk = Input.nextChunk();
        if (Chunk.isEmpty())
            return;
        ++Depth;
        Socket->feed(Chunk);
        --Depth;
    }

    void LineStarts(const TCommBloc &Bloc)
    {
        TDispatched Line;
        Line.Line.Count = Bloc.Count;
        Line.Line.Fields = QStringList(std::begin(Bloc.Fields), std::end(Bloc.Fields));
        Line.FlagsBefore = Link.flags();
        Line.CommandBefore = Link.LastCommand;
        Line.ArgBefore = Link.LastArg;
        Line.Sent = Socket->sent();
        Line.BoxOwner = OpenBoxOwner;
        Line.BoxIndex = OpenBoxIndex;
        Open.append(int(Dispatched.size()));
        Dispatched.append(Line);
    }

    void LineEnds()
    {
        TDispatched &Line = Dispatched[Open.takeLast()];
        Line.Sent = Socket->sent().mid(Line.Sent.size());
        Line.CommandAfter = Link.LastCommand;
        Line.ArgAfter = Link.LastArg;
    }

    void Outcome(const QString &What)
    {
        if (Open.isEmpty())
            fuzzFailure("an event without a line", QString(), What);
        TDispatched &Line = Dispatched[Open.last()];
        Line.Outcomes.append(What);
        Line.FlagsAtOutcome.append(Link.flags());
    }

    // A modal window's event loop reads the socket again while the window is open.
    void MaybeNest()
    {
        if (Depth < MaxDepth && Input.oneIn(3))
            FeedNext();
    }

    void EventRaised(const QString &Event)
    {
        if (InRequest)
            return; // a request's own warning is checked by Request()
        Outcome(Event);
        MaybeNest();
    }

    // Only an internal error opens a box here, and never while another one is open.
    int ModalShown(QWidget *Window)
    {
        auto *Box = qobject_cast<QMessageBox *>(Window);
        if (OpenBoxOwner >= 0)
            fuzzFailure("an internal-error box inside another", Show(Dispatched[OpenBoxOwner].Line),
                        Box ? Box->text() : QString());
        Outcome(QStringLiteral("InternalError:") + (Box ? Box->text() : QString()));
        OpenBoxOwner = Open.last();
        OpenBoxIndex = Dispatched[OpenBoxOwner].Outcomes.size() - 1;
        MaybeNest();
        OpenBoxOwner = OpenBoxIndex = -1;
        return mrOk;
    }

    void Request(const TRequest &Request)
    {
        const QString FlagsBefore = Link.flags();
        const qsizetype SentBefore = Socket->sent().size();
        const qsizetype EventsBefore = Link.events.size();
        const bool Busy = Request.Guarded && (!Link.Connected || !FlagsBefore.isEmpty());
        InRequest = true;
        const bool Went = Request.Call(Link);
        InRequest = false;
        const QByteArray Sent = Socket->sent().mid(SentBefore);
        const QStringList Events = Link.events.mid(EventsBefore);
        const QString What = QString::fromLatin1(Request.Line);
        if (Busy) {
            if (Went || !Sent.isEmpty() || Link.flags() != FlagsBefore)
                fuzzFailure("a request went out while an answer was due", FlagsBefore, What);
            const QStringList Warning =
                Link.Connected ? QStringList{"RequestPending"} : QStringList{};
            if (Events != Warning)
                fuzzFailure("a refused request's warning", Warning.join(u','), Events.join(u','));
            return;
        }
        // A line that skips the guard goes out whatever is pending, when a connection is open.
        const QByteArray Line = Link.Connected ? QByteArray(Request.Line) + "\r\n" : QByteArray();
        if (Went != Link.Connected || Sent != Line || !Events.isEmpty())
            fuzzFailure("a request that may go out", What, FromAnsi(Sent));
        const QString Flags = Request.Flag ? QString(QLatin1Char(Request.Flag)) : FlagsBefore;
        if (Link.flags() != Flags)
            fuzzFailure("a request's pending flag", Flags, Link.flags());
        const QString Command = What.section(u'\t', 0, 0);
        if (Link.LastCommand != Command)
            fuzzFailure("the last line sent", Command, Link.LastCommand);
    }

    void CheckFraming() const
    {
        const QList<TLine> Expected = ReferenceLines(Input.data());
        if (Expected.size() != Dispatched.size())
            fuzzFailure("the number of lines dispatched", QString::number(Expected.size()),
                        QString::number(Dispatched.size()));
        for (qsizetype I = 0; I < Expected.size(); ++I) {
            if (Expected[I].Count != Dispatched[I].Line.Count ||
                Expected[I].Fields != Dispatched[I].Line.Fields)
                fuzzFailure("a line dispatched", Show(Expected[I]), Show(Dispatched[I].Line));
        }
    }

    static void Expect(const TDispatched &Line, const QStringList &Outcomes)
    {
        if (Line.Outcomes != Outcomes)
            fuzzFailure(qPrintable(QStringLiteral("what a line raised: ") + Show(Line.Line)),
                        Outcomes.join(u','), Line.Outcomes.join(u','));
    }

    void CheckOutcome(qsizetype I)
    {
        const TDispatched &Line = Dispatched[I];
        const QString &Keyword = Line.Line.Fields[0];
        const auto Unsolicited = UnsolicitedLines().constFind(Keyword);
        if (Unsolicited != UnsolicitedLines().constEnd()) {
            QStringList Args;
            for (int Field : Unsolicited->second)
                Args.append(Line.Line.Fields[Field]);
            Expect(Line, {Args.isEmpty() ? Unsolicited->first
                                         : Unsolicited->first + u'(' + Args.join(u'|') + u')'});
            return;
        }
        if (Keyword == u"PING") {
            Expect(Line, {});
            if (Line.Sent != "PONG\r\n" || Line.CommandAfter != Line.CommandBefore ||
                Line.ArgAfter != Line.ArgBefore)
                fuzzFailure("the reply to PING", "PONG, last line kept", FromAnsi(Line.Sent));
            return;
        }
        const char Flag = AnswerFlag(Keyword);
        if (Flag == 0 || !Line.FlagsBefore.contains(QLatin1Char(Flag))) {
            ExpectInternalError(I, Line.FlagsBefore);
            return;
        }
        CheckAnswer(I, Flag);
    }

    // An answer whose flag was set: it raises one event, or the internal error, with that flag
    // cleared first (an "ENUM" keeps it); the greeting's "ACK" is answered with "PROTOCOL".
    void CheckAnswer(qsizetype I, char Flag)
    {
        const TDispatched &Line = Dispatched[I];
        const QString &Keyword = Line.Line.Fields[0];
        const QString Flags =
            Keyword == u"ENUM" ? Line.FlagsBefore : Without(Line.FlagsBefore, Flag);
        if (Line.Outcomes.isEmpty()) {
            if (Keyword == u"ACK" && Line.Sent == "PROTOCOL\t2.1\r\n")
                return;
            // While a box is open an internal error is only counted; the box after it tells.
            if (Line.BoxOwner < 0)
                fuzzFailure("an answer that raised nothing", Show(Line.Line), FromAnsi(Line.Sent));
            ExpectInternalError(I, Flags);
            return;
        }
        if (Line.Outcomes[0] == u"RequestPending" && Keyword == u"ACK")
            return; // the greeting while another answer is due: "PROTOCOL" waits
        if (Line.FlagsAtOutcome[0] != Flags)
            fuzzFailure("the flags when an answer is handled", Flags, Line.FlagsAtOutcome[0]);
        if (Line.Outcomes[0].startsWith(u"InternalError:")) {
            ExpectInternalError(I, Flags);
            return;
        }
        if (Line.Outcomes.size() != 1)
            fuzzFailure("an answer raised more than one event", Show(Line.Line),
                        Line.Outcomes.join(u','));
    }

    // A line the dispatcher does not expect: its own box, or, while a box is open, nothing but a
    // count for the box that follows.
    void ExpectInternalError(qsizetype I, const QString &Flags)
    {
        const TDispatched &Line = Dispatched[I];
        const QString Details = ErrorDetails(Line.Line, Flags);
        if (Line.BoxOwner >= 0) {
            Expect(Line, {});
            Unreported.append({I, Details});
            return;
        }
        if (Line.Outcomes.isEmpty() || Line.Outcomes[0] != InternalErrorText(Details))
            fuzzFailure(qPrintable(QStringLiteral("what a line raised: ") + Show(Line.Line)),
                        InternalErrorText(Details), Line.Outcomes.join(u','));
    }

    // After each box of a line, one more box tells the lines counted while it was open, with
    // the last of them, until a box closes with none.
    void CheckUnreported() const
    {
        for (qsizetype Owner = 0; Owner < Dispatched.size(); ++Owner) {
            const QStringList &Boxes = Dispatched[Owner].Outcomes;
            if (Boxes.isEmpty() || !Boxes[0].startsWith(u"InternalError:"))
                continue;
            for (qsizetype Box = 0; Box < Boxes.size(); ++Box) {
                qsizetype Count = 0;
                QString Last;
                for (const auto &[Index, Details] : Unreported) {
                    if (Dispatched[Index].BoxOwner == Owner && Dispatched[Index].BoxIndex == Box) {
                        ++Count;
                        Last = Details;
                    }
                }
                const bool More = Box + 1 < Boxes.size();
                if (Count == 0 && More)
                    fuzzFailure("a box after one that counted nothing",
                                Show(Dispatched[Owner].Line), Boxes.join(u','));
                if (Count > 0 && (!More || Boxes[Box + 1] != UnreportedText(Count, Last)))
                    fuzzFailure("the box telling the lines counted", UnreportedText(Count, Last),
                                More ? Boxes[Box + 1] : QStringLiteral("(no box)"));
            }
        }
    }

    FuzzInput &Input;
    BufferSocket *Socket;
    TProbeLink Link;
    QList<TDispatched> Dispatched;
    QList<int> Open;
    int Depth = 0;
    bool InRequest = false;
    qsizetype OpenBoxOwner = -1;
    qsizetype OpenBoxIndex = -1;
    // The internal errors counted while a box was open, with what their box would have shown.
    QList<QPair<qsizetype, QString>> Unreported;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartFuzzApplication("fuzz_lines");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzInput Input(Data, Size);
    TLinesRun(Input).Run();
    return 0;
}
