#pragma once

#include <QByteArray>
#include <cstddef>
#include <cstdint>

// One fuzz input: its first byte tells how many choice bytes follow (0 to 15); they seed the
// choices a target makes (how the rest is cut into reads, what happens between them), and the
// rest is the data itself, untouched, so that dictionary words land in it whole.
class FuzzInput
{
public:
    FuzzInput(const uint8_t *Data, size_t Size);

    const QByteArray &data() const { return m_data; }

    // A choice from 0 to Range - 1; the same input always makes the same choices.
    unsigned choose(unsigned Range);
    bool oneIn(unsigned Chances) { return choose(Chances) == 0; }

    // The next piece of the data, of a chosen length (one byte, a few, or all that is left);
    // empty once all is taken.
    QByteArray nextChunk();
    bool atEnd() const { return m_next >= m_data.size(); }

private:
    QByteArray m_data;
    qsizetype m_next = 0;
    uint64_t m_state = 0;
};

// Reports a broken promise with what was expected and found, and ends the run as a finding.
[[noreturn]] void fuzzFailure(const char *What, const QString &Expected, const QString &Found);
