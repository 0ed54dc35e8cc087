// The settings store over the INI file, and the server endpoint it gives with "Proxy".
#include "FileSizeLimit.h"
#include "PNXOptions.h"
#include "ProfileFile.h"
#include "ServerAddress.h"
#include "TempSettings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Handed to the calls that take section and file explicitly. ReadSetting and WriteSetting take
// neither, yet the tables expect them to land in this same section, spelled out as [Parlenox] in
// the raw bytes.
const QString Section = QStringLiteral("Parlenox");
// A bare name with no folder. ProfileFilePath turns it into a full path, which lies in the
// TempSettings folder while such an object lives.
const QString FileName = QStringLiteral("Quenterra.ini");

// Text as a UTF-16 file holds it, its byte-order mark first.
QByteArray Utf16(const QString &Text, bool LittleEndian)
{
    // The encoder writes no byte-order mark by default, so the mark is put in front by hand below.
    QStringEncoder Encoder(LittleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return (LittleEndian ? QByteArray("\xFF\xFE") : QByteArray("\xFE\xFF")) +
           QByteArray(Encoder.encode(Text));
}

// Runs Work on a thread of its own and gives it a few seconds. A reader left blocked on a FIFO is
// then let go by opening the FIFO's other end, so the test ends either way.
bool FinishesAtOnce(const std::function<void()> &Work, const QString &Fifo)
{
    // Atomic because the worker sets it while this thread polls it.
    std::atomic<bool> Done = false;
    std::thread Worker([&] {
        Work();
        Done = true;
    });
    const auto Finished = [&] { return Done.load(); };
    // Returns as soon as the predicate holds, so the five seconds are spent only when Work hangs.
    const bool InTime = QTest::qWaitFor(Finished, 5000);
    bool Released = InTime;
    // Repeated because Work may open the FIFO more than once, and each opening can block anew.
    // With an empty Fifo the open fails and the loop just waits, up to 100 times 100 ms.
    for (int Tries = 0; !Released && Tries < 100; ++Tries) {
        // With O_NONBLOCK, opening a FIFO for writing fails at once when nobody reads it, instead
        // of blocking this thread too. When it succeeds, the close that follows gives the blocked
        // reader its end of file.
        const int Writer = ::open(QFile::encodeName(Fifo).constData(), O_WRONLY | O_NONBLOCK);
        if (Writer >= 0)
            ::close(Writer);
        Released = QTest::qWaitFor(Finished, 100);
    }
    // Work and the lambda refer to locals here and in the caller, so the thread must be over
    // before this returns. Destroying a thread that was not joined would also end the program.
    Worker.join();
    // Work that had to be let go still counts as late, so Released is not what is returned.
    return InTime;
}

// Uses lstat, which neither follows a link nor opens the file, so a FIFO cannot block it and a
// link to one does not count. Info is looked at only after lstat has filled it.
bool IsFifo(const QString &Path)
{
    struct stat Info;
    return ::lstat(QFile::encodeName(Path).constData(), &Info) == 0 && S_ISFIFO(Info.st_mode);
}

} // namespace

// Most tests follow one path: a TempSettings gives a folder of its own, raw bytes are laid in the
// file, the settings functions run, and the result is compared as a value or byte for byte. Each
// body builds its own TempSettings, so no row sees what another wrote. Raw bytes are used on one
// side of the check so that a mistake shared by reading and writing cannot hide itself.
class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots in this order. A slot whose name ends in _data is not a test:
    // it is called before its namesake to fill the table, and the namesake then runs once for each
    // row.
    void read_data();
    void read();
    void write_data();
    void write();
    void writeTwiceChangesNothing_data();
    void writeTwiceChangesNothing();
    void lineEndsKept_data();
    void lineEndsKept();
    void notARegularFile_data();
    void notARegularFile();
    void throughLink_data();
    void throughLink();
    void nameTheFileCannotHoldIsRefused();
    void failedWriteKeepsTheOldFile();
    void twoWritersLoseNothing();
    void everyByteSurvives();
    void outsideTheCodePage_data();
    void outsideTheCodePage();
    void nothingIsCached();
    void fileInConfigurationFolder();
    void proxy_data();
    void proxy();
};

// Where a key should be found, the default differs from the expected value, so falling back to it
// shows as a failure. Where it should not be found, the default itself is expected.
void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    const QByteArray longValue(300, 'a');
    QTest::newRow("no file") << QByteArray() << "Police"
                             << "Verdana"
                             << "Verdana";
    QTest::newRow("other section only") << QByteArray("[Autre]\r\nPolice=Arial\r\n") << "Police"
                                        << "Verdana"
                                        << "Verdana";
    QTest::newRow("key absent") << QByteArray("[Parlenox]\r\nSon=1\r\n") << "Police"
                                << "Verdana"
                                << "Verdana";
    // The default stands in for a missing key only. A key with nothing after its equals sign gives
    // an empty string, so a user's empty choice is not undone.
    QTest::newRow("empty value is present") << QByteArray("[Parlenox]\r\nPolice=\r\n") << "Police"
                                            << "Verdana"
                                            << "";
    QTest::newRow("empty default") << QByteArray("[Parlenox]\r\n") << "Proxy"
                                   << ""
                                   << "";
    QTest::newRow("letter case ignored") << QByteArray("[PARLENOX]\r\npolice=Arial\r\n") << "Police"
                                         << "Verdana"
                                         << "Arial";
    QTest::newRow("key with byte 0xE8") << QByteArray("[Parlenox]\r\nTh\xe8me=0\r\n") << "Thème"
                                        << "1"
                                        << "0";
    // Byte 0x80 is the euro sign in Windows-1252 but a control character in Latin-1, so this row
    // tells the two apart.
    QTest::newRow("Windows-1252 value")
        << QByteArray("[Parlenox]\r\nPolice=Caf\xe9 \x80\r\n") << "Police"
        << ""
        << "Café €";
    // A value is read up to 255 characters: of the 300 here the last 45 are dropped.
    QTest::newRow("300 characters read as 255")
        << QByteArray("[Parlenox]\r\nSon_00=" + longValue + "\r\n") << "Son_00"
        << "" << QString(255, u'a');
    // Spaces around a value belong to it, unlike those around section and key names in the rows
    // further down.
    QTest::newRow("spaces kept") << QByteArray("[Parlenox]\r\nProxy= relais:80 \r\n") << "Proxy"
                                 << ""
                                 << " relais:80 ";
    QTest::newRow("LF line ends") << QByteArray("[Parlenox]\nStyle=3\nCouleur=4\n") << "Couleur"
                                  << "0"
                                  << "4";
    QTest::newRow("comment skipped")
        << QByteArray("[Parlenox]\r\n;Style=9\r\nStyle=3\r\n") << "Style"
        << "0"
        << "3";
    QTest::newRow("first of two sections")
        << QByteArray("[Parlenox]\r\nStyle=1\r\n[Parlenox]\r\nStyle=2\r\n") << "Style"
        << "0"
        << "1";
    // The search ends at the next section header: Style=5 belongs to [Autre], so the default 0
    // comes back.
    QTest::newRow("key of the next section not taken")
        << QByteArray("[Parlenox]\r\nSon=1\r\n[Autre]\r\nStyle=5\r\n") << "Style"
        << "0"
        << "0";
    // The mark switches the decoding from Windows-1252 to UTF-8. Without that switch the two bytes
    // C3 A8 would be read as two characters and the key would not match.
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Parlenox]\r\nTh\xC3\xA8me=Caf\xC3\xA9\r\n") << "Thème"
        << ""
        << "Café";
    QTest::newRow("UTF-16 little-endian byte-order mark")
        << Utf16("[Parlenox]\r\nThème=0\r\nPolice=Café €\r\n", true) << "Police"
        << ""
        << "Café €";
    QTest::newRow("UTF-16 big-endian byte-order mark")
        << Utf16("[Parlenox]\r\nThème=0\r\n", false) << "Thème"
        << "1"
        << "0";
    QTest::newRow("CR line ends") << QByteArray("[Parlenox]\rStyle=3\rCouleur=4\r") << "Couleur"
                                  << "0"
                                  << "4";
    // In the doubled CR the second one ends an empty line, and the last line counts although
    // nothing ends it.
    QTest::newRow("mixed line ends, last line unended")
        << QByteArray("[Parlenox]\r\nStyle=3\nCouleur=4\r\rSon=1") << "Son"
        << "0"
        << "1";
    QTest::newRow("spaces around the names in the file")
        << QByteArray("[ Parlenox ]\r\n  Police\t =Arial\r\n") << "Police"
        << "Verdana"
        << "Arial";
    QTest::newRow("spaces around the name asked")
        << QByteArray("[Parlenox]\r\nPolice=Arial\r\n") << " Police "
        << "Verdana"
        << "Arial";
}

void TestSettings::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    TempSettings settings;
    // Tests for null, not empty: a null array means that no file is made at all, while an empty
    // one would make an empty file.
    if (!file.isNull())
        settings.writeRaw(file);
    QCOMPARE(ReadSetting(key, defaultValue), expected);
}

void TestSettings::write_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file yet
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    // A new file gets CR LF line ends and no byte-order mark.
    QTest::newRow("file and section created")
        << QByteArray() << "Police"
        << "Arial" << QByteArray("[Parlenox]\r\nPolice=Arial\r\n");
    QTest::newRow("empty value keeps the key")
        << QByteArray("[Parlenox]\r\nPolice=Arial\r\n") << "Police"
        << "" << QByteArray("[Parlenox]\r\nPolice=\r\n");
    QTest::newRow("key with byte 0xE8") << QByteArray() << "Thème"
                                        << "1" << QByteArray("[Parlenox]\r\nTh\xe8me=1\r\n");
    QTest::newRow("Windows-1252 value")
        << QByteArray() << "Police"
        << "Café €" << QByteArray("[Parlenox]\r\nPolice=Caf\xe9 \x80\r\n");
    // The key's line is rewritten with the spelling asked for, so POLICE becomes Police, while the
    // section header keeps its own spelling.
    QTest::newRow("replaced in place, letter case ignored")
        << QByteArray("[parlenox]\r\nPOLICE=Old\r\nSon=1\r\n") << "Police"
        << "New" << QByteArray("[parlenox]\r\nPolice=New\r\nSon=1\r\n");
    // The new line goes after the last key of its section and before the blank line that parts it
    // from [Fin]. Style=9 in [Autre] has the same key name but must stay.
    QTest::newRow("added to its section, the rest kept")
        << QByteArray(
               "; "
               "réglages\r\n[Autre]\r\nStyle=9\r\n\r\n[Parlenox]\r\nSon=1\r\n\r\n[Fin]\r\nX=2\r\n")
        << "Style"
        << "3"
        << QByteArray(
               "; réglages\r\n[Autre]\r\nStyle=9\r\n\r\n[Parlenox]\r\nSon=1\r\nStyle=3\r\n\r\n"
               "[Fin]\r\nX=2\r\n");
    // A missing section is added at the end after one blank line, with the LF the file already
    // uses.
    QTest::newRow("section appended") << QByteArray("[Autre]\nX=1\n") << "Son"
                                      << "0" << QByteArray("[Autre]\nX=1\n\n[Parlenox]\nSon=0\n");
    // A value ends at its first line break. Otherwise its remaining text would become lines of the
    // file, here a new section and a Son key of its own.
    QTest::newRow("value cut at CR LF")
        << QByteArray() << "Police"
        << "Arial\r\n[Piège]\r\nSon=1" << QByteArray("[Parlenox]\r\nPolice=Arial\r\n");
    QTest::newRow("value cut at LF")
        << QByteArray() << "Proxy"
        << "relais\nSon=1" << QByteArray("[Parlenox]\r\nProxy=relais\r\n");
    QTest::newRow("value cut at CR")
        << QByteArray() << "Proxy"
        << "relais\rSon=1" << QByteArray("[Parlenox]\r\nProxy=relais\r\n");
    // The cut leaves nothing, yet the key is still written, with an empty value.
    QTest::newRow("value starting with a line break")
        << QByteArray() << "Son_00"
        << "\n/tmp/a.wav" << QByteArray("[Parlenox]\r\nSon_00=\r\n");
    QTest::newRow("UTF-8 file stays UTF-8")
        << QByteArray("\xEF\xBB\xBF[Parlenox]\r\nSon=1\r\n") << "Thème"
        << "é" << QByteArray("\xEF\xBB\xBF[Parlenox]\r\nSon=1\r\nTh\xC3\xA8me=\xC3\xA9\r\n");
    QTest::newRow("UTF-16 file stays UTF-16")
        << Utf16("[Parlenox]\r\nSon=1\r\n", true) << "Thème"
        << "0" << Utf16("[Parlenox]\r\nSon=1\r\nThème=0\r\n", true);
    QTest::newRow("CR line ends, replaced in place")
        << QByteArray("[Parlenox]\rPolice=Old\rSon=1\r") << "Police"
        << "New" << QByteArray("[Parlenox]\rPolice=New\rSon=1\r");
    QTest::newRow("spaces around the name, replaced in place")
        << QByteArray("[ Parlenox ]\r\n Police =Old\r\n") << " Police "
        << "New" << QByteArray("[ Parlenox ]\r\n Police =New\r\n");
}

void TestSettings::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TempSettings settings;
    if (!before.isNull())
        settings.writeRaw(before);
    // WriteSetting's outcome is judged by the bytes on disk alone.
    WriteSetting(key, value);
    QCOMPARE(settings.rawBytes(), after);
}

// However the file was written, the first write leaves it so that the same write again finds
// the key in its place and changes no byte.
void TestSettings::writeTwiceChangesNothing_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file yet
    // The section is a column because one row asks for it with spaces around its name; the other
    // rows use Section.
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");

    QTest::newRow("spaces around the key") << QByteArray() << Section << " Police ";
    QTest::newRow("spaces around the section") << QByteArray() << " Parlenox "
                                               << "Police";
    QTest::newRow("UTF-8 byte-order mark")
        << QByteArray("\xEF\xBB\xBF[Parlenox]\r\nSon=1\r\n") << Section << "Police";
    QTest::newRow("UTF-16 byte-order mark")
        << Utf16("[Parlenox]\r\nSon=1\r\n", false) << Section << "Thème";
    // The added byte is half a UTF-16 unit and decodes to no character of its own. New text placed
    // after it as it stands would be shifted by one byte.
    QTest::newRow("UTF-16 with an odd last byte")
        << Utf16("[Parlenox]\r\nSon=1", true) + 'x' << Section << "Police";
    QTest::newRow("CR line ends") << QByteArray("[Parlenox]\rSon=1\r") << Section << "Police";
    // Only the first mark tells the encoding; the second is a character standing in front of the
    // section header.
    QTest::newRow("byte-order mark after the first")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF[Parlenox]") << Section << "Police";
}

void TestSettings::writeTwiceChangesNothing()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, section);
    QFETCH(QString, key);
    TempSettings settings;
    if (!before.isNull())
        settings.writeRaw(before);
    const QString value = QStringLiteral("Café");
    QVERIFY(WritePrivateProfileString(section, key, value, FileName));
    // The first write may tidy the file, so the second is compared with this state and not with
    // the bytes laid down before.
    const QByteArray once = settings.rawBytes();
    // Read between the two writes, so that a first write that stored nothing useful cannot pass
    // just because the second repeats it.
    QCOMPARE(GetPrivateProfileString(section, key, QString(), FileName), value);
    QVERIFY(WritePrivateProfileString(section, key, value, FileName));
    QCOMPARE(settings.rawBytes(), once);
    // A header that was not recognised would lead to a second section being appended. The check is
    // limited to files whose plain bytes begin with the header, which here is the row with CR line
    // ends.
    if (!before.isEmpty() && before.startsWith("[Parlenox]"))
        QCOMPARE(once.count("[Parlenox]"), 1);
}

// A write changes the one line of its key: every other byte stays, line ends included, and a new
// line takes the end the file uses most.
void TestSettings::lineEndsKept_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("LF, replaced")
        << QByteArray("; mes r\xe9glages\n[Parlenox]\nPolice=Old\nSon=1\n") << "Police"
        << QByteArray("; mes r\xe9glages\n[Parlenox]\nPolice=Arial\nSon=1\n");
    QTest::newRow("CR LF, replaced")
        << QByteArray("[Parlenox]\r\nPolice=Old\r\nSon=1\r\n") << "Police"
        << QByteArray("[Parlenox]\r\nPolice=Arial\r\nSon=1\r\n");
    // Only Old becomes Arial. The line keeps its own CR LF although the lines around it end in CR
    // or LF.
    QTest::newRow("mixed, replaced")
        << QByteArray("[Autre]\r\nX=1\r[Parlenox]\nPolice=Old\r\n\rSon=1\n\n;fin") << "Police"
        << QByteArray("[Autre]\r\nX=1\r[Parlenox]\nPolice=Arial\r\n\rSon=1\n\n;fin");
    // Replacing a last line that has no end does not give it one.
    QTest::newRow("mixed, last line unended, replaced")
        << QByteArray("[Parlenox]\nSon=1\r\nPolice=Old") << "Police"
        << QByteArray("[Parlenox]\nSon=1\r\nPolice=Arial");
    QTest::newRow("LF, added") << QByteArray("[Parlenox]\nSon=1\n\n[Autre]\nX=1\n") << "Police"
                               << QByteArray("[Parlenox]\nSon=1\nPolice=Arial\n\n[Autre]\nX=1\n");
    // LF ends three lines and CR LF one, so the new line ends in LF even though both kinds occur
    // in its section.
    QTest::newRow("mixed, added with the most used end")
        << QByteArray("[Parlenox]\nSon=1\r\nStyle=2\nHeure=1\n") << "Police"
        << QByteArray("[Parlenox]\nSon=1\r\nStyle=2\nHeure=1\nPolice=Arial\n");
    // The open last line must be ended first, or the new key would run on from it as
    // Son=1Police=Arial.
    QTest::newRow("LF, added after an unended last line")
        << QByteArray("[Parlenox]\nSon=1") << "Police"
        << QByteArray("[Parlenox]\nSon=1\nPolice=Arial\n");
    // A plain CR after Police=Arial would join the LF of the blank line into one CR LF, and that
    // blank line would be lost. The new line therefore ends in CR LF, and the lone LF after it
    // still stands for the blank line.
    QTest::newRow("CR, added before an LF that would join it")
        << QByteArray("[Parlenox]\rSon=1\rStyle=2\n\n") << "Police"
        << QByteArray("[Parlenox]\rSon=1\rStyle=2\nPolice=Arial\r\n\n");
    // The first CR ends the open line X=1, the second makes the blank line before the new section.
    QTest::newRow("CR, section appended")
        << QByteArray("[Autre]\rX=1") << "Police"
        << QByteArray("[Autre]\rX=1\r\r[Parlenox]\rPolice=Arial\r");
    // Line ends have to be found in the decoded text, since in UTF-16 an LF takes two bytes.
    QTest::newRow("UTF-16 with LF, added") << Utf16("[Parlenox]\nSon=1\n", true) << "Police"
                                           << Utf16("[Parlenox]\nSon=1\nPolice=Arial\n", true);
}

void TestSettings::lineEndsKept()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QByteArray, after);
    TempSettings settings;
    settings.writeRaw(before);
    QVERIFY(WritePrivateProfileString(Section, key, "Arial", FileName));
    QCOMPARE(settings.rawBytes(), after);
    QCOMPARE(GetPrivateProfileString(Section, key, QString(), FileName), "Arial");
}

// What is not a regular file of a sensible size is read as no file and never written: the read
// gives the default at once and the write is refused, leaving no lock behind.
void TestSettings::notARegularFile_data()
{
    QTest::addColumn<QString>("kind");

    QTest::newRow("FIFO") << "fifo";
    // This never reaches an end of file, so a read without a bound would not return.
    QTest::newRow("link to /dev/zero") << "zero";
    QTest::newRow("file past the bound") << "large";
    QTest::newRow("file at the bound, written past it") << "full";
    QTest::newRow("directory") << "directory";
}

void TestSettings::notARegularFile()
{
    QFETCH(QString, kind);
    TempSettings settings;
    const QString path = settings.filePath();
    QByteArray bytes = "[Parlenox]\r\nPolice=Arial\r\n";
    // Pads the file to exactly ProfileFileMax bytes: the first two lines take 26, the filler takes
    // the bound less 28, and its CR LF the last 2. One more byte makes the "large" file.
    bytes += QByteArray(ProfileFileMax - bytes.size() - 2, 'x') + "\r\n";
    if (kind == "fifo")
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    else if (kind == "zero")
        QVERIFY(QFile::link("/dev/zero", path));
    else if (kind == "large")
        settings.writeRaw(bytes + 'x');
    else if (kind == "full")
        settings.writeRaw(bytes);
    else
        QVERIFY(QDir(settings.folder()).mkdir(FileName));

    QString read;
    // Starts as true so that only a write that ran and was refused passes the check below.
    bool written = true;
    // The worker only stores its results in read and written. They are checked on this thread
    // after FinishesAtOnce has joined the worker, so no lock is needed.
    QVERIFY(FinishesAtOnce(
        [&] {
            read = GetPrivateProfileString(Section, "Police", "Verdana", FileName);
            written = WritePrivateProfileString(Section, "Couleur", "5", FileName);
        },
        kind == "fifo" ? path : QString()));
    // A file of exactly the bound is still read. Its write is refused because the added Couleur
    // line would take it past the bound.
    QCOMPARE(read, kind == "full" ? "Arial" : "Verdana");
    QVERIFY(!written);
    QVERIFY(!QFile::exists(path + ".lock"));
    // Putting a new file in place of the path would turn a FIFO or a link into a regular file, so
    // each kind is checked to be what it was before.
    if (kind == "fifo")
        QVERIFY(IsFifo(path));
    else if (kind == "zero")
        QCOMPARE(QFile::symLinkTarget(path), "/dev/zero");
    else if (kind == "directory")
        QVERIFY(QFileInfo(path).isDir());
    else
        QCOMPARE(settings.rawBytes(), kind == "large" ? bytes + 'x' : bytes);
}

// A settings file that is a link: the file it names is read and, when it is a settings file,
// replaced, wherever it lies; the link stays. Anything else behind a link is never written.
void TestSettings::throughLink_data()
{
    QTest::addColumn<bool>("outside");      // the file named lies outside the settings folder
    QTest::addColumn<QByteArray>("before"); // null: the link names no file
    QTest::addColumn<QString>("read");
    QTest::addColumn<QByteArray>("after"); // null: the write is refused

    const QByteArray settings = "[Parlenox]\nSon=1\n";
    const QByteArray written = "[Parlenox]\nSon=1\nPolice=Arial\n";
    // A shell script, neither sections nor keys of a settings file. It gives the default when read
    // and must keep its bytes when written to.
    const QByteArray profile = "# ~/.profile\nif [ -d \"$HOME/bin\" ] ; then\n"
                               "    PATH=\"$HOME/bin:$PATH\"\nfi\n";
    QTest::newRow("settings file beside it") << false << settings << "1" << written;
    QTest::newRow("settings file elsewhere") << true << settings << "1" << written;
    QTest::newRow("another kind of file") << true << profile << "0" << QByteArray();
    QTest::newRow("no file") << true << QByteArray() << "0" << QByteArray();
}

void TestSettings::throughLink()
{
    QFETCH(bool, outside);
    QFETCH(QByteArray, before);
    QFETCH(QString, read);
    QFETCH(QByteArray, after);
    TempSettings settings;
    QTemporaryDir elsewhere;
    // The link's target has another name than the settings file, so the two can share a folder in
    // the row "beside it".
    const QString target =
        QDir(outside ? elsewhere.path() : settings.folder()).filePath("fichier.ini");
    // The block closes the file, and so flushes it, before the settings functions open it.
    if (!before.isNull()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(before), before.size());
    }
    QVERIFY(QFile::link(target, settings.filePath()));

    QCOMPARE(ReadSetting("Son", "0"), read);
    // A null "after" means refusal, so the expected result of the write comes from the same column
    // as the expected bytes.
    QCOMPARE(WritePrivateProfileString(Section, "Police", "Arial", FileName), !after.isNull());
    // Renaming a new file onto the link's own path would have replaced the link and left the
    // target as it was.
    QCOMPARE(QFile::symLinkTarget(settings.filePath()), target);
    QFile file(target);
    // For a link that names no file, the refused write must not have created the target either.
    if (before.isNull()) {
        QVERIFY(!file.exists());
        return;
    }
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), after.isNull() ? before : after);
    QVERIFY(!QFile::exists(settings.filePath() + ".lock"));
}

// A name the file's code page lacks would be written as other characters and never be found.
void TestSettings::nameTheFileCannotHoldIsRefused()
{
    TempSettings settings;
    settings.writeRaw("[Parlenox]\r\nSon=1\r\n");
    // Windows-1252 has no Cyrillic letters. A value may lose characters to "?", but a key stored
    // as question marks could not be looked up again, so the write is refused whole.
    QVERIFY(!WritePrivateProfileString(Section, QStringLiteral("Ключ"), "1", FileName));
    QCOMPARE(settings.rawBytes(), QByteArray("[Parlenox]\r\nSon=1\r\n"));
    // With a UTF-8 mark the file can hold the same name, so the refusal depends on the file's
    // encoding and not on the name alone.
    settings.writeRaw("\xEF\xBB\xBF[Parlenox]\r\n");
    QVERIFY(WritePrivateProfileString(Section, QStringLiteral("Ключ"), "1", FileName));
    QCOMPARE(GetPrivateProfileString(Section, QStringLiteral("Ключ"), "0", FileName), "1");
}

// The new file cannot reach the disk whole: the old one stays as it was, the write says so, and
// reads go on giving the earlier values.
void TestSettings::failedWriteKeepsTheOldFile()
{
    TempSettings settings;
    QByteArray before = "[Parlenox]\r\nPolice=Verdana\r\n";
    for (int event = 0; event < 7; ++event)
        before += "Son_0" + QByteArray::number(event) + "=/home/moi/sons/evenement.wav\r\n";
    settings.writeRaw(before);
    {
        // The file is 287 bytes, so the limit is 277. Even the shorter Arial gives a file of 285
        // bytes, and adding Couleur=5 gives 298, so neither write can be completed. The block ends
        // the limit before the last write.
        FileSizeLimit full(before.size() - 10);
        QVERIFY(full.isSet());
        QVERIFY(!WritePrivateProfileString(Section, "Police", "Arial", FileName));
        WriteSetting("Couleur", "5");
        QCOMPARE(settings.rawBytes(), before);
        QCOMPARE(ReadSetting("Police", QString()), "Verdana");
        QCOMPARE(ReadSetting("Couleur", "0"), "0");
    }
    // Hidden files are listed too, so a leftover lock or half-written file would show here.
    QCOMPARE(QDir(settings.folder()).entryList(QDir::Files | QDir::Hidden), {FileName});
    // The same write succeeds once there is room: the failure left nothing behind that blocks
    // later ones.
    QVERIFY(WritePrivateProfileString(Section, "Police", "Arial", FileName));
    QCOMPARE(ReadSetting("Police", QString()), "Arial");
}

// Two programs writing at once take turns: every key of each is in the file afterwards.
void TestSettings::twoWritersLoseNothing()
{
    TempSettings settings;
    constexpr int count = 300;
    QProcess first, second;
    // Separate processes, because turns must be kept between programs and not just between threads
    // of one. Each writes keys made of its letter and a number, with the key as its own value.
    first.start(PNX_SETTINGS_WRITER, {settings.folder(), "A", QString::number(count)});
    second.start(PNX_SETTINGS_WRITER, {settings.folder(), "B", QString::number(count)});
    for (QProcess *writer : {&first, &second}) {
        QVERIFY(writer->waitForFinished(120000));
        QCOMPARE(writer->exitStatus(), QProcess::NormalExit);
        QCOMPARE(writer->exitCode(), 0);
    }
    const QByteArray file = settings.rawBytes();
    for (const char *prefix : {"A", "B"}) {
        for (int i = 0; i < count; ++i) {
            const QByteArray key = prefix + QByteArray::number(i);
            // The line break on both sides makes the match a whole line, so A1 is not found inside
            // A10=A10.
            QVERIFY2(file.contains("\n" + key + '=' + key + "\r\n"), key);
        }
    }
    // One header and 2 times 300 keys make 601 lines, which also rules out doubled keys and
    // repeated headers.
    QCOMPARE(file.count('\n'), 1 + 2 * count);
}

// Every character a byte of the file can hold comes back unchanged, and lies on disk as its byte.
void TestSettings::everyByteSurvives()
{
    TempSettings settings;
    QByteArray bytes;
    // An int, since a counter of one byte would never reach 256. Leaving out 0, CR and LF gives
    // 253 bytes, which stays under the 255 characters a read returns.
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    }
    settings.writeRaw("[Parlenox]\r\nSon_01=" + bytes + "\r\n");
    const QString read = ReadSetting("Son_01", QString());
    // One character for each byte: none was dropped, joined or cut, not even for the byte values
    // Windows-1252 assigns to no character.
    QCOMPARE(read.size(), bytes.size());
    WriteSetting("Son_02", read);
    QCOMPARE(ReadSetting("Son_02", QString()), read);
    QVERIFY(settings.rawBytes().contains("Son_02=" + bytes + "\r\n"));
}

// A character the file cannot hold is stored as "?", as the Windows settings functions store it,
// and reads back as "?"; the rest of the value is kept.
void TestSettings::outsideTheCodePage_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("readBack");

    // Windows-1252 has ó, as byte F3, but neither Ł nor ź. The literal is split after \xf3 because
    // the d that follows is a hex digit and would be taken into the escape.
    QTest::newRow("font name") << "Police" << QString::fromUtf16(u"Łódź Sans")
                               << QByteArray("Police=?\xf3"
                                             "d? Sans")
                               << QString::fromUtf16(u"?ód? Sans");
    // The emoji is two UTF-16 units in the string but one character, so it must give a single "?".
    QTest::newRow("sound path with an emoji")
        << "Son_03" << QString::fromUtf16(u"/sons/f\u00eate\U0001F389.wav")
        << QByteArray("Son_03=/sons/f\xeate?.wav") << QString::fromUtf16(u"/sons/f\u00eate?.wav");
}

void TestSettings::outsideTheCodePage()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);
    TempSettings settings;
    WriteSetting(key, value);
    QCOMPARE(settings.rawBytes(), "[Parlenox]\r\n" + stored + "\r\n");
    // 0x1A is the substitute control character, which some converters write for a character they
    // cannot encode.
    QVERIFY(!settings.rawBytes().contains('\x1a'));
    QCOMPARE(ReadSetting(key, "absent"), readBack);
}

void TestSettings::nothingIsCached()
{
    TempSettings settings;
    WriteSetting("Son", "1");
    QCOMPARE(ReadSetting("Son", "0"), QString("1"));
    // Changes the file without going through the store. The read before it would have filled any
    // cache, so a stale 1 would show in the next read.
    settings.writeRaw("[Parlenox]\r\nSon=0\r\n");
    QCOMPARE(ReadSetting("Son", "1"), QString("0"));
}

void TestSettings::fileInConfigurationFolder()
{
    // Must come before the TempSettings below, which moves the folder: this is the path used
    // without one.
    QCOMPARE(ProfileFilePath("Quenterra.ini"),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 "/Quenterra.ini");
    TempSettings settings;
    QCOMPARE(ProfileFilePath("Quenterra.ini"), settings.folder() + "/Quenterra.ini");
}

void TestSettings::proxy_data()
{
    QTest::addColumn<QString>("proxy"); // null: key absent
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const QString standard = QStringLiteral(PNX_DEFAULT_HOST);
    QTest::newRow("absent") << QString() << standard << 1771;
    QTest::newRow("empty") << "" << standard << 1771;
    QTest::newRow("host alone") << "relais.example"
                                << "relais.example" << 1771;
    QTest::newRow("host and port") << "relais.example:80"
                                   << "relais.example" << 80;
    QTest::newRow("colon, nothing after") << "relais.example:"
                                          << "relais.example" << 1771;
    // Text after the colon that is not a whole number gives the standard port. The same holds for
    // "8:0" below, where the host ends at the first colon.
    QTest::newRow("colon and letters") << "relais.example:http"
                                       << "relais.example" << 1771;
    QTest::newRow("two colons") << "relais:8:0"
                                << "relais" << 1771;
    QTest::newRow("sign alone") << "relais:-"
                                << "relais" << 1771;
    // The standard host replaces only an empty or absent setting. With a colon present, an empty
    // host is given as it is.
    QTest::newRow("no host") << ":80"
                             << "" << 80;
    // The port is taken as a signed number with no range check, so -5 comes through, while the
    // sign alone is no number.
    QTest::newRow("negative port kept") << "relais:-5"
                                        << "relais" << -5;
    QTest::newRow("spaces of the host kept") << " relais :81"
                                             << " relais " << 81;
}

void TestSettings::proxy()
{
    QFETCH(QString, proxy);
    QFETCH(QString, host);
    QFETCH(int, port);
    TempSettings settings;
    // Null leaves the key out and an empty string writes it with no value, so the first two rows
    // take different paths to the same result.
    if (!proxy.isNull())
        settings.set("Proxy", proxy);
    // No row expects "unset" or port 0, so an output that GetServerAddress left untouched would be
    // noticed.
    QString gotHost = "unset";
    int gotPort = 0;
    GetServerAddress(gotHost, gotPort);
    QCOMPARE(gotHost, host);
    QCOMPARE(gotPort, port);
}

// Sets up a core application without a GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
