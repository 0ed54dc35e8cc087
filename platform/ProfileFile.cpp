#include "ProfileFile.h"

#include "AnsiText.h"
#include "WholeFile.h"

#include <QByteArrayList>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringConverter>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace {

// How long a writer waits for another one to finish before giving up.
constexpr int LockWaitMs = 5000;

QString &profileFolder()
{
    static QString folder;
    return folder;
}

enum class TEncoding
{
    Ansi,
    Utf8,
    Utf16Le,
    Utf16Be
};

// The file as its lines, each kept as its own bytes and line end (written back unchanged unless
// replaced) and as text (for finding names).
struct TProfileText
{
    TEncoding Encoding = TEncoding::Ansi;
    QByteArray Bom;
    QByteArrayList Raw;
    // The bytes that end each line; empty for a last line without its end.
    QByteArrayList Ends;
    QStringList Lines;
    // A last byte that ends no UTF-16 unit: it stays the file's last byte.
    QByteArray Tail;
};

struct TBom
{
    TEncoding Encoding;
    const char *Bytes;
};

constexpr TBom Boms[] = {{TEncoding::Utf8, "\xEF\xBB\xBF"},
                         {TEncoding::Utf16Le, "\xFF\xFE"},
                         {TEncoding::Utf16Be, "\xFE\xFF"}};

// The text exactly as the bytes hold it: a byte-order mark inside a line is kept as a character.
constexpr auto ExactFlags =
    QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom;

QStringConverter::Encoding UnicodeOf(TEncoding Encoding)
{
    switch (Encoding) {
    case TEncoding::Utf16Le:
        return QStringConverter::Utf16LE;
    case TEncoding::Utf16Be:
        return QStringConverter::Utf16BE;
    default:
        return QStringConverter::Utf8;
    }
}

QString Decode(TEncoding Encoding, QByteArrayView Bytes)
{
    if (Encoding == TEncoding::Ansi)
        return FromAnsi(Bytes);
    QStringDecoder Decoder(UnicodeOf(Encoding), ExactFlags);
    return Decoder.decode(Bytes);
}

QByteArray Encode(TEncoding Encoding, const QString &Text)
{
    if (Encoding == TEncoding::Ansi)
        return ToAnsi(Text);
    QStringEncoder Encoder(UnicodeOf(Encoding), ExactFlags);
    return Encoder.encode(Text);
}

// A name that the file cannot hold as it is would never be found again.
bool Encodable(TEncoding Encoding, const QString &Text)
{
    return Decode(Encoding, Encode(Encoding, Text)) == Text;
}

int UnitSize(TEncoding Encoding)
{
    return Encoding == TEncoding::Utf16Le || Encoding == TEncoding::Utf16Be ? 2 : 1;
}

// The code unit at I: a byte, or a UTF-16 unit in the file's byte order.
char16_t UnitAt(TEncoding Encoding, const QByteArray &Bytes, qsizetype I)
{
    const auto Byte = [&Bytes](qsizetype At) { return char16_t(uchar(Bytes[At])); };
    if (Encoding == TEncoding::Utf16Le)
        return char16_t(Byte(I) | Byte(I + 1) << 8);
    if (Encoding == TEncoding::Utf16Be)
        return char16_t(Byte(I) << 8 | Byte(I + 1));
    return Byte(I);
}

// Lines end at CR LF, at LF or at CR alone; a last line without its end is a line too.
void SplitLines(const QByteArray &Bytes, TProfileText &Text)
{
    const TEncoding Encoding = Text.Encoding;
    const int Unit = UnitSize(Encoding);
    const qsizetype Whole = Bytes.size() - Bytes.size() % Unit;
    Text.Tail = Bytes.mid(Whole);
    qsizetype Start = 0;
    qsizetype I = 0;
    while (I < Whole) {
        const char16_t C = UnitAt(Encoding, Bytes, I);
        I += Unit;
        if (C != u'\r' && C != u'\n')
            continue;
        const qsizetype End = I - Unit;
        if (C == u'\r' && I < Whole && UnitAt(Encoding, Bytes, I) == u'\n')
            I += Unit;
        Text.Raw.append(Bytes.mid(Start, End - Start));
        Text.Ends.append(Bytes.mid(End, I - End));
        Start = I;
    }
    if (Start < Whole) {
        Text.Raw.append(Bytes.mid(Start, Whole - Start));
        Text.Ends.append(QByteArray());
    }
}

TProfileText ParseText(const QByteArray &Bytes)
{
    TProfileText Text;
    for (const TBom &Bom : Boms) {
        if (Bytes.startsWith(Bom.Bytes)) {
            Text.Encoding = Bom.Encoding;
            Text.Bom = Bom.Bytes;
            break;
        }
    }
    SplitLines(Bytes.mid(Text.Bom.size()), Text);
    Text.Lines.reserve(Text.Raw.size());
    for (const QByteArray &Line : Text.Raw)
        Text.Lines.append(Decode(Text.Encoding, Line));
    return Text;
}

QByteArray Serialize(const TProfileText &Text)
{
    QByteArray Bytes = Text.Bom;
    for (qsizetype I = 0; I < Text.Raw.size(); ++I)
        Bytes += Text.Raw[I] + Text.Ends[I];
    return Bytes + Text.Tail;
}

// The line end the file uses most, the first met of those used as often; CR LF in a file that
// has none.
QByteArray FileLineEnd(const TProfileText &Text)
{
    QHash<QByteArray, int> Uses;
    QByteArray Most;
    for (const QByteArray &End : Text.Ends) {
        if (End.isEmpty())
            continue;
        const int Count = ++Uses[End];
        if (Most.isEmpty() || Count > Uses.value(Most))
            Most = End;
    }
    return Most.isEmpty() ? Encode(Text.Encoding, QStringLiteral("\r\n")) : Most;
}

bool SameName(const QString &Written, const QString &Name)
{
    return Written.trimmed().compare(Name.trimmed(), Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" line, or a null text when the line is no section header.
QString SectionName(const QString &Line)
{
    const QString Trimmed = Line.trimmed();
    if (!Trimmed.startsWith(u'['))
        return {};
    const qsizetype End = Trimmed.indexOf(u']');
    if (End < 0)
        return {};
    const QString Name = Trimmed.mid(1, End - 1);
    return Name.isNull() ? QStringLiteral("") : Name;
}

bool IsComment(const QString &Line)
{
    return Line.trimmed().startsWith(u';');
}

// The lines [begin, end) of a section's body; begin is -1 when the section is missing.
struct TSectionRange
{
    qsizetype Begin = -1;
    qsizetype End = -1;
};

TSectionRange FindSection(const QStringList &Lines, const QString &Section)
{
    TSectionRange Range;
    for (qsizetype I = 0; I < Lines.size(); ++I) {
        const QString Name = SectionName(Lines[I]);
        if (Name.isNull())
            continue;
        if (Range.Begin >= 0) {
            Range.End = I;
            return Range;
        }
        if (SameName(Name, Section))
            Range.Begin = I + 1;
    }
    Range.End = Lines.size();
    return Range;
}

// The line of Key inside the section, or -1.
qsizetype FindKey(const QStringList &Lines, TSectionRange Range, const QString &Key)
{
    for (qsizetype I = Range.Begin; I >= 0 && I < Range.End; ++I) {
        const qsizetype Equals = Lines[I].indexOf(u'=');
        if (Equals >= 0 && !IsComment(Lines[I]) && SameName(Lines[I].left(Equals), Key))
            return I;
    }
    return -1;
}

// Every line is one a settings file may hold: blank, a section, a comment or a key with its value.
// A link may have been pointed at some other file by mistake; such a file is never written.
bool IsSettingsText(const TProfileText &Text)
{
    for (const QString &Line : Text.Lines) {
        const QString Trimmed = Line.trimmed();
        if (!Trimmed.isEmpty() && SectionName(Line).isNull() && !IsComment(Line) &&
            !Trimmed.startsWith(u'#') && !Line.contains(u'='))
            return false;
    }
    return true;
}

bool IsOneLine(const QString &Text)
{
    return !Text.contains(u'\r') && !Text.contains(u'\n') && !Text.contains(QChar(0));
}

// A key must read back as itself: one line, no "=", not taken for a section or a comment.
bool IsUsableKey(const QString &Key)
{
    const QString Name = Key.trimmed();
    return IsOneLine(Key) && !Key.contains(u'=') && !Name.isEmpty() && !Name.startsWith(u'[') &&
           !Name.startsWith(u';');
}

bool IsUsableSection(const QString &Section)
{
    return IsOneLine(Section) && !Section.contains(u']');
}

// A value that holds a line break keeps only its first line, so it cannot split the file's lines.
QString FirstLine(const QString &Value)
{
    qsizetype End = 0;
    while (End < Value.size() && Value[End] != u'\r' && Value[End] != u'\n' &&
           Value[End] != QChar(0))
        ++End;
    return Value.left(End);
}

// Where a new key goes: after the section's last line that is not blank.
qsizetype InsertionPoint(const QStringList &Lines, TSectionRange Range)
{
    qsizetype At = Range.End;
    while (At > Range.Begin && Lines[At - 1].trimmed().isEmpty())
        --At;
    return At;
}

// A line ended by CR alone just before a line that is nothing but LF would make one CR LF with it.
bool JoinsNext(const TProfileText &Text, qsizetype At, const QByteArray &End)
{
    return At < Text.Lines.size() && Text.Lines[At].isEmpty() &&
           Decode(Text.Encoding, End) == u"\r" && Decode(Text.Encoding, Text.Ends[At]) == u"\n";
}

// The new line takes the file's line end; a last line that had none gets one before it.
void InsertLine(TProfileText &Text, qsizetype At, const QString &Line)
{
    QByteArray End = FileLineEnd(Text);
    if (JoinsNext(Text, At, End))
        End = Encode(Text.Encoding, QStringLiteral("\r\n"));
    if (At > 0 && Text.Ends[At - 1].isEmpty())
        Text.Ends[At - 1] = End;
    Text.Lines.insert(At, Line);
    Text.Raw.insert(At, Encode(Text.Encoding, Line));
    Text.Ends.insert(At, End);
}

// False when the file's text cannot hold the names as they are written.
bool StoreValue(TProfileText &Text, const QString &Section, const QString &Key,
                const QString &Value)
{
    if (!Encodable(Text.Encoding, Section) || !Encodable(Text.Encoding, Key))
        return false;
    TSectionRange Range = FindSection(Text.Lines, Section);
    if (Range.Begin < 0) {
        if (!Text.Lines.isEmpty() && !Text.Lines.last().trimmed().isEmpty())
            InsertLine(Text, Text.Lines.size(), QString());
        InsertLine(Text, Text.Lines.size(), u'[' + Section + u']');
        Range.Begin = Range.End = Text.Lines.size();
    }
    const QString Entry = Key + u'=' + FirstLine(Value);
    const qsizetype At = FindKey(Text.Lines, Range, Key);
    if (At < 0) {
        InsertLine(Text, InsertionPoint(Text.Lines, Range), Entry);
        return true;
    }
    Text.Lines[At] = Entry;
    Text.Raw[At] = Encode(Text.Encoding, Entry);
    return true;
}

} // namespace

QString ProfileFilePath(const QString &FileName)
{
    const QString folder =
        profileFolder().isEmpty()
            ? QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
            : profileFolder();
    return QDir(folder).filePath(FileName);
}

void SetProfileFolder(const QString &Folder)
{
    profileFolder() = Folder;
}

// A writer replaces the file in one rename: a read without the lock sees it whole, old or new.
QString GetPrivateProfileString(const QString &Section, const QString &Key, const QString &Default,
                                const QString &FileName)
{
    QByteArray Bytes;
    QString Value = Default;
    if (ReadWholeFile(ProfileFilePath(FileName), ProfileFileMax, Bytes) == TReadResult::Read) {
        const TProfileText Text = ParseText(Bytes);
        const qsizetype At = FindKey(Text.Lines, FindSection(Text.Lines, Section), Key);
        if (At >= 0)
            Value = Text.Lines[At].mid(Text.Lines[At].indexOf(u'=') + 1);
    }
    return Value.left(ProfileValueMax);
}

bool WritePrivateProfileString(const QString &Section, const QString &Key, const QString &Value,
                               const QString &FileName)
{
    if (!IsUsableSection(Section) || !IsUsableKey(Key))
        return false;
    const QString Path = ProfileFilePath(FileName);
    if (!QDir().mkpath(QFileInfo(Path).absolutePath()))
        return false;
    // Two programs changing the file at once would each write back what they read, and one of
    // the two changes would be lost.
    QLockFile Lock(Path + QStringLiteral(".lock"));
    if (!Lock.tryLock(LockWaitMs))
        return false;
    QByteArray Before;
    const TReadResult Found = ReadWholeFile(Path, ProfileFileMax, Before);
    if (Found == TReadResult::Refused)
        return false;
    TProfileText Text = ParseText(Before);
    if (QFileInfo(Path).isSymLink() && (Found == TReadResult::Absent || !IsSettingsText(Text)))
        return false;
    if (!StoreValue(Text, Section, Key, Value))
        return false;
    const QByteArray After = Serialize(Text);
    if (After == Before)
        return true;
    if (After.size() > ProfileFileMax)
        return false;
    return WriteWholeFile(Path, After) == TWriteResult::Written;
}
