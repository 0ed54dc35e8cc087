// Message views under the load of a busy room, each figure beside its reference or its bound:
// lines arriving in bursts against a plain QTextBrowser append of the same batches, memory per
// line, very long lines, painting and jumping in a long pane, and a burst of room lines through
// the real socket, dispatcher and main window, and floods of them each followed by "Nettoyer",
// whose memory must go back to the system. Then users appended to a sorted list.
// Run by hand: bench/run, or QT_QPA_PLATFORM=offscreen bench_display

#include "DisplayOptions.h"
#include "ListeConnectes.h"
#include "PNXRichEdit.h"
#include "PageBlock.h"
#include "TalkFixture.h"
#include "Texte.h"
#include "U_Chat.h"
#include "U_ReglagesSons.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBrowser>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <malloc.h>
#include <unistd.h>

namespace {

constexpr int BurstLines = 10000;
constexpr int Rounds = 3;
constexpr int ReadSize = 4096;
constexpr int MemoryLines = 100000;
constexpr int ClearRounds = 10;
constexpr int SocketLines = 10000;
constexpr int Users = 10000;
const QSize PaneSize(484, 224); // the room pane of the main window at its first size

// Counts the paint events of a view's viewport and notes when the last one came.
class TPaintCounter : public QObject
{
public:
    explicit TPaintCounter(QWidget *Viewport) : Viewport(Viewport)
    {
        Viewport->installEventFilter(this);
        Clock.start();
    }
    ~TPaintCounter() override { Viewport->removeEventFilter(this); }
    int Paints = 0;
    qint64 LastPaint = -1; // nanoseconds since the counter was made
    QElapsedTimer Clock;

protected:
    bool eventFilter(QObject *, QEvent *Event) override
    {
        if (Event->type() == QEvent::Paint) {
            ++Paints;
            LastPaint = Clock.nsecsElapsed();
        }
        return false;
    }

private:
    QWidget *Viewport;
};

// A message text of exactly 60 characters, with no "al" in it (the test nick is "Al").
QString Message(int I)
{
    return QStringLiteral("message %1 : on se retrouve ce soir, tu viens ? oui oui !!")
        .arg(I, 6, 10, QLatin1Char('0'))
        .leftJustified(60, u'.', true);
}

QByteArray WireLine(const QString &StyleCode, const QString &Text)
{
    return "RCV-WRITE\tbob\tH\t" + StyleCode.toLatin1() + '\t' + Text.toLatin1() + "\r\n";
}

// Lines 0 to Count - 1, cut into the batches that reads of ReadSize bytes would bring: each batch
// as its first line and its number of lines.
QList<QPair<int, int>> Batches(const QString &StyleCode, int Count)
{
    QList<QPair<int, int>> Result;
    qsizetype Bytes = ReadSize;
    for (int I = 0; I < Count; ++I) {
        Bytes += WireLine(StyleCode, Message(I)).size();
        if (Bytes > ReadSize) {
            Result.append({I, 0});
            Bytes = WireLine(StyleCode, Message(I)).size();
        }
        ++Result.last().second;
    }
    return Result;
}

using TBatches = QList<QPair<int, int>>;

void ShowPane(QWidget *Pane)
{
    Pane->resize(PaneSize);
    Pane->show();
    QCoreApplication::processEvents();
}

double Milliseconds(const QElapsedTimer &Clock)
{
    return Clock.nsecsElapsed() / 1e6;
}

// The reference: every line appended to a QTextBrowser as plain text, which keeps the end in
// view, and shown after each batch.
double ReferenceBurst(const TBatches &Lines)
{
    QTextBrowser Browser;
    ShowPane(&Browser);
    QElapsedTimer Clock;
    Clock.start();
    for (const auto &[FirstLine, Count] : Lines) {
        for (int I = FirstLine; I < FirstLine + Count; ++I)
            Browser.append(QStringLiteral(" bob> ") + Message(I));
        QCoreApplication::processEvents();
    }
    return Milliseconds(Clock);
}

void AddBatch(TPNXRichEdit *View, const QString &StyleCode, const QPair<int, int> &Batch)
{
    for (int I = Batch.first; I < Batch.first + Batch.second; ++I)
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), StyleCode, Message(I), false);
}

double ViewBurst(const QString &StyleCode, const TBatches &Lines, int &Paints)
{
    TPNXRichEdit View;
    ShowPane(&View);
    TPaintCounter Counter(View.viewport());
    QElapsedTimer Clock;
    Clock.start();
    for (const auto &Batch : Lines) {
        AddBatch(&View, StyleCode, Batch);
        QCoreApplication::processEvents();
    }
    Paints = Counter.Paints;
    return Milliseconds(Clock);
}

void Bursts()
{
    std::printf("Bursts of %d lines, one batch per read of %d bytes, shown after each batch, "
                "best of %d rounds\n",
                BurstLines, ReadSize, Rounds);
    // Every style code has two characters: the batches are the same for all, and so is the
    // reference. As the machine may be shared, the reference and the view take turns, and the
    // best round of each counts.
    const TBatches Lines = Batches(QStringLiteral("P0"), BurstLines);
    const QStringList Codes = {"P0", "PD", "PE", "PF", "V0"};
    double Reference = 1e9;
    QList<double> Times(Codes.size(), 1e9);
    int Paints = 0;
    // What one run frees is given back before the next, so that neither inherits the other's
    // scattered heap.
    for (int Round = 0; Round < Rounds; ++Round)
        for (qsizetype Code = 0; Code < Codes.size(); ++Code) {
            Reference = std::min(Reference, ReferenceBurst(Lines));
            malloc_trim(0);
            Times[Code] = std::min(Times[Code], ViewBurst(Codes[Code], Lines, Paints));
            malloc_trim(0);
        }
    std::printf("  reference: %.1f ms\n", Reference);
    for (qsizetype Code = 0; Code < Codes.size(); ++Code) {
        const double Bound = Codes[Code] == QLatin1String("P0") ? 0.2 : 0.5;
        const double Ratio = Times[Code] / Reference;
        std::printf("  %s: view %7.1f ms, ratio %.3f (bound %.1f) %s; %lld batches, %d paints\n",
                    qPrintable(Codes[Code]), Times[Code], Ratio, Bound,
                    Ratio <= Bound ? "ok" : "OVER", static_cast<long long>(Lines.size()), Paints);
    }
}

// The heap and the page blocks that the views keep their lines in.
size_t MemoryInUse()
{
    const struct mallinfo2 Info = mallinfo2();
    return Info.uordblks + Info.hblkhd + TPageBlock::InUse();
}

// Fills View with MemoryLines lines of StyleCode in batches and returns the heap growth a line.
double BytesPerLine(TPNXRichEdit *View, const QString &StyleCode)
{
    const TBatches Lines = Batches(StyleCode, MemoryLines);
    malloc_trim(0);
    const size_t Before = MemoryInUse();
    for (const auto &Batch : Lines) {
        AddBatch(View, StyleCode, Batch);
        QCoreApplication::processEvents();
    }
    malloc_trim(0);
    return (double(MemoryInUse()) - double(Before)) / MemoryLines;
}

// Paints of a full pane, and a jump from the last line to the first and back, in View.
void PaintAndJump(TPNXRichEdit *View, const char *What)
{
    QScrollBar *Bar = View->verticalScrollBar();
    QElapsedTimer Clock;
    Clock.start();
    Bar->setValue(Bar->minimum());
    View->viewport()->repaint();
    const double ToFirst = Milliseconds(Clock);
    Clock.restart();
    Bar->setValue(Bar->maximum());
    View->viewport()->repaint();
    const double ToLast = Milliseconds(Clock);
    std::printf("  %s: jump to the first line and paint %.2f ms, back to the last %.2f ms\n", What,
                ToFirst, ToLast);
}

void Memory()
{
    std::printf("Memory of %d lines of 60 characters (heap and page blocks in use)\n", MemoryLines);
    for (const char *Code : {"P0", "PD", "PF"}) {
        const QString StyleCode = QString::fromLatin1(Code);
        TPNXRichEdit View;
        ShowPane(&View);
        const double PerLine = BytesPerLine(&View, StyleCode);
        const double Bound = StyleCode == QLatin1String("P0") ? 300 : 1500;
        std::printf("  %s: %.0f bytes a line (bound %.0f) %s\n", Code, PerLine, Bound,
                    PerLine <= Bound ? "ok" : "OVER");
        PaintAndJump(&View, Code);
    }
}

// One chat line of Text, from the call to the end of the pass that shows it.
double ShowLongLine(const QString &StyleCode, const QString &Text)
{
    TPNXRichEdit View;
    ShowPane(&View);
    AddChatLine(&View, QStringLiteral("bob"), QStringLiteral("H"), StyleCode, QStringLiteral("x"),
                false);
    QCoreApplication::processEvents();
    TPaintCounter Counter(View.viewport());
    QElapsedTimer Clock;
    Clock.start();
    AddChatLine(&View, QStringLiteral("bob"), QStringLiteral("H"), StyleCode, Text, false);
    QCoreApplication::processEvents();
    const double Time = Milliseconds(Clock);
    if (Counter.Paints == 0)
        std::printf("  (the line was not painted)\n");
    return Time;
}

void LongLines()
{
    std::printf("Very long lines, each shown in one pass, best of %d rounds\n", Rounds);
    struct TCase
    {
        const char *What;
        const char *StyleCode;
        QString Unit;
        int ShortKiB;
    };
    // The last one is Greek: its text goes through the full text layout.
    const TCase Cases[] = {{"one word", "P0", QStringLiteral("x"), 256},
                           {"rainbow words", "PF", QStringLiteral("arc-en-ciel "), 64},
                           {"one word that needs shaping", "P0", QStringLiteral("α"), 256}};
    for (const TCase &Case : Cases) {
        const auto Text = [&](int KiB) {
            return Case.Unit.repeated(KiB * 1024 / Case.Unit.size() + 1).left(KiB * 1024);
        };
        double Short = 1e9;
        double Long = 1e9;
        for (int Round = 0; Round < Rounds; ++Round) {
            Short = std::min(
                Short, ShowLongLine(QString::fromLatin1(Case.StyleCode), Text(Case.ShortKiB)));
            Long = std::min(
                Long, ShowLongLine(QString::fromLatin1(Case.StyleCode), Text(4 * Case.ShortKiB)));
        }
        std::printf("  %s: %d KB %.0f ms, %d KB %.0f ms (bound 1000) %s, ratio %.2f (bound 5) %s\n",
                    Case.What, Case.ShortKiB, Short, 4 * Case.ShortKiB, Long,
                    Long <= 1000 ? "ok" : "OVER", Long / Short, Long / Short <= 5 ? "ok" : "OVER");
    }
}

void FullPanePaint()
{
    TPNXRichEdit View;
    ShowPane(&View);
    const QStringList Codes = {"PD", "PE", "PF", "VD", "+F", "-E", "H2", "M7", "V0", "P9"};
    for (int I = 0; I < 200; ++I)
        AddChatLine(&View, QStringLiteral("bob"), QStringLiteral("H"), Codes.at(I % Codes.size()),
                    Message(I), I % 7 == 0);
    QCoreApplication::processEvents();
    View.viewport()->repaint();
    constexpr int Paints = 100;
    QElapsedTimer Clock;
    Clock.start();
    for (int I = 0; I < Paints; ++I)
        View.viewport()->repaint();
    const double Again = Milliseconds(Clock) / Paints;
    // A width that changes every time makes every line be laid out anew.
    Clock.restart();
    for (int I = 0; I < Paints; ++I) {
        View.resize(PaneSize + QSize(I % 2, 0));
        View.viewport()->repaint();
    }
    const double Anew = Milliseconds(Clock) / Paints;
    std::printf("Full pane of styled lines: %.2f ms a paint, %.2f ms laid out anew (bound 5) %s\n",
                Again, Anew, std::max(Again, Anew) <= 5 ? "ok" : "OVER");
}

// Room lines from a loopback server through the socket, the dispatcher and the main window,
// until the room pane has painted after the last of them. Every room line plays a sound, which is
// how its arrival is seen.
void ThroughTheClient(TalkFixture &Fixture)
{
    Fixture.Reset();
    QByteArray Bytes;
    for (int I = 0; I < SocketLines; ++I)
        Bytes += WireLine(QStringLiteral("P0"), Message(I));
    TPaintCounter Counter(Chat->Salon->viewport());
    int Arrived = 0;
    qint64 LastLine = -1;
    SetSoundHook([&](int, const QString &) {
        if (++Arrived == SocketLines)
            LastLine = Counter.Clock.nsecsElapsed();
    });
    const qint64 Start = Counter.Clock.nsecsElapsed();
    Fixture.Server.sendBytes(Bytes);
    while ((LastLine < 0 || Counter.LastPaint < LastLine) &&
           Counter.Clock.nsecsElapsed() - Start < 60e9)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    SetSoundHook(nullptr);
    const double Time = (Counter.LastPaint - Start) / 1e6;
    std::printf("Through the socket, dispatcher and main window: %d of %d room lines shown in "
                "%.0f ms (bound 500) %s\n",
                Arrived, SocketLines, Time, LastLine >= 0 && Time <= 500 ? "ok" : "OVER");
}

// The resident size of the whole process, in megabytes.
double ResidentMB()
{
    QFile Statm(QStringLiteral("/proc/self/statm"));
    if (!Statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> Fields = Statm.readAll().split(' ');
    return Fields.size() < 2 ? 0 : Fields[1].toDouble() * double(getpagesize()) / (1 << 20);
}

// Floods of room lines through the dispatcher and the main window, in the batches that reads
// would bring, each flood followed by "Nettoyer": the resident size once cleared after the first
// round and after the last. The heap is given back once before the first flood, never after.
void FloodsAndClears(TalkFixture &Fixture)
{
    std::printf("Floods of %d room lines through the main window, each followed by \"Nettoyer\" "
                "(resident size of the process)\n",
                MemoryLines);
    Fixture.Reset();
    const TBatches Lines = Batches(QStringLiteral("PD"), MemoryLines);
    // The fixture would note the sound of every line.
    SetSoundHook([](int, const QString &) {});
    malloc_trim(0);
    const double Before = ResidentMB();
    double Flooded = 0;
    double AfterFirst = 0;
    double AfterLast = 0;
    for (int Round = 1; Round <= ClearRounds; ++Round) {
        for (const auto &[FirstLine, Count] : Lines) {
            for (int I = FirstLine; I < FirstLine + Count; ++I)
                TalkFixture::Feed(QStringLiteral("RCV-WRITE\tbob\tH\tPD\t") + Message(I));
            QCoreApplication::processEvents();
        }
        if (Round == 1)
            Flooded = ResidentMB();
        Chat->Nettoyer->click();
        QCoreApplication::processEvents();
        (Round == 1 ? AfterFirst : AfterLast) = ResidentMB();
    }
    SetSoundHook(nullptr);
    const double Ratio = AfterLast / AfterFirst;
    const double GivenBack = (Flooded - AfterFirst) / (Flooded - Before);
    std::printf("  before %.1f MB, flooded %.1f MB, cleared %.1f MB: %.0f%% of the growth given "
                "back (bound 80%%) %s\n",
                Before, Flooded, AfterFirst, 100 * GivenBack, GivenBack >= 0.8 ? "ok" : "OVER");
    std::printf("  after %d rounds and clears %.1f MB, against %.1f MB after one: ratio %.2f "
                "(bound 1.1) %s\n",
                ClearRounds, AfterLast, AfterFirst, Ratio, Ratio <= 1.1 ? "ok" : "OVER");
}

QStringList UserEntries()
{
    QRandomGenerator Random(1771);
    const QString Letters =
        QStringLiteral("abcdefghijklmnopqrstuvwxyzéèABCDEFGHIJKLMNOPQRSTUVWXYZ");
    const QString Categories = QStringLiteral("AMFHX");
    const QString Statuses = QStringLiteral("NNNNOIV");
    QStringList Entries;
    for (int I = 0; I < Users; ++I) {
        QString Nick;
        for (int K = 0; K < 4 + int(Random.bounded(8)); ++K)
            Nick += Letters.at(Random.bounded(Letters.length()));
        Entries << MakeEntry(Nick, Statuses.at(Random.bounded(Statuses.length())),
                             QString::number(Random.bounded(18, 70)),
                             Categories.at(Random.bounded(Categories.length())),
                             QStringLiteral("Lyon"), QStringLiteral("Accueil"));
    }
    return Entries;
}

void SortedList()
{
    const QStringList Entries = UserEntries();

    QListWidget Plain;
    Plain.resize(200, 400);
    Plain.show();
    QElapsedTimer Clock;
    Clock.start();
    for (const QString &Entry : Entries)
        Plain.addItem(Entry);
    const double PlainTime = Clock.nsecsElapsed() / 1e6;

    TSortedListBox Sorted;
    Sorted.resize(200, 400);
    Sorted.show();
    Clock.restart();
    for (const QString &Entry : Entries)
        Sorted.Add(Entry);
    const double SortedTime = Clock.nsecsElapsed() / 1e6;

    std::printf("%d users: plain appends %.1f ms, sorted list %.1f ms, ratio %.2f\n", Users,
                PlainTime, SortedTime, SortedTime / PlainTime);
}

} // namespace

int main(int argc, char **argv)
{
    QApplication App(argc, argv);
    SetDisplayOptions({[] { return false; }, [] { return false; }});
    Bursts();
    Memory();
    LongLines();
    FullPanePaint();
    {
        TalkFixture Fixture;
        if (Fixture.Connect()) {
            ThroughTheClient(Fixture);
            FloodsAndClears(Fixture);
        } else {
            std::printf("Through the client: no connection\n");
        }
    }
    SortedList();
    return 0;
}
