#include "PageBlock.h"

#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <new>
#include <utility>

// Under the address sanitizer blocks come from the heap, where it watches their bounds.
#if defined(__SANITIZE_ADDRESS__)
#define PNX_PAGES_FROM_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PNX_PAGES_FROM_HEAP 1
#endif
#endif

#if !defined(PNX_PAGES_FROM_HEAP) && defined(Q_OS_UNIX)
#include <sys/mman.h>
#include <unistd.h>
#define PNX_PAGES_MAPPED 1
#else
#include <cstring>
#endif

namespace {

std::atomic<size_t> Mapped{0};

#if defined(PNX_PAGES_MAPPED)

size_t Rounded(size_t Bytes)
{
    static const size_t Page = size_t(sysconf(_SC_PAGESIZE));
    return (Bytes + Page - 1) / Page * Page;
}

void *Take(size_t Bytes)
{
    void *Start = mmap(nullptr, Bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Start == MAP_FAILED)
        throw std::bad_alloc();
    return Start;
}

void Give(void *Start, size_t Bytes)
{
    munmap(Start, Bytes);
}

#else

size_t Rounded(size_t Bytes)
{
    return Bytes;
}

void *Take(size_t Bytes)
{
    void *Start = ::operator new(Bytes);
    std::memset(Start, 0, Bytes);
    return Start;
}

void Give(void *Start, size_t)
{
    ::operator delete(Start);
}

#endif

} // namespace

TPageBlock::TPageBlock(size_t Size)
{
    if (Size == 0)
        return;
    Bytes = Rounded(Size);
    Start = Take(Bytes);
    Mapped += Bytes;
}

TPageBlock::~TPageBlock()
{
    Release();
}

TPageBlock::TPageBlock(TPageBlock &&Other) noexcept
    : Start(std::exchange(Other.Start, nullptr)), Bytes(std::exchange(Other.Bytes, 0))
{
}

TPageBlock &TPageBlock::operator=(TPageBlock &&Other) noexcept
{
    if (this != &Other) {
        Release();
        Start = std::exchange(Other.Start, nullptr);
        Bytes = std::exchange(Other.Bytes, 0);
    }
    return *this;
}

void TPageBlock::Release()
{
    if (!Start)
        return;
    Give(Start, Bytes);
    Mapped -= Bytes;
    Start = nullptr;
    Bytes = 0;
}

size_t TPageBlock::InUse()
{
    return Mapped;
}

void GiveBackFreePages()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
