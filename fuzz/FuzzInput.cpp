/*
 * Splits an input into a seed and a payload, then draws repeatable choices from the seed to cut
 * the payload into chunks.
 */
#include "FuzzInput.h"

#include <QString>
#include <cstdio>
#include <cstdlib>

FuzzInput::FuzzInput(const uint8_t *Data, size_t Size)
{
    const size_t Choices = Size > 0 ? Data[0] & 0x0F : 0;
    // Three bytes starting with 0x05 give Start 3: both others seed, and no data remains.
    const size_t Start = Size > 0 ? qMin(Size, 1 + Choices) : 0;
    // FNV-1a of the choice bytes; never zero, which xorshift could not leave.
    uint64_t Hash = 0xcbf29ce484222325ULL;
    for (size_t I = 1; I < Start; ++I)
        Hash = (Hash ^ Data[I]) * 0x100000001b3ULL;
    m_state = Hash ? Hash : 1;
    m_data = QByteArray(reinterpret_cast<const char *>(Data) + Start, qsizetype(Size - Start));
}

unsigned FuzzInput::choose(unsigned Range)
{
    // Keeps zero out of the modulo, and leaves the state unchanged.
    if (Range <= 1)
        return 0;
    m_state ^= m_state << 13;
    m_state ^= m_state >> 7;
    m_state ^= m_state << 17;
    return unsigned(m_state % Range);
}

QByteArray FuzzInput::nextChunk()
{
    qsizetype Length = 0;
    switch (choose(8)) {
    case 0:
        Length = 1;
        break;
    case 1:
        Length = 2;
        break;
    case 6:
        Length = 256;
        break;
    case 7:
        Length = m_data.size();
        break;
    default:
        Length = 1 + choose(64);
        break;
    }
    // mid() stops at the end, so advancing by Chunk.size(), not Length, keeps m_next within the
    // data.
    const QByteArray Chunk = m_data.mid(m_next, Length);
    m_next += Chunk.size();
    return Chunk;
}

void fuzzFailure(const char *What, const QString &Expected, const QString &Found)
{
    std::fprintf(stderr, "FUZZ FINDING: %s\n  expected: %s\n  found:    %s\n", What,
                 qPrintable(Expected), qPrintable(Found));
    // The abort is what a fuzzer records as a crash.
    std::abort();
}
