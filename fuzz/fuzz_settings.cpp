// A hostile settings file, then one write. Checked: a write either fails and leaves every byte of
// the file as it was, or stores the value so that it reads back (one of the program's own keys
// is always stored, unless the file would grow past its bound); no other key of any section reads
// differently afterwards; every line end of the file is still there and only one line's text
// changed; the same write again succeeds and changes no byte.
#include "AnsiText.h"
#include "FuzzInput.h"
#include "ProfileFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTemporaryDir>

namespace {

const QString FileName = QStringLiteral("Quenterra.ini");
constexpr qsizetype MaxCandidates = 48;

// The program's keys first: every one of them must be stored in a usable section.
const char *const Keys[] = {"Proxy",  "Police",   "Couleur", "Style", "Brouillon", "Notifs",
                            "Heure",  "AutoAway", "Thème",   "Son",   "Son_00",    "Son_03",
                            "Son_06", " Police ", "POLICE",  "Clé",   "Ключ",      "",
                            " ",      "a=b",      "[x",      ";x",    "x]"};
constexpr int ProgramKeys = 13;
const char *const Sections[] = {"Parlenox", "Parlenox", "Parlenox", " Parlenox ",
                                "parlenox", "Autre",    "",         "x]"};
constexpr int UsableSections = 7;

QString Value(FuzzInput &Input)
{
    switch (Input.choose(12)) {
    case 0:
        return QString();
    case 1:
        return QStringLiteral("1");
    case 2:
        return QStringLiteral("Café €");
    case 3:
        return QString(300, u'v');
    case 4:
        return QStringLiteral("a\r\nb");
    case 5:
        return QStringLiteral("x=y");
    case 6:
        return QStringLiteral(" espacé ");
    case 7:
        return QStringLiteral("[Parlenox]");
    case 8:
        return QStringLiteral(";c");
    case 9:
        return QString(QChar(0)) + u'z';
    case 10:
        return QStringLiteral("\t");
    default:
        return QStringLiteral("/home/moi/son.wav");
    }
}

// What a value reads back as: its first line, cut to the read limit.
QString Stored(const QString &Value)
{
    qsizetype End = 0;
    while (End < Value.size() && Value[End] != u'\r' && Value[End] != u'\n' &&
           Value[End] != QChar(0))
        ++End;
    return Value.left(End).left(ProfileValueMax);
}

bool SameName(const QString &A, const QString &B)
{
    return A.trimmed().compare(B.trimmed(), Qt::CaseInsensitive) == 0;
}

// Names the file may hold, found by reading it as every encoding it could be in; names that
// are no section or key read as absent and cost nothing but the look.
struct TCandidates
{
    QStringList SectionNames;
    QStringList KeyNames;
};

TCandidates CandidatesOf(const QByteArray &Bytes)
{
    TCandidates Found{{QStringLiteral("Parlenox")}, {}};
    for (const char *Key : Keys)
        Found.KeyNames.append(QString::fromUtf8(Key));
    const QString Texts[] = {FromAnsi(Bytes), QString::fromUtf8(Bytes),
                             QStringDecoder(QStringConverter::Utf16LE).decode(Bytes),
                             QStringDecoder(QStringConverter::Utf16BE).decode(Bytes)};
    for (const QString &Text : Texts) {
        for (QString Line : Text.split(QRegularExpression(QStringLiteral("[\r\n]")))) {
            Line.remove(QChar(0xFEFF));
            const qsizetype Open = Line.indexOf(u'[');
            const qsizetype Close = Line.indexOf(u']', Open + 1);
            if (Open >= 0 && Close > Open && Found.SectionNames.size() < 8)
                Found.SectionNames.append(Line.mid(Open + 1, Close - Open - 1));
            const qsizetype Equals = Line.indexOf(u'=');
            if (Equals > 0 && Found.KeyNames.size() < MaxCandidates)
                Found.KeyNames.append(Line.left(Equals));
        }
    }
    Found.SectionNames.removeDuplicates();
    Found.KeyNames.removeDuplicates();
    return Found;
}

const QString Absent = QStringLiteral("\x01absent");

QStringList ReadAll(const TCandidates &Names)
{
    QStringList Values;
    for (const QString &Section : Names.SectionNames)
        for (const QString &Key : Names.KeyNames)
            Values.append(GetPrivateProfileString(Section, Key, Absent, FileName));
    return Values;
}

QByteArray FileBytes(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// A file read as bytes (no UTF-16 byte-order mark) has its line ends as bytes of their own.
bool LineEndsAreBytes(const QByteArray &Bytes)
{
    return !Bytes.startsWith("\xFF\xFE") && !Bytes.startsWith("\xFE\xFF");
}

// After is Before with the text of at most one line taken out and some bytes put in its place:
// every line end and every other line stayed.
bool OneLineChanged(const QByteArray &Before, const QByteArray &After)
{
    const qsizetype Shorter = qMin(Before.size(), After.size());
    qsizetype Prefix = 0;
    while (Prefix < Shorter && Before[Prefix] == After[Prefix])
        ++Prefix;
    qsizetype Suffix = 0;
    while (Prefix + Suffix < Shorter &&
           Before[Before.size() - 1 - Suffix] == After[After.size() - 1 - Suffix])
        ++Suffix;
    const QByteArray Taken = Before.mid(Prefix, Before.size() - Prefix - Suffix);
    return !Taken.contains('\r') && !Taken.contains('\n');
}

QString &Folder()
{
    static QString Path;
    return Path;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // A folder in memory where there is one: every write ends in a sync.
    static QTemporaryDir Dir(QDir(QStringLiteral("/dev/shm")).exists()
                                 ? QStringLiteral("/dev/shm/pnx-fuzz-XXXXXX")
                                 : QDir::tempPath() + QStringLiteral("/pnx-fuzz-XXXXXX"));
    Folder() = Dir.path();
    SetProfileFolder(Folder());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzInput Input(Data, Size);
    const QString Path = ProfileFilePath(FileName);
    {
        QFile File(Path);
        if (!File.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            File.write(Input.data()) != Input.data().size())
            fuzzFailure("the file of the input could not be written", Path, QString());
    }
    const int KeyIndex = int(Input.choose(std::size(Keys)));
    const int SectionIndex = int(Input.choose(std::size(Sections)));
    const QString Key = QString::fromUtf8(Keys[KeyIndex]);
    const QString Section = QString::fromUtf8(Sections[SectionIndex]);
    const QString NewValue = Value(Input);

    const TCandidates Names = CandidatesOf(Input.data());
    const QStringList Before = ReadAll(Names);
    const bool Written = WritePrivateProfileString(Section, Key, NewValue, FileName);
    const QByteArray After = FileBytes(Path);
    // Room for the longest value, its key and a new section, in the widest encoding.
    const bool MayGrowPast = Input.data().size() + 1024 > ProfileFileMax;
    if (!Written) {
        if (KeyIndex < ProgramKeys && SectionIndex < UsableSections && !MayGrowPast)
            fuzzFailure("one of the program's keys was refused", Key, Section);
        if (After != Input.data())
            fuzzFailure("a refused write changed the file", Key, Section);
        return 0;
    }
    const QString Read = GetPrivateProfileString(Section, Key, Absent, FileName);
    if (Read != Stored(NewValue))
        fuzzFailure("the value written does not read back", Stored(NewValue), Read);
    if (LineEndsAreBytes(Input.data()) && !OneLineChanged(Input.data(), After))
        fuzzFailure("more than one line's text changed", FromAnsi(Input.data()), FromAnsi(After));

    const QStringList Now = ReadAll(Names);
    qsizetype At = 0;
    for (const QString &OtherSection : Names.SectionNames) {
        for (const QString &OtherKey : Names.KeyNames) {
            const bool Same = SameName(OtherSection, Section) && SameName(OtherKey, Key);
            if (!Same && Before[At] != Now[At])
                fuzzFailure(qPrintable(QStringLiteral("another key changed: [") + OtherSection +
                                       QStringLiteral("] ") + OtherKey),
                            Before[At], Now[At]);
            ++At;
        }
    }

    if (!WritePrivateProfileString(Section, Key, NewValue, FileName))
        fuzzFailure("the same write again was refused", Key, Section);
    if (FileBytes(Path) != After)
        fuzzFailure("the same write again changed the file", FromAnsi(After),
                    FromAnsi(FileBytes(Path)));
    return 0;
}
