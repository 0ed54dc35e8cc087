/*
 * Converts between QString and single bytes through one 32-entry table, read by index when
 * decoding and searched when encoding. AnsiByte holds the encoding rule: ToAnsi turns its -1 into
 * "?", while IsAnsi stops at it, so the two agree on which characters fit.
 */
#include "AnsiText.h"

namespace {

// Characters of the bytes 0x80 to 0x9F; the undefined bytes stand for themselves.
constexpr char16_t HighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, // 0x98
};

char16_t CharOfByte(unsigned char Byte)
{
    return Byte >= 0x80 && Byte < 0xA0 ? HighControls[Byte - 0x80] : char16_t(Byte);
}

} // namespace

QString FromAnsi(QByteArrayView Bytes)
{
    QString Text(Bytes.size(), Qt::Uninitialized);
    QChar *Out = Text.data();
    // Each byte fills exactly one of the uninitialised characters, so none is left unset.
    for (const char Byte : Bytes)
        *Out++ = QChar(CharOfByte(static_cast<unsigned char>(Byte)));
    return Text;
}

int AnsiByte(QChar Char)
{
    const char16_t Code = Char.unicode();
    if (Code < 0x80 || (Code >= 0xA0 && Code <= 0xFF))
        return Code;
    // U+20AC sits at index 0 and gives 0x80; U+0085 is not in the table and gives -1, although
    // byte 0x85 decodes to U+2026.
    for (int i = 0; i < 32; ++i) {
        if (HighControls[i] == Code)
            return 0x80 + i;
    }
    return -1;
}

QByteArray ToAnsi(QStringView Text)
{
    QByteArray Bytes;
    Bytes.reserve(Text.size());
    for (qsizetype i = 0; i < Text.size(); ++i) {
        const QChar Char = Text[i];
        const int Byte = AnsiByte(Char);
        Bytes += Byte < 0 ? '?' : char(Byte);
        // The two halves of one character give one "?".
        if (Char.isHighSurrogate() && i + 1 < Text.size() && Text[i + 1].isLowSurrogate())
            ++i;
    }
    return Bytes;
}

bool IsAnsi(QStringView Text)
{
    for (const QChar Char : Text) {
        if (AnsiByte(Char) < 0)
            return false;
    }
    return true;
}
