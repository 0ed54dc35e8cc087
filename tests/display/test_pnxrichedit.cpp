/*
 * Drives one TPNXRichEdit through simulated mouse, keyboard, wheel and accessibility calls and
 * checks what it shows, selects, copies and signals. Lines come in through the writers (AddLine,
 * AddInfoLine, AddChatLine) or the view's own AppendLine, and are then addressed by position: a
 * count over the whole text in which each line break takes one place. The helpers turn a position
 * into a viewport point through CharRect, so pointer tests depend on the view being shown, laid
 * out and scrolled to the character first. A new view is built before each test and each data row
 * and deleted after it, so tests share only the display options set once at the start.
 */
#include "DisplayOptions.h"
#include "PNXRichEdit.h"
#include "Texte.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

// The conversation view as the user meets it: links under the pointer, selecting and copying,
// scrolling, clearing.
class TestPNXRichEdit : public QObject
{
    Q_OBJECT

    TPNXRichEdit *View = nullptr;

    // Viewport point over the middle of the character at position Pos.
    QPoint PointOf(qsizetype Pos) { return View->CharRect(Pos).center(); }

    // Positions run over the whole text, so tests add an offset inside the last line to this
    // start. With no line at all it would ask for line -1, so a line must have been added before.
    qsizetype LastLineStart() { return View->Lines().LineStart(View->LineCount() - 1); }
    QString LastText() { return View->LineText(View->LineCount() - 1); }
    qsizetype LastPos() { return View->Lines().Length() - 1; }

    // The pattern's %1 takes the line's index from 0, so three lines read "ligne 0" to "ligne 2".
    // AddInfoLine also brings the view to its end, which the scrolling tests count on.
    void AddLines(int Count, const QString &Pattern = QStringLiteral("ligne %1"))
    {
        for (int I = 0; I < Count; ++I)
            AddInfoLine(View, Pattern.arg(I), 0x000000, false);
    }

    // Viewport point just right of the place between characters Pos - 1 and Pos.
    QPoint EdgeOf(qsizetype Pos)
    {
        // One pixel inside the left edge falls on the near half of the character, so a press there
        // lands before Pos and not after it.
        const QRect Char = View->CharRect(Pos);
        if (!Char.isEmpty())
            return QPoint(Char.left() + 1, Char.center().y());
        // An end of line has no box of its own, so the point is taken just right of the character
        // before it. Dragging to offset 9 of " à copier", whose last letter is at 8, takes this
        // way.
        const QRect Before = View->CharRect(Pos - 1);
        return QPoint(Before.right() + 2, Before.center().y());
    }

    // Presses between the characters at From, drags and releases between those at To.
    void Drag(qsizetype From, qsizetype To)
    {
        QWidget *Port = View->viewport();
        // The press, both moves and the release all go to the viewport, whose coordinates CharRect
        // uses. The points are computed afresh at each step, so they follow the text if the view
        // scrolls meanwhile.
        QTest::mousePress(Port, Qt::LeftButton, {}, EdgeOf(From));
        // This first move stays at the same x and goes down by the distance at which Qt takes a
        // press for a drag, so the gesture counts as one even when From and To are close together.
        QTest::mouseMove(Port, EdgeOf(From) + QPoint(0, QApplication::startDragDistance()));
        QTest::mouseMove(Port, EdgeOf(To));
        QTest::mouseRelease(Port, Qt::LeftButton, {}, EdgeOf(To));
    }

    QAction *MenuAction(QMenu *Menu, const QString &Text)
    {
        // The text must match exactly, accents included; without a match the result is null, which
        // the caller has to check before using the action.
        for (QAction *Action : Menu->actions())
            if (Action->text() == Text)
                return Action;
        return nullptr;
    }

    int ShownLine() { return View->FirstShownLine(); }

private slots:
    void initTestCase()
    {
        // Both options answer false for the whole run. They are set before the first view exists
        // and are not reset between tests.
        SetDisplayOptions({[] { return false; }, [] { return false; }});
    }

    void init()
    {
        // Qt Test calls this before every test function and every data row. The fixed size
        // matters: the tests use literal points such as (480, 280) and expect long texts to wrap
        // or to overflow the height.
        View = new TPNXRichEdit;
        View->resize(500, 300);
        View->show();
        // Mouse points and grabbed pixels mean something only once the window is on screen. If
        // this fails, Qt Test does not run the test function itself.
        QVERIFY(QTest::qWaitForWindowExposed(View));
    }

    void cleanup()
    {
        // Runs even after a failed test, so neither lines, selection nor scroll position reach the
        // next one.
        delete View;
        View = nullptr;
    }

    void leftReleaseOnLinkRaisesOnceWithItsText()
    {
        AddLine(View, QStringLiteral("voir http://x/y ici"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        const QPoint Over = PointOf(LastLineStart() + 8);

        QTest::mousePress(View->viewport(), Qt::LeftButton, {}, Over);
        QCOMPARE(Clicked.count(), 0);
        // A move of one pixel stays within the same link and is too short to count as a drag, so
        // the release still has to raise the click.
        QTest::mouseMove(View->viewport(), Over + QPoint(1, 0));
        QCOMPARE(Clicked.count(), 0);
        QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, Over);

        QCOMPARE(Clicked.count(), 1);
        // The signal carries the view itself first and the link's text second; the text is the
        // link alone, without the words around it.
        QCOMPARE(Clicked.at(0).at(0).value<QObject *>(), View);
        QCOMPARE(Clicked.at(0).at(1).toString(), QStringLiteral("http://x/y"));
    }

    void rightClickAndPlainTextRaiseNothing()
    {
        AddLine(View, QStringLiteral("voir http://x/y ici"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        // Offset 8 is inside the link, so only the button can keep this click silent. Offset 2 is
        // the o of "voir", and (480, 280) lies far below the single line.
        QTest::mouseClick(View->viewport(), Qt::RightButton, {}, PointOf(LastLineStart() + 8));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(LastLineStart() + 2));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, QPoint(480, 280));
        // Right of the end of the line, level with the link.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {},
                          QPoint(470, PointOf(LastLineStart() + 8).y()));
        QCOMPARE(Clicked.count(), 0);
    }

    void doubleClickRaisesOnlyOnItsRelease()
    {
        AddLine(View, QStringLiteral("www.x"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        const QPoint Over = PointOf(LastLineStart() + 2);
        // The double-click event is sent alone, with no press before it, so the count shows
        // separately that the event raises nothing and that the release after it raises exactly
        // one click.
        QMouseEvent Double(QEvent::MouseButtonDblClick, Over, View->viewport()->mapToGlobal(Over),
                           Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(View->viewport(), &Double);
        QCOMPARE(Clicked.count(), 0);
        QTest::mouseRelease(View->viewport(), Qt::LeftButton, {}, Over);
        QCOMPARE(Clicked.count(), 1);
    }

    void dragEndingOnALinkIsNoClick()
    {
        AddLine(View, QStringLiteral("voir http://x/y ici"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        // From offset 1 to offset 10, the colon of "http:", the drag covers the nine characters
        // "voir http".
        Drag(LastLineStart() + 1, LastLineStart() + 10);
        // Makes sure the release point really is over the link. Without this the zero count below
        // could come from a release that missed it.
        QVERIFY(View->StyleAt(View->CharAt(EdgeOf(LastLineStart() + 10))).Link);
        QCOMPARE(Clicked.count(), 0);
        QCOMPARE(View->SelectedText(), QStringLiteral("voir http"));
    }

    void linkUnderGradientIsReadWhole()
    {
        // Every character of a gradient is its own run; the link is still one range.
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("PD"),
                    QStringLiteral("va sur www.exemple.fr, vite"), false);
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        // The line also holds the nick, as " bob> va sur ...", so the position is searched for.
        // The first x is the one in "exemple", well inside the address.
        const qsizetype Pos = LastLineStart() + LastText().indexOf(u'x');
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(Pos));
        QCOMPARE(Clicked.count(), 1);
        // The comma belongs to the link: the address runs up to the next space.
        QCOMPARE(Clicked.at(0).at(1).toString(), QStringLiteral("www.exemple.fr,"));
    }

    void linkAcrossWrappedRowsAndSizes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("plain") << "P0";
        QTest::newRow("growing sizes and a gradient") << "+D";
        QTest::newRow("waves and a rainbow") << "VF";
    }

    // A link longer than the view is wide is one range on every row it covers.
    void linkAcrossWrappedRowsAndSizes()
    {
        QFETCH(QString, code);
        // The link built below has 18 + 80 + 1 + 80 = 179 characters, far more than a row of 160
        // pixels holds at any of the sizes used.
        View->resize(160, 300);
        const QString Link = QStringLiteral("http://exemple.fr/") + QString(80, u'a') +
                             QStringLiteral("/") + QString(80, u'b');
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), code,
                    QStringLiteral("vois ") + Link + QStringLiteral(" stp"), false);
        const qsizetype First = LastLineStart() + LastText().indexOf(Link);
        const qsizetype Last = First + Link.length() - 1;
        // Proves that the link wraps: its last character lies wholly below its first. Otherwise
        // the clicks below would all be on one row.
        QVERIFY(View->CharRect(Last).top() > View->CharRect(First).bottom());
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        // First + 100 falls among the b's, which start at offset 99, so the clicks touch both ends
        // and the inside of the link.
        for (const qsizetype Pos : {First, First + 100, Last}) {
            QCOMPARE(View->CharAt(PointOf(Pos)), Pos);
            QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(Pos));
        }
        QCOMPARE(Clicked.count(), 3);
        for (const QList<QVariant> &Arguments : Clicked)
            QCOMPARE(Arguments.at(1).toString(), Link);
        // Last + 1 is the space after the link and Last + 2 the s of "stp". A click there must
        // leave the count at 3, so the link's range does not spill over its end.
        QCOMPARE(View->CharAt(PointOf(Last + 2)), Last + 2);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(Last + 2));
        QCOMPARE(Clicked.count(), 3);
    }

    // Every character shown is found again under its own middle, whatever its size and row.
    void hitTestOfMixedSizes()
    {
        View->resize(220, 300);
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("V0"),
                    QStringLiteral("des vagues qui montent et descendent sur plusieurs rangs"),
                    true);
        AddChatLine(View, QStringLiteral("al"), QStringLiteral("F"), QStringLiteral("M2"),
                    QStringLiteral("et un murmure"), false);
        const qsizetype Start = View->Lines().LineStart(0);
        int Rows = 0;
        int Top = -1;
        for (qsizetype Pos = Start; Pos <= LastPos(); ++Pos) {
            // This position is the line break, the only one in the loop with no character to show,
            // so it has no box to test.
            if (Pos == LastLineStart() - 1)
                continue; // between the lines
            const QRect Box = View->CharRect(Pos);
            QVERIFY2(!Box.isEmpty(), qPrintable(QString::number(Pos)));
            QCOMPARE(View->CharAt(Box.center()), Pos);
            // Characters of one row share the top of their boxes, whatever their sizes, so a new
            // top means a new row. Two unwrapped lines would give 2; asking for at least 4 shows
            // that wrapped rows were tested too.
            if (Box.top() != Top)
                ++Rows;
            Top = Box.top();
        }
        QVERIFY(Rows >= 4);
    }

    void drawnColours_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("text");
        QTest::newRow("solid") << "P7"
                               << "MMMMMMMMMMMM";
        QTest::newRow("gradient") << "PD"
                                  << "MMMMMMMMMMMM";
        QTest::newRow("rainbow over two rows") << "PF" << QString(70, u'M');
        QTest::newRow("gradient that needs shaping") << "PD" << QString(12, QChar(0x3A9));
        QTest::newRow("red to black") << "P?"
                                      << "MM";
    }

    // Each character is drawn in its own colour: the most inked pixel of its box has it.
    void drawnColours()
    {
        QFETCH(QString, code);
        QFETCH(QString, text);
        View->resize(300, 300);
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), code, text, false);
        // SetSel takes a start and a length, so this selects the last two characters, "MM".
        // Colours are written with red in the low byte: 0x0000FF is red.
        if (code == QLatin1String("P?")) {
            // From red to black over two characters: a colour a few pixels off shows.
            View->SetSel(View->Lines().Length() - 2, 2);
            GradientSelection(View, 0x0000FF, 0x000000);
        }
        QCoreApplication::processEvents();
        const QImage Shown = View->viewport()->grab().toImage();
        // The message ends the line and the line ends the text, so its first character is found by
        // counting back from the total length.
        const qsizetype First = View->Lines().Length() - text.size();
        for (const qsizetype Pos : {First, First + text.size() / 2, First + text.size() - 1}) {
            const QRect Box = View->CharRect(Pos);
            QVERIFY(!Box.isEmpty());
            QColor Inked = Qt::white;
            for (int Y = Box.top(); Y <= Box.bottom(); ++Y)
                for (int X = Box.left(); X <= Box.right(); ++X) {
                    // A grab is in device pixels and CharRect in logical ones. On a screen with a
                    // scale of 2 the image is twice as wide, and X = 10 reads column 20;
                    // multiplying before dividing keeps the integer result exact.
                    const QColor Pixel =
                        Shown.pixelColor(X * Shown.width() / View->viewport()->width(),
                                         Y * Shown.height() / View->viewport()->height());
                    if (Pixel.lightness() < Inked.lightness())
                        Inked = Pixel;
                }
            const QColor Expected = ToQColor(View->StyleAt(Pos).Colour);
            // Antialiased strokes may not reach the pure colour, hence a margin of 48 per channel.
            // It stays far below the 255 that separate red from black, so a neighbour's colour
            // still fails.
            QVERIFY2(std::abs(Inked.red() - Expected.red()) < 48 &&
                         std::abs(Inked.green() - Expected.green()) < 48 &&
                         std::abs(Inked.blue() - Expected.blue()) < 48,
                     qPrintable(QStringLiteral("%1: %2 drawn for %3")
                                    .arg(Pos)
                                    .arg(Inked.name(), Expected.name())));
        }
    }

    void typedAddressesAreNotLinks()
    {
        // Only FindURL's one address is marked; the view links nothing by itself.
        AddLine(View, QStringLiteral("http://a http://b https://c"));
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        const QString Text = LastText();
        for (const QString &Word : {QStringLiteral("http://b"), QStringLiteral("https://c")}) {
            // Three characters into the word, its p, well clear of the address before it.
            const qsizetype Pos = LastLineStart() + Text.indexOf(Word) + 3;
            QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(Pos));
        }
        QCOMPARE(Clicked.count(), 0);
    }

    void linkIsFoundAfterScrolling()
    {
        AddLines(200);
        AddLine(View, QStringLiteral("http://fin"));
        // AddLine does not scroll, so without this the new line would be out of sight and its
        // character would have no box to click.
        ScrollToEnd(View);
        QSignalSpy Clicked(View, &TPNXRichEdit::OnLinkClicked);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(LastLineStart() + 3));
        // With the bar off zero, a point in the viewport differs from the same point in the text,
        // so the right link is found only if the scroll offset is counted in.
        QVERIFY(View->verticalScrollBar()->value() > 0);
        QCOMPARE(Clicked.count(), 1);
        QCOMPARE(Clicked.at(0).at(1).toString(), QStringLiteral("http://fin"));
    }

    void handCursorOverLinksOnly()
    {
        AddLine(View, QStringLiteral("voir http://x/y ici"));
        QTest::mouseMove(View->viewport(), PointOf(LastLineStart() + 8));
        QCOMPARE(View->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseMove(View->viewport(), PointOf(LastLineStart() + 2));
        QCOMPARE(View->viewport()->cursor().shape(), Qt::IBeamCursor);
    }

    void setSelLinkMarksOnlyTheLinkEffect()
    {
        AddInfoLine(View, QStringLiteral("abc def"), 0x0000FF, true);
        // The written line is " abc def": positions 1 to 3 are "abc" and 4 is the space after it.
        // The loop goes one past the selection to see where the link stops, and checks that colour
        // and weight set earlier are kept.
        View->SetSel(LastLineStart() + 1, 3);
        View->SetSelLink();
        for (int Pos = 1; Pos <= 4; ++Pos) {
            const TCharStyle Style = View->StyleAt(LastLineStart() + Pos);
            QCOMPARE(Style.Link, Pos <= 3);
            QCOMPARE(Style.Colour, TColor(0x0000FF));
            QVERIFY(Style.Bold);
        }
    }

    // A selection of the writers' that spans lines formats each line's part and nothing between.
    void formattingAcrossLines()
    {
        AddLine(View, QStringLiteral("un"));
        AddLine(View, QStringLiteral("deux"));
        // The text is " un", a break at 3, then " deux" from 4. Start 2 and length 4 cover
        // positions 2 to 5: "n", the break, the space and "d". So 1 and 6, just outside, must stay
        // uncoloured.
        View->SetSel(View->Lines().LineStart(0) + 2, 4);
        QCOMPARE(View->SelText(), QStringLiteral("n\n d"));
        View->SetSelColour(0x00FF00);
        QVERIFY(!View->StyleAt(1).HasColour);
        QVERIFY(View->StyleAt(2).HasColour);
        QVERIFY(View->StyleAt(4).HasColour);
        QVERIFY(View->StyleAt(5).HasColour);
        QVERIFY(!View->StyleAt(6).HasColour);
    }

    // Pressing, dragging and releasing selects across lines and styles; what is copied is the
    // text alone, a line break between lines.
    void selectionAcrossLinesAndStyles()
    {
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("+F"),
                    QStringLiteral("arc-en-ciel"), false);
        AddInfoLine(View, QStringLiteral("entre deux"), 0x0000FF, true);
        AddChatLine(View, QStringLiteral("eve"), QStringLiteral("F"), QStringLiteral("H2"),
                    QStringLiteral("crie fort"), false);
        const qsizetype From = View->Lines().LineStart(0) + 7; // "rc-en-ciel"
        const qsizetype To = LastLineStart() + 10;             // up to "crie"
        Drag(From, To);
        QCOMPARE(View->SelectedText(), QStringLiteral("rc-en-ciel\n entre deux\n eve> crie"));

        // Emptied first, so that text left by an earlier copy cannot pass for this one.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(View, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), View->SelectedText());

        // The other way round selects the same.
        Drag(To, From);
        QCOMPARE(View->SelectedText(), QStringLiteral("rc-en-ciel\n entre deux\n eve> crie"));
        // A click alone selects nothing.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, PointOf(From));
        QCOMPARE(View->SelectedText(), QString());
    }

    void doubleClickSelectsAWord()
    {
        AddLine(View, QStringLiteral("bonjour tout le monde"));
        // In " bonjour tout le monde" the word "tout" fills offsets 9 to 12, so 10 is its o. The
        // selection must stop at the spaces on both sides.
        const QPoint Over = PointOf(LastLineStart() + 10);
        QTest::mouseDClick(View->viewport(), Qt::LeftButton, {}, Over);
        QCOMPARE(View->SelectedText(), QStringLiteral("tout"));
    }

    void contextMenuCopiesAndSelectsAll()
    {
        AddLine(View, QStringLiteral("premier"));
        AddLine(View, QStringLiteral("second"));
        // The caller owns the menu it gets, hence the unique_ptr. Nothing is selected yet, so
        // copying is disabled while selecting all is not.
        std::unique_ptr<QMenu> Menu(View->CreateContextMenu());
        QAction *CopyAction = MenuAction(Menu.get(), QStringLiteral("Copier"));
        QAction *AllAction = MenuAction(Menu.get(), QStringLiteral("Tout sélectionner"));
        QVERIFY(CopyAction && AllAction);
        QCOMPARE(Menu->actions().size(), 2);
        QVERIFY(!CopyAction->isEnabled());
        QVERIFY(AllAction->isEnabled());

        AllAction->trigger();
        QCOMPARE(View->SelectedText(), QStringLiteral(" premier\n second"));
        // A second menu is needed to see the state with a selection. Resetting destroys the first
        // one, so CopyAction must be looked up again before use, and AllAction is no longer
        // touched.
        Menu.reset(View->CreateContextMenu());
        CopyAction = MenuAction(Menu.get(), QStringLiteral("Copier"));
        QVERIFY(CopyAction->isEnabled());
        QGuiApplication::clipboard()->clear();
        CopyAction->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral(" premier\n second"));
    }

    // Lines that arrive do not take the user's selection away.
    void arrivingLinesKeepTheSelection()
    {
        AddLine(View, QStringLiteral("à copier"));
        // Offsets 1 to 8 hold "à copier"; 9 is the end of the line, where EdgeOf points just right
        // of the last letter.
        Drag(LastLineStart() + 1, LastLineStart() + 9);
        QCOMPARE(View->SelectedText(), QStringLiteral("à copier"));
        AddChatLine(View, QStringLiteral("bob"), QStringLiteral("H"), QStringLiteral("PF"),
                    QStringLiteral("encore une ligne"), false);
        AddInfoLine(View, QStringLiteral("et une notice"), 0x0000FF, false);
        QCOMPARE(View->SelectedText(), QStringLiteral("à copier"));
    }

    // AddLine leaves the view where the user took it; a written line brings it to the end.
    void scrolledUpStaysUntilALineIsWritten()
    {
        AddLines(100);
        QScrollBar *Bar = View->verticalScrollBar();
        // Waits until the bar has settled at the end, since its range may be updated only when
        // events run. Reading it too early would make the positions below meaningless.
        QTRY_VERIFY(Bar->maximum() > 50 && Bar->value() == Bar->maximum());
        Bar->setValue(Bar->maximum() / 10);
        const int Line = ShownLine();
        const int Value = Bar->value();
        QVERIFY(Line > 0);
        QVERIFY(!View->ShowsEnd());
        AddLine(View, QStringLiteral("sans défilement"));
        // Lets any scrolling left for the event loop happen now, so a late jump would show in the
        // two comparisons after it.
        QCoreApplication::processEvents();
        QCOMPARE(ShownLine(), Line);
        QCOMPARE(Bar->value(), Value);
        AddInfoLine(View, QStringLiteral("notice"), 0x0000FF, false);
        QTRY_COMPARE(Bar->value(), Bar->maximum());
        QVERIFY(View->ShowsEnd());
        QVERIFY(View->viewport()->rect().contains(View->CharRect(LastPos())));
    }

    void jumpsToTheFirstAndLastLines()
    {
        AddLines(20000);
        QScrollBar *Bar = View->verticalScrollBar();
        // With lines of one row the bar has about one value a line: the maximum is 20000 less the
        // few lines that fill the view.
        QTRY_VERIFY(Bar->maximum() > 19900 && Bar->value() == Bar->maximum());
        Bar->setValue(0);
        QCOMPARE(ShownLine(), 0);
        // The first row starts less than one row's height from the top of the view, so value 0
        // shows it from its beginning.
        QVERIFY(View->CharRect(1).top() < View->CharRect(1).height());
        QCOMPARE(View->CharAt(View->CharRect(1).center()), 1);
        Bar->setValue(Bar->maximum());
        QVERIFY(View->ShowsEnd());
        QVERIFY(View->viewport()->rect().contains(View->CharRect(LastPos())));
        // A character scrolled out of sight gives an empty rectangle, which other tests use to
        // tell that a place is no longer shown.
        QVERIFY(View->CharRect(1).isEmpty());
    }

    // A line taller than the view is gone through by the wheel, pixels at a time.
    void wheelThroughALineTallerThanTheView()
    {
        AddLine(View, QStringLiteral("avant"));
        AddLine(View, QString(20000, u'x'));
        AddLine(View, QStringLiteral("après"));
        ScrollToEnd(View);
        QTRY_VERIFY(View->verticalScrollBar()->maximum() > 0);
        // The bar's arrow goes from the top of the first line to the top of the next.
        View->verticalScrollBar()->setValue(0);
        View->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QCOMPARE(ShownLine(), 1);
        const qsizetype Long = View->Lines().LineStart(1);
        QVERIFY(!View->CharRect(Long + 1).isEmpty());
        const QPoint Middle = View->viewport()->rect().center();
        for (int Turn = 0; Turn < 3; ++Turn) {
            // An angle of -120 is one notch of an ordinary wheel, turned down. The pixel delta is
            // left null, so the view has to work from the angle.
            QWheelEvent Wheel(Middle, View->viewport()->mapToGlobal(Middle), QPoint(),
                              QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                              false);
            QApplication::sendEvent(View->viewport(), &Wheel);
        }
        QCOMPARE(ShownLine(), 1);
        // Three notches leave the view inside the long line: its start is out of sight, while the
        // character near the top is more than 100 into it and short of its end.
        QVERIFY(View->CharRect(Long + 1).isEmpty());
        const qsizetype Top = View->CharAt(QPoint(10, 10));
        QVERIFY(Top > Long + 100 && Top < Long + 20000);
        QVERIFY(!View->ShowsEnd());
        QTest::keyClick(View, Qt::Key_End, Qt::ControlModifier);
        QVERIFY(View->ShowsEnd());
        QVERIFY(View->viewport()->rect().contains(View->CharRect(LastPos())));
    }

    // The bar reaches every part of a line taller than the view: its values spread over the
    // line, and its arrow goes through it a text line at a time.
    void barThroughALineTallerThanTheView_data()
    {
        QTest::addColumn<double>("part");
        QTest::newRow("a quarter") << 0.25;
        QTest::newRow("the middle") << 0.5;
        QTest::newRow("three quarters") << 0.75;
    }

    void barThroughALineTallerThanTheView()
    {
        QFETCH(double, part);
        // "mot " 20000 times is 80000 characters in one line, so the bar's whole range lies inside
        // it.
        AddLine(View, QStringLiteral("mot ").repeated(20000));
        QScrollBar *Bar = View->verticalScrollBar();
        QTRY_VERIFY(Bar->maximum() > 0 && Bar->value() == Bar->maximum());
        const int Length = View->Lines().LineLength(0);
        const QPoint Middle = View->viewport()->rect().center();
        Bar->setValue(int(Bar->maximum() * part));
        QVERIFY(!View->ShowsEnd());
        const qsizetype Shown = View->CharAt(Middle);
        // The character in the middle of the view must be within 5% of the line's length from the
        // bar's share. For a quarter of about 80000 characters, that is between some 16000 and
        // 24000.
        QVERIFY2(Shown > Length * (part - 0.05) && Shown < Length * (part + 0.05),
                 qPrintable(QString::number(Shown)));

        const QPoint TopLeft(10, 10);
        const qsizetype Top = View->CharAt(TopLeft);
        // Counts the characters between the top row and the bottom row in view, as a measure for
        // the step: one arrow click must advance, but by less than a quarter of that.
        const qsizetype InSight = View->CharAt(QPoint(10, View->viewport()->height() - 10)) - Top;
        Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        const qsizetype Stepped = View->CharAt(TopLeft);
        QVERIFY2(Stepped > Top && Stepped - Top < InSight / 4,
                 qPrintable(QStringLiteral("%1 %2 %3").arg(Top).arg(Stepped).arg(InSight)));
    }

    void clearEmptiesEverything()
    {
        AddLines(300);
        QScrollBar *Bar = View->verticalScrollBar();
        QTRY_VERIFY(Bar->maximum() > 0);
        // Everything is selected and the view is scrolled down, so a selection or a scroll
        // position that outlived Clear would show in the checks below.
        View->SelectAll();
        View->Clear();
        QCOMPARE(View->LineCount(), 0);
        QCOMPARE(View->PlainText(), QString());
        QCOMPARE(View->SelectedText(), QString());
        QTRY_COMPARE(Bar->maximum(), 0);
        AddInfoLine(View, QStringLiteral("après"), 0x0000FF, false);
        QCOMPARE(View->LineCount(), 1);
        // Positions start again from 0 after clearing, and the new line is visible without any
        // scrolling by the test.
        QCOMPARE(View->Lines().LineStart(0), 0);
        QCOMPARE(ShownLine(), 0);
        QVERIFY(View->viewport()->rect().contains(View->CharRect(2)));
    }

    // Assistive technologies read the text, the selection and where each character is.
    void readByAssistiveTechnologies()
    {
        AddLine(View, QStringLiteral("premier"));
        AddLine(View, QStringLiteral("second"));
        QAccessibleInterface *Pane = QAccessible::queryAccessibleInterface(View);
        QVERIFY(Pane);
        QCOMPARE(Pane->role(), QAccessible::EditableText);
        QVERIFY(Pane->state().readOnly);
        QAccessibleTextInterface *Text = Pane->textInterface();
        QVERIFY(Text);
        // " premier" has 8 characters, the break counts one and " second" has 7: 16 in all. The
        // second line thus starts at 9, and 10 to 14 is "seco".
        QCOMPARE(Text->characterCount(), 16);
        QCOMPARE(Text->text(0, 16), QStringLiteral(" premier\n second"));
        QCOMPARE(Pane->text(QAccessible::Value), View->PlainText());
        Text->setSelection(0, 10, 14);
        QCOMPARE(View->SelectedText(), QStringLiteral("seco"));
        int Start = 0;
        int End = 0;
        Text->selection(0, &Start, &End);
        QCOMPARE(Start, 10);
        QCOMPARE(End, 14);
        const QRect Box = Text->characterRect(3);
        QVERIFY(!Box.isEmpty());
        // Both calls use screen coordinates, so the middle of a character's box must lead back to
        // its offset.
        QCOMPARE(Text->offsetAtPoint(Box.center()), 3);
    }

    // Each run's attributes over the run's own range, as a rich-text control gives them to
    // assistive technologies.
    void attributeRunsForAssistiveTechnologies_data()
    {
        QTest::addColumn<int>("offset");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QStringList>("attributes");
        const QString Plain = QStringLiteral("font-weight:normal");
        const QString Own = QStringLiteral("font-size:9pt");
        const QString Black = QStringLiteral("color:rgb(0,0,0)");
        // The ranges follow "normal rouge gras lien fin", ends excluded: "rouge" is 7 to 12,
        // "gras" 13 to 17 and "lien" 18 to 22. The line is 26 long, its break is a range of its
        // own, and "suite" is 27 to 32. Offset 32, just after the last character, still answers
        // for the last run; beyond it both ends are -1.
        QTest::newRow("default") << 3 << 0 << 7 << QStringList{Plain, Own, Black};
        QTest::newRow("coloured") << 9 << 7 << 12 << QStringList{Plain, Own, "color:rgb(255,0,0)"};
        QTest::newRow("bold and sized")
            << 13 << 13 << 17 << QStringList{"font-weight:bold", "font-size:14pt", Black};
        QTest::newRow("link") << 21 << 18 << 22
                              << QStringList{Plain, Own, Black, "text-underline-style:solid"};
        QTest::newRow("after the link") << 22 << 22 << 26 << QStringList{Plain, Own, Black};
        QTest::newRow("line break") << 26 << 26 << 27 << QStringList{Plain, Own, Black};
        QTest::newRow("next line") << 28 << 27 << 32 << QStringList{Plain, Own, Black};
        QTest::newRow("at the end") << 32 << 27 << 32 << QStringList{Plain, Own, Black};
        QTest::newRow("past the end") << 40 << -1 << -1 << QStringList{};
    }

    void attributeRunsForAssistiveTechnologies()
    {
        QFETCH(int, offset);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QStringList, attributes);
        // Font and text colour are fixed here because runs without a size or colour of their own
        // report the view's: 9 points and black in the table.
        View->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        QPalette Palette = View->palette();
        Palette.setColor(QPalette::Text, Qt::black);
        View->setPalette(Palette);
        // AppendLine adds no leading space, unlike AddLine, so positions in the table match the
        // literal text directly.
        View->AppendLine(QStringLiteral("normal rouge gras lien fin"));
        View->SetSel(7, 5);
        View->SetSelColour(0x0000FF);
        View->SetSel(13, 4);
        View->SetSelBold(true);
        View->SetSelSize(14);
        View->SetSel(18, 4);
        View->SetSelLink();
        View->AppendLine(QStringLiteral("suite"));

        QAccessibleTextInterface *Text =
            QAccessible::queryAccessibleInterface(View)->textInterface();
        int Start = 0;
        int End = 0;
        const QString Attributes = Text->attributes(offset, &Start, &End);
        QCOMPARE(Start, start);
        QCOMPARE(End, end);
        const QStringList Given = Attributes.split(u';', Qt::SkipEmptyParts);
        for (const QString &Attribute : attributes)
            QVERIFY2(Given.contains(Attribute), qPrintable(Attributes));
        // The loop above only finds attributes that are missing. This one works both ways: a run
        // that is not a link must not mention an underline at all.
        QCOMPARE(Given.filter(QStringLiteral("underline")).isEmpty(),
                 !attributes.contains(QStringLiteral("text-underline-style:solid")));
    }

    void mouseEnterAndLeave()
    {
        QSignalSpy Entered(View, &TPNXRichEdit::OnMouseEnter);
        QSignalSpy Left(View, &TPNXRichEdit::OnMouseLeave);
        QEnterEvent Enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QEvent Leave(QEvent::Leave);
        // The events go straight to the view and not to its viewport, so the result does not
        // depend on where the real pointer is.
        QApplication::sendEvent(View, &Enter);
        QApplication::sendEvent(View, &Leave);
        QCOMPARE(Entered.count(), 1);
        QCOMPARE(Left.count(), 1);

        // A disabled view stays silent: the same two events are sent again and both counts must
        // still be 1.
        View->setEnabled(false);
        QApplication::sendEvent(View, &Enter);
        QApplication::sendEvent(View, &Leave);
        QCOMPARE(Entered.count(), 1);
        QCOMPARE(Left.count(), 1);
    }
};

// The class with Q_OBJECT is declared in this source file, so the generated moc code has to be
// included after it; without it the signals and slots machinery that finds the tests would not
// link.
QTEST_MAIN(TestPNXRichEdit)
#include "test_pnxrichedit.moc"
