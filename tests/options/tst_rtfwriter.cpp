// The RTF writer: the tables, the runs with their formatting, the paragraphs and the escapes, and
// a pane with every style read back character by character.
#include "DisplayOptions.h"
#include "LineStore.h"
#include "PNXRichEdit.h"
#include "RtfWriter.h"
#include "Texte.h"

#include <QTest>

namespace {

const QByteArray Header = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
// RTF counts in half-points, so these 8 points become the \fs16 of text that has no size of its
// own.
const QFont Verdana(QStringLiteral("Verdana"), 8);

// Restyles the characters from From up to, but not including, To. A negative Colour means none,
// and Size 0 leaves the size to the font given to the writer.
void Style(TLineStore &Lines, int Line, int From, int To, int Size, qint64 Colour, bool Bold)
{
    Lines.Restyle(Line, From, To, [&](TCharStyle &Style) {
        Style.Size = Size;
        Style.HasColour = Colour >= 0;
        Style.Colour = TColor(Colour < 0 ? 0 : Colour);
        Style.Bold = Bold;
    });
}

// One character as the RTF gives it back.
struct TWritten
{
    QChar Char;
    int HalfPoints = 0;
    int Colour = 0;
    bool Bold = false;
};

// Reads back what the writer writes: the colour table, then runs {\f0\fsN[\cfK][\b] text}
// with their escapes, \par between paragraphs.
QList<QList<TWritten>> ReadBack(const QByteArray &Rtf, QList<TColor> &Colours)
{
    // The searched text is 12 characters long and ends after the first semicolon, that of the
    // default colour. Colours thus begins with the entry that \cf1 names, at index 0.
    const qsizetype Table = Rtf.indexOf("{\\colortbl ;");
    for (const QByteArray &Entry :
         Rtf.mid(Table + 12, Rtf.indexOf('}', Table) - Table - 12).split(';')) {
        if (Entry.isEmpty())
            continue;
        int Red = 0, Green = 0, Blue = 0;
        std::sscanf(Entry.constData(), "\\red%d\\green%d\\blue%d", &Red, &Green, &Blue);
        // Red is in the low byte: \red255\green0\blue0 gives 0x0000FF.
        Colours << TColor(Red | Green << 8 | Blue << 16);
    }
    // \par separates paragraphs and does not end the last one, so the list starts with one already
    // open.
    QList<QList<TWritten>> Paragraphs(1);
    qsizetype At = Rtf.indexOf("\\pard");
    // Skips the line that starts with \pard; the runs begin on the next one.
    At = Rtf.indexOf('\n', At) + 1;
    while (At < Rtf.size()) {
        if (Rtf.mid(At, 5) == "\\par\n") {
            Paragraphs.append(QList<TWritten>());
            At += 5;
            continue;
        }
        if (Rtf.at(At) != '{') {
            ++At;
            continue;
        }
        TWritten Look;
        const qsizetype Space = Rtf.indexOf(' ', At);
        // The first space ends the control words: "{\f0\fs16\cf1\b " splits into f0, fs16, cf1 and
        // b. A second space would already be text.
        for (const QByteArray &Word : Rtf.mid(At + 2, Space - At - 2).split('\\')) {
            if (Word.startsWith("fs"))
                Look.HalfPoints = Word.mid(2).toInt();
            else if (Word.startsWith("cf"))
                Look.Colour = Word.mid(2).toInt();
            else if (Word == "b")
                Look.Bold = true;
        }
        // Escaped braces are consumed in the last branch, so a closing brace seen here really ends
        // the run.
        for (At = Space + 1; Rtf.at(At) != '}'; ++At) {
            TWritten Char = Look;
            if (Rtf.at(At) != '\\') {
                Char.Char = QLatin1Char(Rtf.at(At));
            } else if (Rtf.at(At + 1) == '\'') {
                // The two hex digits are taken directly as a Unicode value. This holds for é (e9)
                // but not for code page characters from 80 to 9f, so the text read back has to
                // avoid those.
                Char.Char = QChar(Rtf.mid(At + 2, 2).toInt(nullptr, 16));
                At += 3;
            } else if (Rtf.at(At + 1) == 'u') {
                const qsizetype Mark = Rtf.indexOf('?', At);
                // The number is a signed 16-bit value: -223 turns back into 0xFF21. Ending on the
                // mark skips the fallback character.
                Char.Char = QChar(char16_t(Rtf.mid(At + 2, Mark - At - 2).toShort()));
                At = Mark;
            } else {
                Char.Char = QLatin1Char(Rtf.at(++At));
            }
            Paragraphs.last().append(Char);
        }
        ++At;
    }
    return Paragraphs;
}

} // namespace

class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void smallStore();
    void emptyStore();
    void escapes_data();
    void escapes();
    void sameLookIsOneRun();
    void paneWithEveryStyle();
};

void TestRtfWriter::smallStore()
{
    TLineStore Lines;
    Lines.Append(u" Bob> salut");
    Style(Lines, 0, 0, 1, 11, -1, false);
    // 0x0000FF is red. It is the first colour met, so it becomes \cf1, and the blue of the next
    // line becomes \cf2.
    Style(Lines, 0, 1, 6, 0, 0x0000FF, true);
    Lines.Append(u"grand rouge");
    Style(Lines, 1, 0, 5, 12, 0xFF0000, false);
    Style(Lines, 1, 5, 11, 0, 0x0000FF, false);

    const QByteArray Expected = Header + "{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}}\n"
                                         "{\\colortbl ;\\red255\\green0\\blue0;"
                                         "\\red0\\green0\\blue255;}\n"
                                         "\\pard\\f0\\fs16\n"
                                         "{\\f0\\fs22  }{\\f0\\fs16\\cf1\\b Bob> }"
                                         "{\\f0\\fs16 salut}\\par\n"
                                         "{\\f0\\fs24\\cf2 grand}{\\f0\\fs16\\cf1  rouge}\n"
                                         "}\n";
    QCOMPARE(LinesToRtf(Lines, Verdana), Expected);
}

void TestRtfWriter::emptyStore()
{
    TLineStore Lines;
    QCOMPARE(LinesToRtf(Lines, QFont(QStringLiteral("Verdana"), 9)),
             Header + "{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}}\n"
                      "{\\colortbl ;}\n"
                      "\\pard\\f0\\fs18\n"
                      "\n}\n");
}

void TestRtfWriter::escapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("written");
    QTest::newRow("backslash and braces") << "a\\b{c}d" << QByteArray("a\\\\b\\{c\\}d");
    QTest::newRow("accents") << "été à Noël" << QByteArray("\\'e9t\\'e9 \\'e0 No\\'ebl");
    QTest::newRow("code page above 0x7F") << "€ œ" << QByteArray("\\'80 \\'9c");
    QTest::newRow("outside the code page") << "Ωж" << QByteArray("\\u937?\\u1078?");
    // 0xFF21 is 65313, more than a signed 16-bit number can hold, so it is written as 65313 -
    // 65536 = -223.
    QTest::newRow("above 0x7FFF") << QString(QChar(0xFF21)) << QByteArray("\\u-223?");
    // Written as its two surrogates, 0xD83D and 0xDE00, each with its own sign and fallback.
    QTest::newRow("outside the BMP")
        << QString::fromUcs4(U"\U0001F600") << QByteArray("\\u-10179?\\u-8704?");
    // The space after \tab ends the control word and is not part of the text.
    QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b");
}

void TestRtfWriter::escapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    TLineStore Lines;
    Lines.Append(text);
    const QByteArray Rtf = LinesToRtf(Lines, Verdana);
    // The closing braces are part of the search, so the text must be a single run that ends the
    // document.
    QVERIFY2(Rtf.contains("{\\f0\\fs16 " + written + "}\n}\n"), Rtf.constData());
}

// Runs that differ only in what RTF does not keep (a link) are one.
void TestRtfWriter::sameLookIsOneRun()
{
    TLineStore Lines;
    Lines.Append(u"voir www.exemple.fr");
    Lines.Restyle(0, 5, 19, [](TCharStyle &Style) { Style.Link = true; });
    // The store itself holds two runs, which shows that the writer is what joins them.
    QCOMPARE(Lines.Runs(0).size(), size_t(2));
    QVERIFY(LinesToRtf(Lines, Verdana).contains("\n{\\f0\\fs16 voir www.exemple.fr}\n}"));
}

// Every character of a pane written with every style comes back from the RTF with its size,
// colour and weight, and from the plain text as itself.
void TestRtfWriter::paneWithEveryStyle()
{
    SetDisplayOptions({[] { return false; }, [] { return false; }});
    TPNXRichEdit Pane;
    Pane.setFont(Verdana);
    const QString Text = QStringLiteral("été {à} \\ www.exemple.fr, vingt-cinq caractères");
    const QStringList Codes = {"P0", "M1", "H2", "+3", "-4", "V5", "C?",
                               "PD", "PE", "PF", "VF", "P?", "PC"};
    // The remainders by 5 and by 3 vary the letter and the flag from one code to the next.
    for (int Line = 0; Line < Codes.size(); ++Line)
        AddChatLine(&Pane, QStringLiteral("bob"), QString(QStringLiteral("AMFHX").at(Line % 5)),
                    Codes.at(Line), Text, Line % 3 == 0);
    AddInfoLine(&Pane, QStringLiteral("Une notice en gras"), 0x0000FF, true);
    // An empty line must still come back as a paragraph, with no characters.
    AddLine(&Pane, QString());

    QList<TColor> Colours;
    const QList<QList<TWritten>> Paragraphs = ReadBack(LinesToRtf(Pane.Lines(), Verdana), Colours);
    QCOMPARE(Paragraphs.size(), qsizetype(Pane.LineCount()));
    QStringList PlainLines;
    for (int L = 0; L < Pane.LineCount(); ++L) {
        const QString Shown = Pane.LineText(L);
        PlainLines << Shown;
        QCOMPARE(Paragraphs.at(L).size(), Shown.size());
        for (int C = 0; C < Shown.size(); ++C) {
            const TWritten &Written = Paragraphs.at(L).at(C);
            // StyleAt takes a position in the whole pane, so the column is added to the start of
            // the line.
            const TCharStyle Style = Pane.StyleAt(Pane.Lines().LineStart(L) + C);
            QCOMPARE(Written.Char, Shown.at(C));
            QCOMPARE(Written.HalfPoints, Style.Size > 0 ? 2 * Style.Size : 16);
            // Colour 0 is what a run without \cf leaves, so it must go with a style that has no
            // colour.
            QCOMPARE(Written.Colour > 0, Style.HasColour);
            if (Style.HasColour)
                QCOMPARE(Colours.at(Written.Colour - 1), Style.Colour);
            QCOMPARE(Written.Bold, Style.Bold);
        }
    }
    QCOMPARE(Pane.PlainText(), PlainLines.join(u'\n'));
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
