#include "Wire.h"

#include <QStringEncoder>

Line Line::parse(const QByteArray &text)
{
    // Every TAB ends a field, even a trailing one: "A\t" is a keyword and one empty field.
    return Line(text.split('\t'));
}

QByteArray Line::toWire() const
{
    QByteArray wire;
    for (qsizetype i = 0; i < m_fields.size(); ++i) {
        if (i > 0)
            wire += '\t';
        wire += m_fields.at(i);
    }
    wire += "\r\n";
    return wire;
}

const QByteArray &Line::keyword() const
{
    static const QByteArray none;
    return m_fields.isEmpty() ? none : m_fields.first();
}

QByteArray Line::arg(int i) const
{
    return i >= 0 && i < m_fields.size() ? m_fields.at(i) : QByteArray();
}

QByteArray Ansi(const char *utf8)
{
    QStringEncoder encoder("windows-1252");
    return encoder.encode(QString::fromUtf8(utf8));
}
