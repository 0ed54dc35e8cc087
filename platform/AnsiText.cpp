#include "AnsiText.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace {
// Stateless: the code page has one byte per character, so no call depends on an earlier one.
constexpr auto ansiFlags = QStringConverter::Flag::Stateless;
} // namespace

QString FromAnsi(QByteArrayView Bytes)
{
    static QStringDecoder decoder("windows-1252", ansiFlags);
    return decoder.decode(Bytes);
}

QByteArray ToAnsi(QStringView Text)
{
    static QStringEncoder encoder("windows-1252", ansiFlags);
    return encoder.encode(Text);
}
