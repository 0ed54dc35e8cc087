// Appending chat lines to a view and users to a sorted list, against Qt's plain counterparts.
// Run by hand: QT_QPA_PLATFORM=offscreen bench_display

#include "DisplayOptions.h"
#include "ListeConnectes.h"
#include "PNXRichEdit.h"
#include "Texte.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <cstdio>

namespace {

constexpr int Lines = 10000;
constexpr int LongRun = 50000;
constexpr int Users = 10000;

QStringList MessageTexts()
{
    QStringList Texts;
    for (int I = 0; I < Lines; ++I)
        Texts << QStringLiteral("message numéro %1, on se retrouve ce soir ?").arg(I);
    return Texts;
}

void ShowView(QTextEdit *View)
{
    View->resize(600, 400);
    View->show();
}

double PlainAppends(const QStringList &Texts)
{
    QTextBrowser View;
    ShowView(&View);
    QTextCursor Cursor(View.document());
    QElapsedTimer Clock;
    Clock.start();
    for (const QString &Text : Texts) {
        Cursor.movePosition(QTextCursor::End);
        Cursor.insertBlock();
        Cursor.insertText(QStringLiteral(" bob> ") + Text);
    }
    return Clock.nsecsElapsed() / 1e6;
}

double ChatLines(const QString &StyleCode, const QStringList &Texts)
{
    TPNXRichEdit View;
    ShowView(&View);
    QElapsedTimer Clock;
    Clock.start();
    for (const QString &Text : Texts)
        AddChatLine(&View, QStringLiteral("bob"), QStringLiteral("H"), StyleCode, Text, false);
    return Clock.nsecsElapsed() / 1e6;
}

void LongView()
{
    TPNXRichEdit View;
    ShowView(&View);
    QElapsedTimer Clock;
    Clock.start();
    for (int I = 0; I < LongRun; ++I)
        AddChatLine(&View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("P0"),
                    QStringLiteral("ligne %1").arg(I), false);
    const double Elapsed = Clock.nsecsElapsed() / 1e6;
    QCoreApplication::processEvents();
    const QScrollBar *Bar = View.verticalScrollBar();
    const QTextCursor Last(View.document()->lastBlock());
    const bool Shown = View.viewport()->rect().contains(View.cursorRect(Last).center());
    std::printf("%d plain lines: %.0f ms; scroll bar %d of %d, last line %s\n", LongRun, Elapsed,
                Bar->value(), Bar->maximum(), Shown ? "shown" : "NOT SHOWN");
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

    const QStringList Texts = MessageTexts();
    const double Plain = PlainAppends(Texts);
    std::printf("%d plain document appends: %.0f ms (%.3f ms a line)\n", Lines, Plain,
                Plain / Lines);
    for (const char *Code : {"P0", "PD", "PF", "V0"}) {
        const double Time = ChatLines(QString::fromLatin1(Code), Texts);
        std::printf("%d chat lines %s: %.0f ms (%.3f ms a line), ratio to plain %.2f\n", Lines,
                    Code, Time, Time / Lines, Time / Plain);
    }
    LongView();
    SortedList();
    return 0;
}
