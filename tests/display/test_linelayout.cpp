// The line store's positions and style runs, and a line wrapped at a width by either way of laying
// it out: rows broken where a text layout breaks them, every character found again under its own
// box, rows as high as their highest size.
#include "GlyphRows.h"
#include "LineLayout.h"
#include "LineStore.h"

#include <QGuiApplication>
#include <QTest>
#include <QTextLayout>

namespace {

void Colour(TLineStore &Lines, int Line, int From, int To, TColor Colour)
{
    Lines.Restyle(Line, From, To, [Colour](TCharStyle &Style) {
        Style.HasColour = true;
        Style.Colour = Colour;
    });
}

// Where each row starts, as a single text layout of the whole text breaks it.
QList<int> ReferenceRows(const QString &Text, const QFont &Font, qreal Width)
{
    QTextLayout Layout(Text, Font);
    QTextOption Option;
    Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Layout.setTextOption(Option);
    Layout.beginLayout();
    QList<int> Starts;
    for (QTextLine Row = Layout.createLine(); Row.isValid(); Row = Layout.createLine()) {
        Row.setLineWidth(Width);
        Starts << Row.textStart();
    }
    Layout.endLayout();
    return Starts;
}

// Where each row starts as TLineLayout lays the line out: where a character's box moves down.
QList<int> Rows(TLineLayout &Layout, int Length)
{
    QList<int> Starts;
    qreal Top = -1;
    for (int Column = 0; Column < Length; ++Column) {
        const QRectF Box = Layout.CharRect(Column);
        if (Box.top() > Top) {
            Starts << Column;
            Top = Box.top();
        }
    }
    return Starts;
}

QString Repeated(const QString &Unit, int Length)
{
    return Unit.repeated(Length / Unit.size() + 1).left(Length);
}

} // namespace

class TestLineLayout : public QObject
{
    Q_OBJECT

    const QFont Font = QFont(QStringLiteral("Verdana"), 8);

private slots:
    void positionsCountOneBetweenLines()
    {
        TLineStore Lines;
        QCOMPARE(Lines.Length(), 0);
        Lines.Append(u"abc");
        Lines.Append(u"");
        Lines.Append(u"de");
        QCOMPARE(Lines.Count(), 3);
        QCOMPARE(Lines.Length(), 7);
        QCOMPARE(Lines.LineStart(1), 4);
        QCOMPARE(Lines.LineStart(2), 5);
        const QList<int> Expected = {0, 0, 0, 0, 1, 2, 2};
        for (int Pos = 0; Pos < 7; ++Pos)
            QCOMPARE(Lines.LineAt(Pos), Expected.at(Pos));
        QCOMPARE(Lines.Text(2), QStringView(u"de"));
        Lines.Clear();
        QVERIFY(Lines.IsEmpty());
        Lines.Append(u"neuf");
        QCOMPARE(Lines.LineStart(0), 0);
        QCOMPARE(Lines.Length(), 4);
    }

    // Runs split where a style starts and stops, and join again where neighbours look alike.
    void runsSplitAndJoin()
    {
        TLineStore Lines;
        Lines.Append(u"0123456789");
        Colour(Lines, 0, 3, 6, 0x0000FF);
        QCOMPARE(Lines.Runs(0).size(), size_t(3));
        QVERIFY(!Lines.StyleAt(0, 2).HasColour);
        QCOMPARE(Lines.StyleAt(0, 3).Colour, TColor(0x0000FF));
        QCOMPARE(Lines.StyleAt(0, 5).Colour, TColor(0x0000FF));
        QVERIFY(!Lines.StyleAt(0, 6).HasColour);

        // One colour a character, then one colour for them all: one run again.
        Lines.RestyleEach(0, 0, 10, [](TCharStyle &Style, int Column) {
            Style.HasColour = true;
            Style.Colour = TColor(Column);
        });
        QCOMPARE(Lines.Runs(0).size(), size_t(10));
        QCOMPARE(Lines.StyleAt(0, 7).Colour, TColor(7));
        Colour(Lines, 0, 0, 10, 0x00FF00);
        QCOMPARE(Lines.Runs(0).size(), size_t(1));
        // Colours given one by one that match their neighbours join them.
        Colour(Lines, 0, 6, 10, 0x0000FF);
        Lines.RestyleEach(0, 4, 8, [](TCharStyle &Style, int Column) {
            Style.Colour = Column < 6 ? 0x00FF00 : 0x0000FF;
        });
        QCOMPARE(Lines.Runs(0).size(), size_t(2));
        Colour(Lines, 0, 6, 10, 0x00FF00);

        // A line styled again after others were added keeps its styles and theirs.
        Lines.Append(u"suivante");
        Colour(Lines, 1, 0, 4, 0xFF0000);
        Lines.Restyle(0, 2, 4, [](TCharStyle &Style) { Style.Bold = true; });
        QCOMPARE(Lines.Runs(0).size(), size_t(3));
        QVERIFY(Lines.StyleAt(0, 3).Bold);
        QCOMPARE(Lines.StyleAt(0, 3).Colour, TColor(0x00FF00));
        QCOMPARE(Lines.StyleAt(1, 3).Colour, TColor(0xFF0000));
        QVERIFY(!Lines.StyleAt(1, 4).HasColour);
        QCOMPARE(Lines.Runs(1).size(), size_t(2));
    }

    void rowsBreakWhereATextLayoutBreaksThem_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("width");
        const QString Words = Repeated(QStringLiteral("Vous êtes là ? On se retrouve ce soir, "
                                                      "d'accord ! AVAVA www.exemple.fr/x "),
                                       700);
        const QString Greek =
            Repeated(QStringLiteral("Καλημέρα σε όλους, τι κάνετε σήμερα; "), 3000);
        QTest::newRow("words, narrow") << Words << qreal(90);
        QTest::newRow("words, wide") << Words << qreal(333);
        QTest::newRow("one long word") << QString(5000, u'x') << qreal(200);
        QTest::newRow("a word longer than a row among others")
            << QStringLiteral("court ") + QString(300, u'm') + QStringLiteral(" et la suite") +
                   Words.left(200)
            << qreal(150);
        QTest::newRow("text that needs shaping, in pieces") << Greek << qreal(250);
        QTest::newRow("one long word that needs shaping")
            << QString(4000, QChar(0x3B1)) << qreal(180);
    }

    void rowsBreakWhereATextLayoutBreaksThem()
    {
        QFETCH(QString, text);
        QFETCH(qreal, width);
        TLineStore Lines;
        Lines.Append(text);
        TFontVariants Fonts(Font);
        TLineLayout Layout(Lines, 0, Fonts, width);
        QCOMPARE(Rows(Layout, int(text.size())), ReferenceRows(text, Font, width));
    }

    void everyCharacterUnderItsBox_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("placed glyph by glyph") << Repeated(QStringLiteral("des vagues, "), 300);
        QTest::newRow("shaped") << Repeated(QStringLiteral("κύματα, "), 300);
    }

    // With sizes from 7 to 12 points, every character is found under the middle of its box and
    // between the characters just right of its left edge.
    void everyCharacterUnderItsBox()
    {
        QFETCH(QString, text);
        TLineStore Lines;
        Lines.Append(text);
        Lines.RestyleEach(0, 0, int(text.size()), [](TCharStyle &Style, int Column) {
            Style.Size = 7 + Column % 6;
            Style.Bold = Column % 7 == 0;
        });
        TFontVariants Fonts(Font);
        TLineLayout Layout(Lines, 0, Fonts, 170);
        for (int Column = 0; Column < text.size(); ++Column) {
            const QRectF Box = Layout.CharRect(Column);
            QVERIFY(Box.width() > 0);
            QCOMPARE(Layout.CharAt(Box.center()), Column);
            QCOMPARE(Layout.CursorAt(QPointF(Box.left() + 0.5, Box.center().y())), Column);
        }
        QCOMPARE(Layout.CharAt(QPointF(-1, 1)), -1);
        QCOMPARE(Layout.CursorAt(QPointF(5, -10)), 0);
        QCOMPARE(Layout.CursorAt(QPointF(5, Layout.Height() + 10)), int(text.size()));
    }

    // Right-to-left words inside a line: each character is found under the middle of its box,
    // wherever the row's logical end stands on screen.
    void rightToLeftCharactersUnderTheirBoxes()
    {
        const QString Text =
            QStringLiteral(" bob> \u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd");
        TLineStore Lines;
        Lines.Append(Text);
        TFontVariants Fonts(Font);
        TLineLayout Layout(Lines, 0, Fonts, 400);
        for (int Column = 0; Column < Text.size(); ++Column) {
            const QRectF Box = Layout.CharRect(Column);
            QVERIFY(Box.width() > 0);
            QCOMPARE(Layout.CharAt(Box.center()), Column);
        }
    }

    // A row is as high as its highest size.
    void rowsOfManySizes()
    {
        TLineStore Lines;
        Lines.Append(Repeated(QStringLiteral("petit "), 120) +
                     Repeated(QStringLiteral("GRAND "), 120));
        Lines.Restyle(0, 0, 120, [](TCharStyle &Style) { Style.Size = 7; });
        Lines.Restyle(0, 120, 240, [](TCharStyle &Style) { Style.Size = 12; });
        Lines.Restyle(0, 5, 6, [](TCharStyle &Style) { Style.Size = 12; });
        TFontVariants Fonts(Font);
        TLineLayout Layout(Lines, 0, Fonts, 200);
        const qreal Small = Layout.CharRect(60).height();
        const qreal Large = Layout.CharRect(200).height();
        QVERIFY(Large > Small);
        QCOMPARE(Layout.CharRect(2).height(), Large);
        QCOMPARE(Layout.Height(), Layout.CharRect(239).bottom());
    }
};

QTEST_MAIN(TestLineLayout)
#include "test_linelayout.moc"
