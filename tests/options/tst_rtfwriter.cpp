// The RTF writer: the tables, the runs with their formatting, the paragraphs and the escapes.
#include "RtfWriter.h"

#include <QTest>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QTextCharFormat Format(double Points = 0, QColor Colour = QColor(), bool Bold = false,
                       const QString &Family = QString())
{
    QTextCharFormat Result;
    if (Points > 0)
        Result.setFontPointSize(Points);
    if (Colour.isValid())
        Result.setForeground(Colour);
    if (Bold)
        Result.setFontWeight(QFont::Bold);
    if (!Family.isEmpty())
        Result.setFontFamilies({Family});
    return Result;
}

const QByteArray Header = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";

} // namespace

class TestRtfWriter : public QObject
{
    Q_OBJECT

private slots:
    void smallDocument();
    void emptyDocument();
    void escapes_data();
    void escapes();
    void sameLookIsOneRun();
};

void TestRtfWriter::smallDocument()
{
    QTextDocument Document;
    Document.setDefaultFont(QFont(QStringLiteral("Verdana"), 8));
    QTextCursor Cursor(&Document);
    Cursor.insertText(QStringLiteral(" "), Format(11));
    Cursor.insertText(QStringLiteral("Bob> "), Format(0, Qt::red, true));
    Cursor.insertText(QStringLiteral("salut"), Format());
    Cursor.insertBlock();
    Cursor.insertText(QStringLiteral("grand"),
                      Format(12, Qt::blue, false, QStringLiteral("Arial")));
    Cursor.insertText(QStringLiteral(" rouge"), Format(0, Qt::red));

    const QByteArray Expected =
        Header + "{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}{\\f1\\fnil\\fcharset0 Arial;}}\n"
                 "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue255;}\n"
                 "\\pard\\f0\\fs16\n"
                 "{\\f0\\fs22  }{\\f0\\fs16\\cf1\\b Bob> }{\\f0\\fs16 salut}\\par\n"
                 "{\\f1\\fs24\\cf2 grand}{\\f0\\fs16\\cf1  rouge}\n"
                 "}\n";
    QCOMPARE(DocumentToRtf(Document), Expected);
}

void TestRtfWriter::emptyDocument()
{
    QTextDocument Document;
    Document.setDefaultFont(QFont(QStringLiteral("Verdana"), 9));
    QCOMPARE(DocumentToRtf(Document), Header + "{\\fonttbl{\\f0\\fnil\\fcharset0 Verdana;}}\n"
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
    QTest::newRow("above 0x7FFF") << QString(QChar(0xFF21)) << QByteArray("\\u-223?");
    QTest::newRow("outside the BMP")
        << QString::fromUcs4(U"\U0001F600") << QByteArray("\\u-10179?\\u-8704?");
    QTest::newRow("tab") << "a\tb" << QByteArray("a\\tab b");
}

void TestRtfWriter::escapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, written);
    QTextDocument Document;
    Document.setDefaultFont(QFont(QStringLiteral("Verdana"), 8));
    QTextCursor(&Document).insertText(text);
    const QByteArray Rtf = DocumentToRtf(Document);
    QVERIFY2(Rtf.contains("{\\f0\\fs16 " + written + "}\n}\n"), Rtf.constData());
}

// Fragments that differ only in what RTF does not keep (a link) make one run.
void TestRtfWriter::sameLookIsOneRun()
{
    QTextDocument Document;
    Document.setDefaultFont(QFont(QStringLiteral("Verdana"), 8));
    QTextCursor Cursor(&Document);
    Cursor.insertText(QStringLiteral("voir "));
    QTextCharFormat Link;
    Link.setAnchor(true);
    Link.setAnchorHref(QStringLiteral("www.exemple.fr"));
    Cursor.insertText(QStringLiteral("www.exemple.fr"), Link);
    QVERIFY(DocumentToRtf(Document).contains("\n{\\f0\\fs16 voir www.exemple.fr}\n}"));
}

QTEST_MAIN(TestRtfWriter)
#include "tst_rtfwriter.moc"
