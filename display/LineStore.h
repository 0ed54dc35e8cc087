#pragma once

#include "Colours.h"
#include "PageBlock.h"

#include <QString>
#include <QStringView>

#include <algorithm>
#include <span>
#include <vector>

// How a stretch of a line is written: each attribute either set or left to the view's defaults.
struct TCharStyle
{
    bool HasColour = false;
    TColor Colour = 0;
    int Size = 0; // points; 0 for the view's own size
    bool Bold = false;
    bool Link = false;

    bool operator==(const TCharStyle &) const = default;
};

// One style run: its style holds from Start to the next run's start, or to the end of the line.
// Eight bytes, since a gradient gives every character a run of its own.
class TRun
{
public:
    static constexpr int MaxSize = 31;

    quint32 Start = 0;

    TCharStyle Style() const;
    void SetStyle(const TCharStyle &Style);
    // Same look, whatever the start.
    bool SameStyle(const TRun &Other) const { return Bits == Other.Bits; }

private:
    // Colour in bits 0-23, size in bits 24-28, then has-colour, bold and link.
    quint32 Bits = 0;
};

// The run of Runs that holds Column: the last one that starts at or before it. A line's runs
// are never empty and the first starts at column 0.
template <typename TIterator> TIterator RunHolding(TIterator Begin, TIterator End, quint32 Column)
{
    return std::upper_bound(Begin, End, Column,
                            [](quint32 C, const TRun &Run) { return C < Run.Start; }) -
           1;
}

// Every line of a conversation view: its text, one paragraph that never breaks, and its style
// runs. Lines are only ever appended, restyled, or all cleared at once, so entries, texts and runs
// live in large blocks instead of one allocation each, blocks of whole pages that a clear hands
// back to the system. Positions count every character of every line and one more between two
// lines, as a text control counts them.
class TLineStore
{
public:
    TLineStore();
    ~TLineStore();
    TLineStore(const TLineStore &) = delete;
    TLineStore &operator=(const TLineStore &) = delete;

    int Count() const { return int(Lines.size()); }
    bool IsEmpty() const { return Lines.empty(); }
    // All positions, the separators between lines included.
    qsizetype Length() const;
    qsizetype LineStart(int Line) const { return Lines[size_t(Line)].Start; }
    int LineLength(int Line) const { return int(Lines[size_t(Line)].Length); }
    // The line that holds Pos, the separator after it counting as its end; Pos within the store.
    int LineAt(qsizetype Pos) const;

    QStringView Text(int Line) const;
    std::span<const TRun> Runs(int Line) const;
    TCharStyle StyleAt(int Line, int Column) const;

    // Appends a line in the default style and returns its number. The text is kept as given.
    int Append(QStringView Text);
    // Changes the style of columns From to To (excluded) of Line with Change(TCharStyle &).
    template <typename TChange> void Restyle(int Line, int From, int To, TChange Change);
    // The same character by character, with Change(TCharStyle &, int Column).
    template <typename TChange> void RestyleEach(int Line, int From, int To, TChange Change);
    void Clear();

private:
    struct TEntry
    {
        qsizetype Start;
        const char16_t *Text;
        const TRun *Runs;
        quint32 Length;
        quint32 RunCount;
    };

    // Fixed blocks that values are carved from; a value longer than a block gets its own.
    template <typename T, size_t BlockSize> class TArena
    {
    public:
        T *Take(size_t Count);
        void Clear();

    private:
        std::vector<TPageBlock> Blocks;
        T *Free = nullptr;
        size_t Left = 0;
    };

    // The entries in order, a fixed number to a block.
    class TEntries
    {
    public:
        static constexpr size_t PerBlock = 32768;

        size_t size() const { return Count; }
        bool empty() const { return Count == 0; }
        TEntry &operator[](size_t Index) { return Block(Index)[Index % PerBlock]; }
        const TEntry &operator[](size_t Index) const { return Block(Index)[Index % PerBlock]; }
        const TEntry &back() const { return (*this)[Count - 1]; }
        void push_back(const TEntry &Entry);
        void clear();

    private:
        TEntry *Block(size_t Index) const
        {
            return static_cast<TEntry *>(Blocks[Index / PerBlock].Data());
        }

        std::vector<TPageBlock> Blocks;
        size_t Count = 0;
    };

    std::vector<TRun> &Open(int Line);
    std::vector<TRun> *SplitFor(int Line, int &From, int &To);
    void Seal();
    static void Split(std::vector<TRun> &Runs, quint32 Column);
    static size_t FirstRunFrom(const std::vector<TRun> &Runs, quint32 Column);
    static void Merge(std::vector<TRun> &Runs, size_t From, size_t To);

    TEntries Lines;
    TArena<char16_t, 524288> Texts;
    TArena<TRun, 131072> RunBlocks;
    // The runs of the line being styled, written back to the arena when another line is.
    int OpenLine = -1;
    std::vector<TRun> OpenRuns;
    quint32 OpenCapacity = 0;
};

template <typename TChange> void TLineStore::Restyle(int Line, int From, int To, TChange Change)
{
    std::vector<TRun> *Runs = SplitFor(Line, From, To);
    if (!Runs)
        return;
    size_t First = FirstRunFrom(*Runs, quint32(From));
    size_t Last = First;
    for (; Last < Runs->size() && (*Runs)[Last].Start < quint32(To); ++Last) {
        TCharStyle Style = (*Runs)[Last].Style();
        Change(Style);
        (*Runs)[Last].SetStyle(Style);
    }
    Merge(*Runs, First, Last);
}

template <typename TChange> void TLineStore::RestyleEach(int Line, int From, int To, TChange Change)
{
    std::vector<TRun> *Runs = SplitFor(Line, From, To);
    if (!Runs)
        return;
    const size_t First = FirstRunFrom(*Runs, quint32(From));
    const size_t End = FirstRunFrom(*Runs, quint32(To));
    std::vector<TRun> Each;
    size_t Old = First;
    for (int Column = From; Column < To; ++Column) {
        while (Old + 1 < End && (*Runs)[Old + 1].Start <= quint32(Column))
            ++Old;
        TCharStyle Style = (*Runs)[Old].Style();
        Change(Style, Column);
        TRun Run;
        Run.Start = quint32(Column);
        Run.SetStyle(Style);
        if (Each.empty() || !Each.back().SameStyle(Run))
            Each.push_back(Run);
    }
    const auto At = Runs->erase(Runs->begin() + qsizetype(First), Runs->begin() + qsizetype(End));
    Runs->insert(At, Each.begin(), Each.end());
    Merge(*Runs, First, First + Each.size());
}
