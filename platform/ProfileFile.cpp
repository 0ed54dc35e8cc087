#include "ProfileFile.h"

#include "AnsiText.h"

#include <QByteArrayList>
#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>

namespace {

QString &profileFolder()
{
    static QString folder;
    return folder;
}

// The file's lines without their line ends; an absent file has none.
bool readLines(const QString &path, QByteArrayList &lines)
{
    QFile file(path);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly))
        return false;
    lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    return true;
}

bool writeLines(const QString &path, const QByteArrayList &lines)
{
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const QByteArray &line : lines) {
        file.write(line);
        file.write("\r\n");
    }
    return file.commit();
}

bool sameName(const QByteArray &bytes, const QString &name)
{
    return FromAnsi(bytes).trimmed().compare(name, Qt::CaseInsensitive) == 0;
}

// The name of a "[name]" line, or a null array when the line is no section header.
QByteArray sectionName(const QByteArray &line)
{
    const QByteArray trimmed = line.trimmed();
    if (!trimmed.startsWith('['))
        return {};
    const qsizetype end = trimmed.indexOf(']');
    if (end < 0)
        return {};
    const QByteArray name = trimmed.mid(1, end - 1);
    return name.isNull() ? QByteArray("") : name;
}

bool isComment(const QByteArray &line)
{
    return line.trimmed().startsWith(';');
}

// The lines [begin, end) of a section's body; begin is -1 when the section is missing.
struct SectionRange
{
    qsizetype begin = -1;
    qsizetype end = -1;
};

SectionRange findSection(const QByteArrayList &lines, const QString &section)
{
    SectionRange range;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QByteArray name = sectionName(lines[i]);
        if (name.isNull())
            continue;
        if (range.begin >= 0) {
            range.end = i;
            return range;
        }
        if (sameName(name, section))
            range.begin = i + 1;
    }
    range.end = lines.size();
    return range;
}

// The line of Key inside the section, or -1.
qsizetype findKey(const QByteArrayList &lines, SectionRange range, const QString &key)
{
    for (qsizetype i = range.begin; i >= 0 && i < range.end; ++i) {
        const qsizetype equals = lines[i].indexOf('=');
        if (equals >= 0 && !isComment(lines[i]) && sameName(lines[i].left(equals), key))
            return i;
    }
    return -1;
}

bool isOneLine(const QString &text)
{
    return !text.contains(u'\r') && !text.contains(u'\n') && !text.contains(QChar(0));
}

// A key must read back as itself: one line, no "=", not taken for a section or a comment.
bool isUsableKey(const QString &key)
{
    const QString name = key.trimmed();
    return isOneLine(key) && !key.contains(u'=') && !name.isEmpty() && !name.startsWith(u'[') &&
           !name.startsWith(u';');
}

// A value that holds a line break keeps only its first line, so it cannot split the file's lines.
QString firstLine(const QString &value)
{
    qsizetype end = 0;
    while (end < value.size() && value[end] != u'\r' && value[end] != u'\n' &&
           value[end] != QChar(0))
        ++end;
    return value.left(end);
}

// Where a new key goes: after the section's last line that is not blank.
qsizetype insertionPoint(const QByteArrayList &lines, SectionRange range)
{
    qsizetype at = range.end;
    while (at > range.begin && lines[at - 1].trimmed().isEmpty())
        --at;
    return at;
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

QString GetPrivateProfileString(const QString &Section, const QString &Key, const QString &Default,
                                const QString &FileName)
{
    QByteArrayList lines;
    QString value = Default;
    if (readLines(ProfileFilePath(FileName), lines)) {
        const qsizetype at = findKey(lines, findSection(lines, Section), Key);
        if (at >= 0)
            value = FromAnsi(QByteArrayView(lines[at]).sliced(lines[at].indexOf('=') + 1));
    }
    return value.left(ProfileValueMax);
}

bool WritePrivateProfileString(const QString &Section, const QString &Key, const QString &Value,
                               const QString &FileName)
{
    if (!isOneLine(Section) || Section.contains(u']') || !isUsableKey(Key))
        return false;
    const QString path = ProfileFilePath(FileName);
    QByteArrayList lines;
    if (!readLines(path, lines))
        return false;
    const QByteArray entry = ToAnsi(Key) + '=' + ToAnsi(firstLine(Value));
    SectionRange range = findSection(lines, Section);
    if (range.begin < 0) {
        if (!lines.isEmpty() && !lines.last().trimmed().isEmpty())
            lines.append(QByteArray());
        lines.append('[' + ToAnsi(Section) + ']');
        range.begin = range.end = lines.size();
    }
    const qsizetype at = findKey(lines, range, Key);
    if (at >= 0)
        lines[at] = entry;
    else
        lines.insert(insertionPoint(lines, range), entry);
    return writeLines(path, lines);
}
