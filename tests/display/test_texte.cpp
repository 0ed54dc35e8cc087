/*
 * Appends lines to a rich text pane and reads back their text, links and character styles, then
 * checks the time helpers and the scrolling. A fresh pane is made before each test and destroyed
 * after it, while the display options are installed once and consult a flag that the tests switch.
 * An appended line starts with a space of size 11, so its text begins one position after the start
 * of the line. Styles are looked up by position in the whole document, hence the repeated sums of
 * line start and offset.
 */
#include "DisplayOptions.h"
#include "PNXRichEdit.h"
#include "Texte.h"

#include <QScrollBar>
#include <QTest>

// The line appender, its link rule, notices, the time prefix and scrolling.
class TestTexte : public QObject
{
    Q_OBJECT

    bool HeureDown = false;
    // Created in init and without a parent, so cleanup has to delete it. QTest calls both around
    // each data row as well, even when the test fails.
    TPNXRichEdit *View = nullptr;

    TCharStyle FormatAt(qsizetype Pos) { return View->StyleAt(Pos); }
    QString LastText() { return View->LineText(View->LineCount() - 1); }
    qsizetype LastLineStart() { return View->Lines().LineStart(View->LineCount() - 1); }

private slots:
    void initTestCase()
    {
        // The options hold functions, not values. The first one reads HeureDown at the time of the
        // call, so a test changes the setting by assigning the field without installing the
        // options again.
        SetDisplayOptions({[this] { return HeureDown; }, [] { return false; }});
    }

    void init()
    {
        // A test may end with the flag on, as the second row of addInfoLine does, so it is reset
        // here.
        HeureDown = false;
        View = new TPNXRichEdit;
    }

    void cleanup()
    {
        delete View;
        View = nullptr;
    }

    void findURL_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("len");
        QTest::newRow("inside") << "voir http://x/y ici" << true << 6 << 10;
        QTest::newRow("at start") << "http://a.fr et" << true << 1 << 11;
        QTest::newRow("scheme alone") << "http://" << true << 1 << 7;
        // An http address wins over a www one even when the www one stands earlier in the text.
        QTest::newRow("http before www") << "www.x puis http://y" << true << 12 << 8;
        QTest::newRow("first of two") << "http://x http://y" << true << 1 << 8;
        QTest::newRow("punctuation kept") << "www.x, et" << true << 1 << 6;
        QTest::newRow("nick with www") << "www.bob> salut" << true << 1 << 8;
        QTest::newRow("https") << "https://x" << false << 0 << -1;
        QTest::newRow("upper case") << "HTTP://X WWW.X" << false << 0 << -1;
        // A link must begin the text or follow a space. A letter before it rules it out, and so
        // does a tab.
        QTest::newRow("glued") << "ahttp://x" << false << 0 << -1;
        QTest::newRow("after tab") << "a\thttp://x" << false << 0 << -1;
        QTest::newRow("empty") << "" << false << 0 << -1;
    }

    void findURL()
    {
        QFETCH(QString, text);
        QFETCH(bool, found);
        QFETCH(int, start);
        QFETCH(int, len);
        // Starts at a value no row expects, so a search that finds nothing must really have
        // written the 0.
        int Start = -5;
        int Len = -1;
        QCOMPARE(FindURL(text, Start, Len), found);
        QCOMPARE(Start, start);
        QCOMPARE(Len, len);
    }

    void addLineSizesTheSpaceAndMarksTheLink()
    {
        // With a line already present, the last line does not start at position 0, so confusing a
        // position in the line with one in the document would show.
        AddLine(View, QStringLiteral("premier"));
        AddLine(View, QStringLiteral("voir http://x/y ici"));
        QCOMPARE(View->LineCount(), 2);
        QCOMPARE(LastText(), QStringLiteral(" voir http://x/y ici"));
        const qsizetype Start = LastLineStart();
        QCOMPARE(FormatAt(Start).Size, 11);
        // The text has 19 characters, placed at 1 to 19 after the leading space. The link covers 6
        // to 15, and size 0 with no colour means that the character sets neither.
        for (int K = 1; K <= 19; ++K) {
            const TCharStyle Format = FormatAt(Start + K);
            QCOMPARE(Format.Link, K >= 6 && K <= 15);
            QCOMPARE(Format.Size, 0);
            QVERIFY(!Format.HasColour);
        }
        // The selection stays on the link.
        QCOMPARE(View->SelText(), QStringLiteral("http://x/y"));
    }

    void addLineEmptyAndUnformattedAfterStyledLine()
    {
        // A styled line comes first so that any style carried over to the following lines would be
        // seen.
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("A"), QStringLiteral("M7"),
                    QStringLiteral("chut"), true);
        AddLine(View, QString());
        // An empty text still makes a line, holding only the leading space.
        QCOMPARE(LastText(), QStringLiteral(" "));
        QCOMPARE(FormatAt(LastLineStart()).Size, 11);
        AddLine(View, QStringLiteral("neutre"));
        // Nothing of the previous line's format leaks into the next one.
        QCOMPARE(FormatAt(LastLineStart() + 3), TCharStyle());
    }

    void textIsNeverReadAsMarkup()
    {
        AddLine(View, QStringLiteral("<b>gras</b> <a href=\"http://z\">z</a>"));
        QCOMPARE(LastText(), QStringLiteral(" <b>gras</b> <a href=\"http://z\">z</a>"));
        // Offset 20 is the equals sign after href. The address follows a quotation mark and not a
        // space, so it does not become a link either.
        QVERIFY(!FormatAt(LastLineStart() + 20).Link);
    }

    void controlCharactersAreSpaces_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("lone LF") << "un\nAdmin> deux"
                                 << "un Admin> deux";
        QTest::newRow("lone CR") << "un\rdeux"
                                 << "un deux";
        // Each control character becomes one space, so CR LF gives two. The length stays the same,
        // and offsets computed from the text remain valid.
        QTest::newRow("CR LF") << "un\r\ndeux"
                               << "un  deux";
        QTest::newRow("tab and bell") << "a\tb\ac"
                                      << "a b c";
        QTest::newRow("nul and delete")
            << QStringLiteral("a") + QChar(0) + QStringLiteral("b\x7f") << "a b ";
        QTest::newRow("C1 controls") << QStringLiteral("a\u0085b\u0081") << "a b ";
        QTest::newRow("line separators") << QStringLiteral("a\u2028b\u2029c") << "a b c";
        QTest::newRow("printable kept") << "é€ œ «»"
                                        << "é€ œ «»";
    }

    // One received line is one line: its breaks and controls are shown as spaces, and the
    // formats still land on their characters.
    void controlCharactersAreSpaces()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("P7"), text,
                    false);
        // The first line added to a new pane takes the place of its empty line, so the count is 1
        // unless a break in the text has split it.
        QCOMPARE(View->LineCount(), 1);
        QCOMPARE(LastText(), QStringLiteral(" bob> ") + shown);
        // The prefix " bob> " takes six characters. Offset 2 falls inside the name, and the
        // received text begins at offset 6 with its own colour.
        QCOMPARE(FormatAt(LastLineStart() + 2).Colour, TColor(0xFF0000));
        for (int K = 0; K < shown.length(); ++K)
            QCOMPARE(FormatAt(LastLineStart() + 6 + K).Colour, TColor(0x0000FF));
    }

    // The link is sought in the line as shown: an address after a broken line starts a link,
    // and no link runs across a break.
    void linkInAReceivedLineWithBreaks()
    {
        AddLine(View, QStringLiteral("voir\nhttp://x\ry"));
        QCOMPARE(LastText(), QStringLiteral(" voir http://x y"));
        // The link occupies offsets 6 to 13, and asking at 7, inside it, returns the whole
        // address. The y at 15 stands after the replaced break and stays outside.
        QCOMPARE(View->LinkTextAt(LastLineStart() + 7), QStringLiteral("http://x"));
        QVERIFY(!FormatAt(LastLineStart() + 15).Link);
    }

    void addInfoLine_data()
    {
        QTest::addColumn<bool>("heure");
        QTest::addColumn<bool>("bold");
        QTest::newRow("plain") << false << false;
        QTest::newRow("bold with time") << true << true;
    }

    void addInfoLine()
    {
        QFETCH(bool, heure);
        QFETCH(bool, bold);
        HeureDown = heure;
        const QString Msg = QStringLiteral("Voir www.x maintenant");
        AddInfoLine(View, Msg, 0xFF0000, bold);

        const QString Text = LastText();
        // Hours, minutes and a space make six characters, for example "09:05 ". Only the length is
        // checked, since the time itself depends on the clock.
        const int PrefixLength = heure ? 6 : 0;
        QCOMPARE(Text.length(), 1 + PrefixLength + Msg.length());
        QVERIFY(Text.endsWith(Msg));
        const qsizetype Start = LastLineStart();
        QCOMPARE(FormatAt(Start).Size, 11);
        for (int K = 1; K <= PrefixLength; ++K)
            QCOMPARE(FormatAt(Start + K), TCharStyle());
        for (int K = 0; K < Msg.length(); ++K) {
            const TCharStyle Format = FormatAt(Start + 1 + PrefixLength + K);
            QVERIFY(Format.HasColour);
            QCOMPARE(Format.Colour, TColor(0xFF0000));
            QCOMPARE(Format.Bold, bold);
            QCOMPARE(Format.Link, K >= 5 && K <= 9);
        }
        // Unlike AddLine, which leaves the link selected, this leaves no selection even though the
        // message contains a link.
        QCOMPARE(View->SelLength(), 0);
    }

    void timeText_data()
    {
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("text");
        // Seconds are cut off and not rounded, so 12:34:59 stays 12:34 and 23:59:59 does not
        // become midnight.
        QTest::newRow("seconds dropped") << QTime(12, 34, 59) << "12:34";
        QTest::newRow("padded") << QTime(9, 5) << "09:05";
        QTest::newRow("midnight and a half") << QTime(0, 0, 30) << "00:00";
        QTest::newRow("last minute") << QTime(23, 59, 59) << "23:59";
    }

    void timeText()
    {
        QFETCH(QTime, time);
        QFETCH(QString, text);
        QCOMPARE(TimeText(time), text);
    }

    void timePrefixFollowsTheToggleAtEachCall()
    {
        QCOMPARE(TimePrefix(), QString());
        HeureDown = true;
        // The minute can change between the calls, for instance from 12:34 to 12:35, so the prefix
        // may match the time read just before it or just after it.
        const QString Before = TimeText();
        const QString Prefix = TimePrefix();
        const QString After = TimeText();
        QVERIFY(Prefix == Before + u' ' || Prefix == After + u' ');
        HeureDown = false;
        QCOMPARE(TimePrefix(), QString());
    }

    void twoDigitsAndPlural()
    {
        QCOMPARE(TwoDigits(5), QStringLiteral("05"));
        QCOMPARE(TwoDigits(0), QStringLiteral("00"));
        QCOMPARE(TwoDigits(12), QStringLiteral("12"));
        // Zero takes no plural s, just like one; the s starts at two.
        QCOMPARE(PluralS(0), QString());
        QCOMPARE(PluralS(1), QString());
        QCOMPARE(PluralS(2), QStringLiteral("s"));
        QCOMPARE(PluralS(1000), QStringLiteral("s"));
    }

    void scrollToEndShowsTheLastLine()
    {
        View->resize(400, 200);
        View->show();
        QVERIFY(QTest::qWaitForWindowExposed(View));
        for (int I = 0; I < 5000; ++I)
            AddInfoLine(View, QStringLiteral("ligne %1").arg(I), 0x000000, false);
        QScrollBar *Bar = View->verticalScrollBar();
        // The last character must be in view at once, before any pending event has been handled,
        // and again below once the events have run.
        QVERIFY(View->viewport()->rect().contains(View->CharRect(View->Lines().Length() - 1)));
        QCoreApplication::processEvents();
        // Shows that the range has grown with the text; a bar whose maximum is still 0 would meet
        // the next comparison without having scrolled.
        QVERIFY(Bar->maximum() > 4900);
        QCOMPARE(Bar->value(), Bar->maximum());
        QVERIFY(View->viewport()->rect().contains(View->CharRect(View->Lines().Length() - 1)));
    }

    // A pane filled while hidden (a private page in the background) opens on its last line, also
    // when the lines wrap once it gets its real width; scrolling away by hand stops the following.
    void hiddenViewOpensOnItsLastLine()
    {
        TPNXRichEdit Hidden;
        Hidden.resize(600, 150);
        for (int I = 0; I < 200; ++I)
            AddInfoLine(&Hidden, QStringLiteral("une assez longue ligne de texte numero %1").arg(I),
                        0x000000, false);
        // The lines were laid out for a width of 600. At 200 they wrap into more rows, so the end
        // moves down, and an end position kept from the filling would fall short.
        Hidden.resize(200, 150);
        Hidden.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Hidden));
        QScrollBar *Bar = Hidden.verticalScrollBar();
        // Layout may be finished only by later events, so this retries. Requiring a maximum above
        // 0 rules out a bar that is at its end because it has no range yet.
        QTRY_VERIFY(Bar->maximum() > 0 && Bar->value() == Bar->maximum());

        // triggerAction announces the step as an action on the bar, as a click on it would, which
        // setValue does not do.
        Bar->triggerAction(QAbstractSlider::SliderPageStepSub);
        const int Away = Bar->value();
        // A narrower pane wraps the lines again and changes the range. The view must not return to
        // the end now that it has been scrolled away from it.
        Hidden.resize(180, 150);
        QTRY_VERIFY(Bar->value() != Bar->maximum());
        QVERIFY(Away < Bar->maximum());
    }
};

QTEST_MAIN(TestTexte)
#include "test_texte.moc"
