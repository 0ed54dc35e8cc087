#include "LineStore.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

namespace {

constexpr quint32 ColourMask = 0xFFFFFF;
constexpr int SizeShift = 24;
constexpr quint32 SizeMask = 0x1F;
constexpr quint32 HasColourBit = 1u << 29;
constexpr quint32 BoldBit = 1u << 30;
constexpr quint32 LinkBit = 1u << 31;
// Runs kept aside for the line being styled are given back beyond this many.
constexpr size_t KeptOpenRuns = 4096;

} // namespace

TCharStyle TRun::Style() const
{
    TCharStyle Style;
    Style.HasColour = Bits & HasColourBit;
    Style.Colour = Bits & ColourMask;
    Style.Size = int((Bits >> SizeShift) & SizeMask);
    Style.Bold = Bits & BoldBit;
    Style.Link = Bits & LinkBit;
    return Style;
}

void TRun::SetStyle(const TCharStyle &Style)
{
    const quint32 Size = quint32(std::clamp(Style.Size, 0, MaxSize));
    Bits = (Style.HasColour ? (Style.Colour & ColourMask) | HasColourBit : 0) | Size << SizeShift |
           (Style.Bold ? BoldBit : 0) | (Style.Link ? LinkBit : 0);
}

template <typename T, size_t BlockSize> T *TLineStore::TArena<T, BlockSize>::Take(size_t Count)
{
    if (Count == 0)
        return nullptr;
    if (Count > Left) {
        // A long value gets a block of its own rather than wasting what is left of this one.
        if (Count > BlockSize / 4) {
            Blocks.emplace_back(Count * sizeof(T));
            return static_cast<T *>(Blocks.back().Data());
        }
        Blocks.emplace_back(BlockSize * sizeof(T));
        Free = static_cast<T *>(Blocks.back().Data());
        Left = BlockSize;
    }
    T *Taken = Free;
    Free += Count;
    Left -= Count;
    return Taken;
}

template <typename T, size_t BlockSize> void TLineStore::TArena<T, BlockSize>::Clear()
{
    static_assert(std::is_trivially_destructible_v<T>);
    Blocks.clear();
    Free = nullptr;
    Left = 0;
}

void TLineStore::TEntries::push_back(const TEntry &Entry)
{
    if (Count == Blocks.size() * PerBlock)
        Blocks.emplace_back(PerBlock * sizeof(TEntry));
    // The block's memory holds no entry yet: one is made there.
    new (&Block(Count)[Count % PerBlock]) TEntry(Entry);
    ++Count;
}

void TLineStore::TEntries::clear()
{
    // The blocks go back without a destructor run for what they hold.
    static_assert(std::is_trivially_destructible_v<TEntry>);
    Blocks.clear();
    Count = 0;
}

TLineStore::TLineStore() = default;
TLineStore::~TLineStore() = default;

qsizetype TLineStore::Length() const
{
    return Lines.empty() ? 0 : Lines.back().Start + Lines.back().Length;
}

int TLineStore::LineAt(qsizetype Pos) const
{
    if (Lines.empty())
        return -1;
    if (Pos >= Lines.back().Start)
        return Count() - 1;
    // The last line that starts at or before Pos.
    size_t Low = 0;
    size_t High = Lines.size();
    while (Low < High) {
        const size_t Middle = (Low + High) / 2;
        if (Pos < Lines[Middle].Start)
            High = Middle;
        else
            Low = Middle + 1;
    }
    return int(Low) - 1;
}

QStringView TLineStore::Text(int Line) const
{
    const TEntry &Entry = Lines[size_t(Line)];
    return QStringView(Entry.Text, qsizetype(Entry.Length));
}

std::span<const TRun> TLineStore::Runs(int Line) const
{
    if (Line == OpenLine)
        return OpenRuns;
    const TEntry &Entry = Lines[size_t(Line)];
    return {Entry.Runs, Entry.RunCount};
}

TCharStyle TLineStore::StyleAt(int Line, int Column) const
{
    const std::span<const TRun> All = Runs(Line);
    return All.empty() ? TCharStyle()
                       : RunHolding(All.begin(), All.end(), quint32(qMax(Column, 0)))->Style();
}

int TLineStore::Append(QStringView Text)
{
    Seal();
    TEntry Entry;
    Entry.Start = Lines.empty() ? 0 : Length() + 1;
    Entry.Length = quint32(Text.size());
    char16_t *Copy = Texts.Take(size_t(Text.size()));
    if (Copy)
        std::memcpy(Copy, Text.utf16(), size_t(Text.size()) * sizeof(char16_t));
    Entry.Text = Copy;
    Entry.Runs = nullptr;
    Entry.RunCount = 0;
    Lines.push_back(Entry);
    // A new line is open: its first restyling needs no copy.
    OpenLine = Count() - 1;
    OpenRuns.assign(1, TRun());
    OpenCapacity = 0;
    return OpenLine;
}

void TLineStore::Clear()
{
    Lines.clear();
    Texts.Clear();
    RunBlocks.Clear();
    OpenLine = -1;
    std::vector<TRun>().swap(OpenRuns);
    OpenCapacity = 0;
}

std::vector<TRun> &TLineStore::Open(int Line)
{
    if (Line != OpenLine) {
        Seal();
        const TEntry &Entry = Lines[size_t(Line)];
        OpenRuns.assign(Entry.Runs, Entry.Runs + Entry.RunCount);
        OpenCapacity = Entry.RunCount;
        OpenLine = Line;
    }
    return OpenRuns;
}

// The runs of Line, split so that columns From and To start runs of their own, with From and To
// brought within the line; null when nothing lies between them.
std::vector<TRun> *TLineStore::SplitFor(int Line, int &From, int &To)
{
    From = qMax(From, 0);
    To = qMin(To, LineLength(Line));
    if (From >= To)
        return nullptr;
    std::vector<TRun> &Runs = Open(Line);
    Split(Runs, quint32(From));
    if (To < LineLength(Line))
        Split(Runs, quint32(To));
    return &Runs;
}

// Writes the open line's runs back: over its old ones when they fit, else into fresh room.
void TLineStore::Seal()
{
    if (OpenLine < 0)
        return;
    TEntry &Entry = Lines[size_t(OpenLine)];
    TRun *Target = const_cast<TRun *>(Entry.Runs);
    if (OpenRuns.size() > OpenCapacity)
        Target = RunBlocks.Take(OpenRuns.size());
    std::uninitialized_copy(OpenRuns.begin(), OpenRuns.end(), Target);
    Entry.Runs = Target;
    Entry.RunCount = quint32(OpenRuns.size());
    OpenLine = -1;
    if (OpenRuns.capacity() > KeptOpenRuns)
        std::vector<TRun>().swap(OpenRuns);
    else
        OpenRuns.clear();
}

// Makes Column the start of a run.
void TLineStore::Split(std::vector<TRun> &Runs, quint32 Column)
{
    // Styling goes left to right, so the run wanted is nearly always the last one.
    auto At = Runs.end() - 1;
    if (At->Start > Column)
        At = RunHolding(Runs.begin(), Runs.end(), Column);
    if (At->Start == Column)
        return;
    TRun Copy = *At;
    Copy.Start = Column;
    Runs.insert(At + 1, Copy);
}

// The first run that starts at Column or after it.
size_t TLineStore::FirstRunFrom(const std::vector<TRun> &Runs, quint32 Column)
{
    auto At = Runs.end() - 1;
    if (At->Start >= Column)
        At = std::lower_bound(Runs.begin(), Runs.end(), Column,
                              [](const TRun &Run, quint32 C) { return Run.Start < C; });
    else
        ++At;
    return size_t(At - Runs.begin());
}

// Joins the runs From to To (excluded) with their neighbours where they look the same.
void TLineStore::Merge(std::vector<TRun> &Runs, size_t From, size_t To)
{
    const size_t Begin = From > 0 ? From - 1 : 0;
    const size_t End = std::min(To + 1, Runs.size());
    size_t Out = Begin + 1;
    for (size_t K = Begin + 1; K < End; ++K)
        if (!Runs[K].SameStyle(Runs[Out - 1]))
            Runs[Out++] = Runs[K];
    Runs.erase(Runs.begin() + qsizetype(Out), Runs.begin() + qsizetype(End));
}
