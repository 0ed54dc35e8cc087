#pragma once

#include <QByteArray>
#include <QList>

// One protocol line: a keyword and its TAB-separated fields, as raw Windows-1252 bytes.
class Line
{
public:
    Line() = default;
    explicit Line(QList<QByteArray> fields) : m_fields(std::move(fields)) {}

    // Splits the text of a line received without its CR LF.
    static Line parse(const QByteArray &text);

    // The line as it goes on the wire, CR LF included.
    QByteArray toWire() const;

    const QByteArray &keyword() const;
    // Field i (1 is the first argument); a field the line lacks is empty.
    QByteArray arg(int i) const;
    // Fields of the line, keyword included.
    int count() const { return int(m_fields.size()); }

private:
    QList<QByteArray> m_fields;
};

// Our own French texts, written in UTF-8 here, in the 8-bit code page of the wire.
QByteArray Ansi(const char *utf8);
