#pragma once

#include <cstddef>

// A block of memory taken from the system in whole pages and handed straight back to it when the
// block goes. The heap keeps what is freed for later allocations, and pins whatever lies below its
// last live chunk: a store that is filled and emptied again and again keeps its memory apart so
// that emptying it shrinks the process.
class TPageBlock
{
public:
    TPageBlock() = default;
    // At least Bytes, zero-filled; throws std::bad_alloc when the system has none.
    explicit TPageBlock(size_t Bytes);
    ~TPageBlock();
    TPageBlock(TPageBlock &&Other) noexcept;
    TPageBlock &operator=(TPageBlock &&Other) noexcept;
    TPageBlock(const TPageBlock &) = delete;
    TPageBlock &operator=(const TPageBlock &) = delete;

    void *Data() const { return Start; }
    size_t Size() const { return Bytes; }

    // The bytes held by all blocks alive, for measuring.
    static size_t InUse();

private:
    void Release();

    void *Start = nullptr;
    size_t Bytes = 0;
};

// Hands back to the system the pages that the heap keeps free, where the C library can: what a
// big store's neighbours freed stays with the process otherwise, above thresholds that the
// allocator raises after each large buffer it frees.
void GiveBackFreePages();
