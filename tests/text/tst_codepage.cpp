// The Windows-1252 code page of the wire and the settings file, by our own table: every class of
// character one way, every byte both ways.
#include "AnsiText.h"

#include <QTest>

namespace {
QString T(const char16_t *Text)
{
    return QString::fromUtf16(Text);
}
} // namespace

class TestCodePage : public QObject
{
    Q_OBJECT

private slots:
    void characters_data();
    void characters();
    void everyByteRoundTrips();
};

// text: what the program holds; bytes: what it writes; back: what those bytes read as.
void TestCodePage::characters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("back");

    auto row = [](const char *name, const QString &text, const QByteArray &bytes,
                  const QString &back) { QTest::newRow(name) << text << bytes << back; };
    auto same = [&row](const char *name, const QString &text, const QByteArray &bytes) {
        row(name, text, bytes, text);
    };

    same("ASCII", T(u"Salut 42 ?!~"), "Salut 42 ?!~");
    same("C0 controls and DEL", QString::fromUtf16(u"\u0000\u0001\t\r\n\u001a\u001f\u007f", 8),
         QByteArray("\x00\x01\t\r\n\x1a\x1f\x7f", 8));
    same("upper half of Latin-1", T(u"\u00a0é à ç ÿ ×"), "\xa0\xe9 \xe0 \xe7 \xff \xd7");
    same("the code page's own 0x80-0x9F", T(u"€‚ƒ„…†‡ˆ‰Š‹ŒŽ‘’“”•–—˜™š›œžŸ"),
         "\x80\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c\x8e\x91\x92\x93\x94\x95\x96\x97\x98"
         "\x99\x9a\x9b\x9c\x9e\x9f");
    same("the five undefined bytes", T(u"\u0081\u008d\u008f\u0090\u009d"), "\x81\x8d\x8f\x90\x9d");
    row("C1 controls the code page gives other characters", T(u"\u0080\u0085\u009f"), "???",
        T(u"???"));
    row("Latin letters outside the code page", T(u"Łódź"),
        "?\xf3"
        "d?",
        T(u"?ód?"));
    row("Greek and Cyrillic", T(u"Ωж"), "??", T(u"??"));
    row("CJK", T(u"中文"), "??", T(u"??"));
    row("one emoji is one question mark", T(u"a\U0001F600b"), "a?b", T(u"a?b"));
    row("lone surrogates", QString(QChar(0xD800)) + u'x' + QChar(0xDC00), "?x?", T(u"?x?"));
    row("replacement character", T(u"\ufffd"), "?", T(u"?"));
    row("line separators", T(u"\u2028\u2029"), "??", T(u"??"));
    same("empty", QString(), QByteArray());
}

void TestCodePage::characters()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, back);
    QCOMPARE(ToAnsi(text), bytes);
    QVERIFY(!ToAnsi(text).contains('\x1a') || text.contains(QChar(0x1a)));
    QCOMPARE(FromAnsi(bytes), back);
    QCOMPARE(IsAnsi(text), text == back);
}

void TestCodePage::everyByteRoundTrips()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    const QString text = FromAnsi(all);
    QCOMPARE(text.size(), 256);
    QVERIFY(IsAnsi(text));
    QCOMPARE(ToAnsi(text), all);
    for (int b = 0; b < 256; ++b)
        QCOMPARE(AnsiByte(text[b]), b);
    // The code page's characters are the Unicode ones, not a private table of this program.
    QCOMPARE(text[0x80], QChar(0x20AC));
    QCOMPARE(text[0x9F], QChar(0x0178));
    QCOMPARE(text[0xE9], QChar(0x00E9));
}

QTEST_MAIN(TestCodePage)
#include "tst_codepage.moc"
