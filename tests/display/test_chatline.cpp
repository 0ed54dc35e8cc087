/*
 * Checks what AddChatLine leaves in a TPNXRichEdit, character by character: a line is added with a
 * nick, a category, a style code and a text, then the view is asked for the style at single
 * positions. The style code is read in two parts, the first character choosing sizes or an action
 * line and the second a colour, and the data tables go through both. The display options are set
 * once for all tests through callbacks, one of which reads the Brouillon member, so a test
 * switches draft mode just by changing it. The last tests call the colour and selection helpers
 * directly.
 */
#include "DisplayOptions.h"
#include "PNXRichEdit.h"
#include "Texte.h"

#include <QTest>

using TColours = QList<TColor>;
using TSizes = QList<int>;

// Chat lines as the view holds them: colour, size, weight and link of every character.
class TestChatLine : public QObject
{
    Q_OBJECT

    bool Brouillon = false;
    // Made anew by init and deleted by cleanup around each test, so the last line is the one the
    // test itself has added.
    TPNXRichEdit *View = nullptr;

    TCharStyle FormatAt(qsizetype Pos) { return View->StyleAt(Pos); }
    QString LastText() { return View->LineText(View->LineCount() - 1); }
    // Positions run through the whole view, not through one line, so offsets inside the last line
    // are added to this start.
    qsizetype LastStart() { return View->Lines().LineStart(View->LineCount() - 1); }

    // Position of the first character of the message text of the last line.
    qsizetype TextStart(const QString &Text) { return View->Lines().Length() - Text.length(); }

    // A colour left to the view reads as NoColour, never as black.
    static constexpr TColor NoColour = 0x1000000;
    // Plain colours take 24 bits, up to 0xFFFFFF, so NoColour at 0x1000000 cannot be mistaken for
    // one of them.
    TColor ColourAt(qsizetype Pos)
    {
        return FormatAt(Pos).HasColour ? FormatAt(Pos).Colour : NoColour;
    }

    // Counts back from the end of the view, so the text must be the end of the last line. Only its
    // length matters here; the characters are not compared.
    TColours TextColours(const QString &Text)
    {
        TColours Colours;
        for (int I = 0; I < Text.length(); ++I)
            Colours << ColourAt(TextStart(Text) + I);
        return Colours;
    }

    // A size of 0 means that the character carries none of its own and is left to the view.
    TSizes TextSizes(const QString &Text)
    {
        TSizes Sizes;
        for (int I = 0; I < Text.length(); ++I)
            Sizes << FormatAt(TextStart(Text) + I).Size;
        return Sizes;
    }

    // Nick, category and the last flag are fixed, so only the style code and the text vary: " bob>
    // " takes positions 0 to 5 and the text starts at 6.
    void AddMessage(const QString &StyleCode, const QString &Text)
    {
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), StyleCode, Text, false);
    }

private slots:
    void initTestCase()
    {
        // The first callback turns the time prefix off. The second reads the member at the moment
        // it is called, so a test can change Brouillon without setting the options again.
        SetDisplayOptions({[] { return false; }, [this] { return Brouillon; }});
    }

    void init()
    {
        // The draft tests leave this at true, so it is reset before each test rather than after
        // it.
        Brouillon = false;
        View = new TPNXRichEdit;
    }

    void cleanup()
    {
        delete View;
        View = nullptr;
    }

    void normalLine()
    {
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("F"), QStringLiteral("P0"),
                    QStringLiteral("salut"), true);
        QCOMPARE(LastText(), QStringLiteral(" bob> salut"));
        const qsizetype Start = LastStart();
        // Only the leading space is given size 11; the characters after it keep the size of the
        // view.
        QCOMPARE(FormatAt(Start).Size, 11);
        // Positions 1 to 4 are "bob>", in the colour of category F, and 6 to 10 are "salut". The
        // flag passed as true makes both bold.
        for (int K = 1; K <= 4; ++K) {
            QCOMPARE(ColourAt(Start + K), TColor(0xFF00FF));
            QVERIFY(FormatAt(Start + K).Bold);
        }
        // The space after ">" keeps the format of appended text.
        QCOMPARE(FormatAt(Start + 5), TCharStyle());
        for (int K = 6; K <= 10; ++K) {
            // Code 0 sets black explicitly, which differs from a colour that was not set, so the
            // flag is checked as well as the value.
            QVERIFY(FormatAt(Start + K).HasColour);
            QCOMPARE(ColourAt(Start + K), TColor(0x000000));
            QVERIFY(FormatAt(Start + K).Bold);
            QCOMPARE(FormatAt(Start + K).Size, 0);
        }
    }

    void actionLine()
    {
        // Code C turns the message into an action: one purple from the star to the end, with no
        // ">" and without the colour of category A.
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("A"), QStringLiteral("C?"),
                    QStringLiteral("rit"), false);
        QCOMPARE(LastText(), QStringLiteral(" * bob rit"));
        for (int K = 1; K < LastText().length(); ++K) {
            QCOMPARE(ColourAt(LastStart() + K), TColor(0x800080));
            QVERIFY(!FormatAt(LastStart() + K).Bold);
        }
    }

    void timePrefixIsNotFormatted()
    {
        SetDisplayOptions({[] { return true; }, [] { return false; }});
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("P7"),
                    QStringLiteral("ok"), false);
        // The shared options are put back before the first check, because a failing QCOMPARE
        // leaves the function at once and later tests would keep the time prefix.
        SetDisplayOptions({[] { return false; }, [this] { return Brouillon; }});
        // The time itself changes from run to run, so the first six characters are skipped and
        // only the rest is compared.
        QCOMPARE(LastText().mid(6), QStringLiteral(" bob> ok"));
        // The prefix moves everything by six: the space before the nick is now at 6 and the nick
        // starts at 7.
        for (int K = 1; K <= 6; ++K)
            QCOMPARE(FormatAt(LastStart() + K), TCharStyle());
        QCOMPARE(ColourAt(LastStart() + 7), TColor(0xFF0000));
        QCOMPARE(TextColours(QStringLiteral("ok")), TColours({0x0000FF, 0x0000FF}));
    }

    void nickColour_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<TColor>("colour");
        // Colours are written blue, green, red from the high byte down, so 0x0000FF is red and
        // 0xFF0000 is blue.
        QTest::newRow("A") << "A" << TColor(0x0000FF);
        QTest::newRow("M") << "M" << TColor(0x40A000);
        QTest::newRow("F") << "F" << TColor(0xFF00FF);
        QTest::newRow("H") << "H" << TColor(0xFF0000);
        QTest::newRow("X") << "X" << TColor(0x00B0B0);
        QTest::newRow("other") << "Z" << TColor(0x00FFFF);
        QTest::newRow("empty") << "" << TColor(0x00FFFF);
    }

    void nickColour()
    {
        QFETCH(QString, category);
        QFETCH(TColor, colour);
        AddChatLine(View, QStringLiteral("al"), category, QStringLiteral("P?"), QStringLiteral("x"),
                    false);
        // In " al> x" position 1 is the first letter of the nick and 3 is the ">", so both ends of
        // the coloured part are checked.
        QCOMPARE(ColourAt(LastStart() + 1), colour);
        QCOMPARE(ColourAt(LastStart() + 3), colour);
    }

    void solidColours_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<TColor>("colour");
        const TColor Table[13] = {0x000000, 0xB00000, 0xFF0000, 0xA0A000, 0x009000,
                                  0x00B000, 0x0000B0, 0x0000FF, 0x00A0FF, 0xFF00FF,
                                  0xB000B0, 0x00B0B0, 0x808080};
        // The codes are hexadecimal digits in upper case: 0 to 9, then A to C for entries 10 to
        // 12. D, E and F are gradients and have their own test.
        for (int I = 0; I < 13; ++I) {
            const QString Digit = QString::number(I, 16).toUpper();
            QTest::newRow(qPrintable(Digit)) << Digit << Table[I];
        }
    }

    void solidColours()
    {
        QFETCH(QString, digit);
        QFETCH(TColor, colour);
        AddMessage(QStringLiteral("P") + digit, QStringLiteral("abc"));
        QCOMPARE(TextColours(QStringLiteral("abc")), TColours({colour, colour, colour}));
    }

    void colourNotSet_data()
    {
        QTest::addColumn<QString>("code");
        // A code counts only as an upper case hexadecimal digit, so "a" and "G" are refused; a
        // missing second character also leaves the text without colour.
        QTest::newRow("question mark") << "P?";
        QTest::newRow("lower case") << "Pa";
        QTest::newRow("G") << "PG";
        QTest::newRow("one character") << "P";
        QTest::newRow("empty") << "";
    }

    void colourNotSet()
    {
        QFETCH(QString, code);
        AddMessage(code, QStringLiteral("abc"));
        for (int I = 0; I < 3; ++I) {
            const TCharStyle Format = FormatAt(TextStart(QStringLiteral("abc")) + I);
            QVERIFY(!Format.HasColour);
            QCOMPARE(Format.Size, 0);
        }
    }

    void fixedSizes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("size");
        QTest::newRow("murmurs") << "M2" << 7;
        QTest::newRow("shouts") << "H2" << 10;
    }

    void fixedSizes()
    {
        QFETCH(QString, code);
        QFETCH(int, size);
        AddMessage(code, QStringLiteral("abcd"));
        QCOMPARE(TextSizes(QStringLiteral("abcd")), TSizes({size, size, size, size}));
        // The size applies to the message text alone; the nick in front stays at the size of the
        // view.
        QCOMPARE(FormatAt(LastStart() + 1).Size, 0);
    }

    void gradient_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<int>("length");
        QTest::addColumn<QList<int>>("characters");
        QTest::addColumn<TColours>("colours");
        // Green goes from 0 to 160 over four steps of 40: 0x28, 0x50, 0x78, 0xA0. The last
        // character gets the end colour exactly.
        QTest::newRow("D over 5") << "D" << 5 << QList<int>{0, 1, 2, 3, 4}
                                  << TColours{0x0000FF, 0x0028FF, 0x0050FF, 0x0078FF, 0x00A0FF};
        // The middle character is halfway in each component: green between 112 and 192 is 152, or
        // 0x98, and blue between 0 and 128 is 64, or 0x40.
        QTest::newRow("E over 3") << "E" << 3 << QList<int>{0, 1, 2}
                                  << TColours{0x007000, 0x009840, 0x00C080};
        // Exact halves before rounding: 2.5 goes to 2, 7.5 to 8.
        QTest::newRow("D over 65") << "D" << 65 << QList<int>{0, 1, 3, 64}
                                   << TColours{0x0000FF, 0x0002FF, 0x0008FF, 0x00A0FF};
        // With a single character there are no steps to divide by, and the start colour is used.
        QTest::newRow("D over 1") << "D" << 1 << QList<int>{0} << TColours{0x0000FF};
        QTest::newRow("E over 1") << "E" << 1 << QList<int>{0} << TColours{0x007000};
        QTest::newRow("F over 1") << "F" << 1 << QList<int>{0} << TColours{0x0000FF};
        // The rainbow runs in chunks of 20, so 45 characters leave a last chunk of 5. Character 41
        // is a quarter of the way from 0x008000 to 0xFF0000: green 96 and blue 63.75, rounded to
        // 64, give 0x406000.
        QTest::newRow("F over 45")
            << "F" << 45 << QList<int>{0, 19, 20, 39, 40, 41, 44}
            << TColours{0x0000FF, 0x00A0FF, 0x00A0FF, 0x008000, 0x008000, 0x406000, 0xFF0000};
        // Third chunk of 7: character 5 has blue 255 * 5/6 = 212.5000000000000094 with the
        // double T, which a 64-bit mantissa keeps above the half.
        QTest::newRow("F over 47")
            << "F" << 47 << QList<int>{40, 45, 46} << TColours{0x008000, 0xD51500, 0xFF0000};
        // Character 80 stands alone in a fifth chunk, which starts the sequence again at red.
        QTest::newRow("F over 81")
            << "F" << 81 << QList<int>{60, 79, 80} << TColours{0xFF0000, 0x0000FF, 0x0000FF};
    }

    void gradient()
    {
        QFETCH(QString, digit);
        QFETCH(int, length);
        QFETCH(QList<int>, characters);
        QFETCH(TColours, colours);
        const QString Text(length, u'x');
        AddMessage(QStringLiteral("P") + digit, Text);
        const TColours All = TextColours(Text);
        // Only the listed positions are compared, each with the colour at the same index of the
        // other list.
        for (int I = 0; I < characters.size(); ++I)
            QCOMPARE(All.at(characters.at(I)), colours.at(I));
    }

    void rainbowChunksJoin()
    {
        // Each chunk starts with the colour the previous one ended with, and the sequence repeats.
        const QString Text(81, u'x');
        AddMessage(QStringLiteral("PF"), Text);
        const TColours All = TextColours(Text);
        const TColours Ends = {0x0000FF, 0x00A0FF, 0x008000, 0xFF0000, 0x0000FF};
        for (int Chunk = 0; Chunk < 4; ++Chunk) {
            QCOMPARE(All.at(Chunk * 20), Ends.at(Chunk));
            QCOMPARE(All.at(Chunk * 20 + 19), Ends.at(Chunk + 1));
        }
        QCOMPARE(All.at(80), TColor(0x0000FF));
    }

    void sizeEffect_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("length");
        QTest::addColumn<TSizes>("sizes");
        // Six sizes are spread over ten characters, so some hold for two and others for one. The
        // "-" row is the same ramp reversed.
        QTest::newRow("+ over 10") << "+0" << 10 << TSizes{7, 7, 8, 8, 9, 10, 10, 11, 11, 12};
        QTest::newRow("- over 10") << "-0" << 10 << TSizes{12, 12, 11, 11, 10, 9, 9, 8, 8, 7};
        QTest::newRow("+ over 1") << "+0" << 1 << TSizes{7};
        QTest::newRow("- over 1") << "-0" << 1 << TSizes{12};
        // The fall is not the mirror of the rise: it climbs through each size from 7 to 12, but
        // comes down from 9 straight to 7.
        QTest::newRow("V over 16")
            << "V0" << 16 << TSizes{7, 8, 9, 10, 11, 12, 12, 12, 12, 12, 12, 11, 11, 10, 9, 7};
    }

    void sizeEffect()
    {
        QFETCH(QString, code);
        QFETCH(int, length);
        QFETCH(TSizes, sizes);
        const QString Text(length, u'x');
        AddMessage(code, Text);
        QCOMPARE(TextSizes(Text), sizes);
        // Code 0 is plain black, so the size effect must leave the colour the same on the whole
        // text.
        QCOMPARE(TextColours(Text), TColours(length, 0x000000));
    }

    void effectsWithGradient()
    {
        // Sizes and colours of one line do not undo each other.
        const QString Text(10, u'x');
        AddMessage(QStringLiteral("+D"), Text);
        QCOMPARE(TextSizes(Text), TSizes({7, 7, 8, 8, 9, 10, 10, 11, 11, 12}));
        QCOMPARE(TextColours(Text).first(), TColor(0x0000FF));
        QCOMPARE(TextColours(Text).last(), TColor(0x00A0FF));
    }

    void draftMode_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<TColor>("colour");
        // Draft mode keeps a solid colour and drops the size. Gradients become one plain colour
        // each: D the orange of code 8, E the green of code 5 and F black.
        QTest::newRow("H5 as P5") << "H5" << TColor(0x00B000);
        QTest::newRow("VD as plain orange") << "VD" << TColor(0x00A0FF);
        QTest::newRow("+E as plain green") << "+E" << TColor(0x00B000);
        QTest::newRow("-F as plain black") << "-F" << TColor(0x000000);
        QTest::newRow("M7 as P7") << "M7" << TColor(0x0000FF);
    }

    void draftMode()
    {
        QFETCH(QString, code);
        QFETCH(TColor, colour);
        Brouillon = true;
        // Longer than one rainbow chunk of 20, so a gradient still at work would show in the
        // colours.
        const QString Text(25, u'x');
        AddMessage(code, Text);
        QCOMPARE(TextColours(Text), TColours(25, colour));
        for (int I = 0; I < Text.length(); ++I)
            QCOMPARE(FormatAt(TextStart(Text) + I).Size, 0);
    }

    void draftModeKeepsTheActionLine()
    {
        Brouillon = true;
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("C?"),
                    QStringLiteral("rit"), true);
        QCOMPARE(LastText(), QStringLiteral(" * bob rit"));
        // Position 5 is the last letter of the nick in " * bob rit". Draft mode leaves the purple
        // of an action alone, and the flag still makes it bold.
        QCOMPARE(ColourAt(LastStart() + 5), TColor(0x800080));
        QVERIFY(FormatAt(LastStart() + 5).Bold);
    }

    void emptyText()
    {
        // V and D both have to cope with a text of no characters. The line then ends with the
        // space after ">", which stays unformatted.
        AddMessage(QStringLiteral("VD"), QString());
        QCOMPARE(LastText(), QStringLiteral(" bob> "));
        QCOMPARE(ColourAt(LastStart() + 4), TColor(0xFF0000));
        QCOMPARE(FormatAt(LastStart() + 5), TCharStyle());
    }

    void nickThatLooksLikeAnAddress()
    {
        AddChatLine(View, QStringLiteral("www.bob"), QStringLiteral("H"), QStringLiteral("PD"),
                    QStringLiteral("salut"), false);
        // The ">" at position 8 directly follows the address and is part of the link; the space at
        // 9 ends it.
        for (int K = 1; K <= 8; ++K)
            QVERIFY(FormatAt(LastStart() + K).Link);
        QVERIFY(!FormatAt(LastStart() + 9).Link);
    }

    void selectionRoutinesWorkOnTheViewSelection()
    {
        AddLine(View, QStringLiteral("abcdef"));
        const qsizetype Start = LastStart();
        // Selects "cdef", positions 2 to 5 of the line, so "b" just before it must stay without
        // colour.
        View->SetSel(Start + 2, 4);
        GradientSelection(View, 0x000000, 0x0000FF);
        QVERIFY(!FormatAt(Start + 1).HasColour);
        QCOMPARE(ColourAt(Start + 2), TColor(0x000000));
        QCOMPARE(ColourAt(Start + 5), TColor(0x0000FF));
        // The routine works by moving the selection itself and does not put it back: afterwards
        // only the last character is selected.
        QCOMPARE(View->SelStart(), Start + 5);
        QCOMPARE(View->SelLength(), 1);
    }

    void colourComponents()
    {
        // Red is the low byte and blue the high one; MakeColour therefore takes blue first and red
        // last.
        QCOMPARE(GetRed(0x123456), 0x56);
        QCOMPARE(GetGreen(0x123456), 0x34);
        QCOMPARE(GetBlue(0x123456), 0x12);
        QCOMPARE(MakeColour(0x12, 0x34, 0x56), TColor(0x123456));
        QCOMPARE(ToQColor(0x0000FF), QColor(255, 0, 0));
        QCOMPARE(FromQColor(QColor(0, 0, 255)), TColor(0xFF0000));
    }

    void entryColour_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("category");
        QTest::addColumn<TColor>("colour");
        // The status comes before the category: an ignored entry is grey even in category A, which
        // would otherwise be red.
        QTest::newRow("ignored") << "I"
                                 << "A" << TColor(0x808080);
        QTest::newRow("super-ignored") << "i"
                                       << "H" << TColor(0x808080);
        QTest::newRow("busy") << "O"
                              << "F" << TColor(0x00B0F0);
        // For V the category still counts, A giving a dark red and M a dark green. Case matters
        // too: the "v" below is black instead.
        QTest::newRow("invisible admin") << "V"
                                         << "A" << TColor(0x000070);
        QTest::newRow("invisible other") << "V"
                                         << "M" << TColor(0x005000);
        QTest::newRow("super-invisible") << "v"
                                         << "A" << TColor(0x000000);
        // With no special status the entry has the same colour as the nick in a chat line, here
        // that of category M.
        QTest::newRow("normal") << "N"
                                << "M" << TColor(0x40A000);
        QTest::newRow("empty status") << ""
                                      << "H" << TColor(0xFF0000);
    }

    void entryColour()
    {
        QFETCH(QString, status);
        QFETCH(QString, category);
        QFETCH(TColor, colour);
        // An empty string has no character 0 to read, so a null QChar stands for no status. The
        // categories in the table are not empty and are read directly.
        const QChar Status = status.isEmpty() ? QChar() : status.at(0);
        QCOMPARE(EntryColour(Status, category.at(0)), colour);
    }
};

QTEST_MAIN(TestChatLine)
#include "test_chatline.moc"
