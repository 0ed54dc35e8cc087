// One million server lines of mixed kinds through the real framing and dispatcher, fed from a
// byte buffer in reads of 4 KiB, against a plain split of the same bytes at CR LF and TAB.
#include "BufferSocket.h"
#include "PNXSocketAbstract.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <cstdio>

namespace {

constexpr int LineCount = 1000000;
// Reads cut the stream without regard to line ends, so both measurements must carry an unfinished
// line over from one read to the next.
constexpr int ReadSize = 4096;
constexpr int Rounds = 3;

// The protocol layer with events that only count what they get.
class CountingLink : public TPNXSocketAbstract
{
public:
    using TPNXSocketAbstract::TPNXSocketAbstract;
    qint64 events = 0;
    qint64 chars = 0;

    void ConnectionError(const QString &) override { ++events; }
    void Disconnected() override { ++events; }
    void ProtocolAccepted() override { ++events; }
    void VersionReceived(const QString &) override { ++events; }
    void UserCountReceived(const QString &) override { ++events; }
    void RegisterAccepted() override { ++events; }
    void RegisterRefused(const QString &) override { ++events; }
    void LoginAccepted() override { ++events; }
    void LoginRefused(const QString &) override { ++events; }
    void AccountReceived(QChar, bool, bool) override { ++events; }
    void ASVReceived(const QString &, const QString &, const QString &) override { ++events; }
    void ProfileReceived(const QString &) override { ++events; }
    void ASVSaved() override { ++events; }
    void ProfileSaved() override { ++events; }
    void NickChanged() override { ++events; }
    void NickRefused(const QString &) override { ++events; }
    void PasswordChanged() override { ++events; }
    void PasswordRefused(const QString &) override { ++events; }
    void RoomJoined(const QString &Room) override { count(Room); }
    void UserEntered(const QString &Nick, const QString &, const QString &, const QString &,
                     const QString &) override
    {
        count(Nick);
    }
    void UserStatusChanged(const QString &Nick, const QString &) override { count(Nick); }
    void UserLeft(const QString &Nick) override { count(Nick); }
    void RoomMessage(const QString &, const QString &, const QString &,
                     const QString &Text) override
    {
        count(Text);
    }
    void PrivateMessage(const QString &, const QString &, const QString &, const QString &,
                        const QString &Text) override
    {
        count(Text);
    }
    void ServerMessage(const QString &Text) override { count(Text); }
    void PrivateServerMessage(const QString &, const QString &Text) override { count(Text); }
    void ASVProfileReceived(const QString &, const QString &, const QString &, const QString &,
                            const QString &) override
    {
        ++events;
    }
    void ASVProfileUnknown(const QString &) override { ++events; }
    void ConnectedListItem(const QString &Nick, const QString &, const QString &, const QString &,
                           const QString &) override
    {
        count(Nick);
    }
    void ConnectedListEnd() override { ++events; }
    void RoomListItem(const QString &Room, const QString &) override { count(Room); }
    void RoomListEnd() override { ++events; }
    void ClosedByServer() override { ++events; }
    void RequestPending() override { ++events; }

private:
    void count(const QString &text)
    {
        ++events;
        chars += text.size();
    }
};

// Builds the input once for both measurements. A kind is drawn at random for each line, in
// proportion to its weight, and the fixed seed gives the same bytes on every run.
QByteArray serverLines()
{
    // Accented letters are single Latin-1 bytes. A \x escape swallows every hex digit that follows
    // it, so an escaped byte followed by a letter from a to f would need the literal to be split
    // there.
    const QByteArrayList kinds = {
        "RCV-WRITE\tBernadette\tF\tP3\tBonjour \xe0 tous, il fait beau \xe0 Besan\xe7on !",
        "RCV-WRITE\tJean-No\xebl\tH\tH+\tQuelqu'un conna\xeet un bon caf\xe9 ? www.exemple.fr",
        "RCV-WRITEPV\tAnn\tAnn\tF\tM?\tOn se retrouve au salon \xab D\xe9tente \xbb ?",
        "NEW\tMarie\tN\t27\tF\tLyon",
        "CHG\tMarie\tO",
        "DEL\tMarie",
        "MSG\tBienvenue sur le salon Accueil, soyez courtois.",
        "MSGPV\tAnn\tAnn est absente : je reviens vite",
        "ENUM\tG\xe9n\xe9ral\t12 personnes, ouvert \xe0 tous",
        "JOINED\tAccueil",
        "PING",
    };
    // Matched to kinds by position: a new kind needs its weight at the same index, or the loop
    // below reads past the array. The eleven weights add up to 100, so each is also a percentage.
    const int weights[] = {30, 15, 10, 8, 8, 6, 6, 4, 8, 2, 3};
    QList<int> pick;
    // Repeats each index as often as its weight: slots 0 to 29 hold kind 0 and slots 30 to 44 hold
    // kind 1, so a draw of 37 gives the second RCV-WRITE line.
    for (int kind = 0; kind < kinds.size(); ++kind)
        pick.append(QList<int>(weights[kind], kind));
    QRandomGenerator random(1771);
    QByteArray bytes;
    // bounded() excludes its upper limit, so the draw stays a valid index of pick.
    for (int i = 0; i < LineCount; ++i)
        bytes += kinds[pick[random.bounded(int(pick.size()))]] + "\r\n";
    return bytes;
}

// Returns the seconds spent feeding all the bytes and stores the number of events in events.
// Setting up the socket and the link stays outside the timed part.
double framingAndDispatch(const QByteArray &bytes, qint64 &events)
{
    auto *socket = new BufferSocket;
    socket->keepSent = false;
    CountingLink link(socket);
    socket->connectNow();
    // An enumeration of rooms runs the whole time, so the ENUM lines are answers.
    link.Enumerating = true;
    link.LastCommand = QStringLiteral("ENUM-S");
    QElapsedTimer timer;
    timer.start();
    // mid() stops at the end of the data, so the last read may be shorter. plainSplit() makes the
    // same copies inside its own timed loop, which puts their cost on both sides of the ratio.
    for (qsizetype at = 0; at < bytes.size(); at += ReadSize)
        socket->feed(bytes.mid(at, ReadSize));
    const double seconds = timer.nsecsElapsed() / 1e9;
    events = link.events;
    return seconds;
}

// The reference: gathers the same reads in a buffer, cuts out the complete lines and splits each
// at the tabs, with no decoding and no dispatch.
double plainSplit(const QByteArray &bytes, qint64 &lines)
{
    QElapsedTimer timer;
    timer.start();
    QByteArray buffer;
    qint64 fields = 0;
    lines = 0;
    for (qsizetype at = 0; at < bytes.size(); at += ReadSize) {
        buffer += bytes.mid(at, ReadSize);
        qsizetype start = 0;
        qsizetype end;
        // Finds complete lines only. If a read ends between CR and LF, the lone CR stays in the
        // buffer and the pair is found once the next read is appended.
        while ((end = buffer.indexOf("\r\n", start)) >= 0) {
            fields += buffer.mid(start, end - start).split('\t').size();
            ++lines;
            start = end + 2;
        }
        // Drops all the lines consumed by this read in one move and keeps the unfinished tail.
        // Removing them one by one would shift the rest of the buffer for each line.
        buffer.remove(0, start);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    // split() returns at least one field, even for a line without a tab such as PING, so fields
    // cannot fall below lines. The test also makes use of the sum that the loop builds.
    if (fields < lines)
        std::printf("impossible field count\n");
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray bytes = serverLines();
    // Both bests start at a time far longer than a round takes, so the first round replaces them.
    double best = 1e9;
    double bestPlain = 1e9;
    qint64 events = 0;
    qint64 lines = 0;
    // The two measurements take turns, so a slow spell of the machine is less likely to hit only
    // one of them. The counts printed are those of the last round, while the times are the best of
    // all rounds.
    for (int round = 0; round < Rounds; ++round) {
        best = std::min(best, framingAndDispatch(bytes, events));
        bestPlain = std::min(bestPlain, plainSplit(bytes, lines));
    }
    std::printf("%d lines, %.1f MB, reads of %d bytes, best of %d rounds\n", LineCount,
                bytes.size() / 1e6, ReadSize, Rounds);
    // The rate counts input lines, not events, so it compares directly with the plain split.
    std::printf("framing and dispatch: %12.0f lines/s (%lld events)\n", LineCount / best,
                static_cast<long long>(events));
    std::printf("plain split:          %12.0f lines/s (%lld lines)\n", LineCount / bestPlain,
                static_cast<long long>(lines));
    // Above 1 the real path is the slower one: 1.5 s against 0.5 s prints 3.00.
    std::printf("ratio (framing and dispatch time / plain split time): %.2f\n", best / bestPlain);
    return 0;
}
