// Whatever window a text comes from, and however it was typed or pasted, it leaves as the fields
// it was meant to be: no TAB or line break inside it adds a field or a line.
#include "TalkFixture.h"

#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_EcrireOptions.h"
#include "U_Repondeur.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

using Action = std::function<void()>;
// Lets a std::function travel in a QVariant, which addColumn and QFETCH need to carry the action
// in the data table.
Q_DECLARE_METATYPE(Action)

class TestOutgoing : public TalkTestCase
{
    Q_OBJECT

private slots:
    // Qt Test calls this before every data row, so each action starts from a reset fixture.
    void init() { F->Reset(); }

    void fields_data();
    void fields();
};

void TestOutgoing::fields_data()
{
    QTest::addColumn<Action>("action");
    QTest::addColumn<QByteArrayList>("sent");

    auto typed = [](const char *Name, const QString &Line, const QByteArrayList &Sent) {
        QTest::newRow(Name) << Action([Line] { TalkFixture::Type(Line); }) << Sent;
    };
    typed("room line, CR LF and a command", "salut\r\nQUIT", {"WRITE\tP0\tsalut QUIT"});
    typed("room line, LF and a password change", "x\nSET\tPASS\tpirate",
          {"WRITE\tP0\tx SET PASS pirate"});
    typed("room line, TAB", "a\tb", {"WRITE\tP0\ta b"});
    typed("action", "/me danse\r\nQUIT", {"WRITE\tC?\tdanse QUIT"});
    typed("raw line, both arguments", "/kick X\tY:?\r\nQUIT", {"KICK\tX Y\t? QUIT"});
    typed("raw line, command word", "/quit\nSET\tPASS\tx", {"QUIT SET PASS X"});
    typed("away command", "/away parti\r\nQUIT", {"AWAY\tparti QUIT", "VISIBLE\t-1"});
    // A lone TAB is a text like any other: a field of one space in its own place.
    typed("room line, a lone TAB", "\t", {"WRITE\tP0\t "});
    typed("raw line, a lone TAB as first argument", "/x \t:y", {"X\t \ty"});
    typed("away command, a lone TAB", "/away \t", {"AWAY\t ", "VISIBLE\t-1"});
    typed("room line, NUL", QString::fromUtf16(u"a\0b", 3), {"WRITE\tP0\ta b"});

    QTest::newRow("pasted into the input line") << Action([] {
        QApplication::clipboard()->setText(QStringLiteral("coll\u00e9\r\nQUIT\tx"));
        Chat->LigneSaisie->clear();
        Chat->LigneSaisie->paste();
        QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    }) << QByteArrayList{"WRITE\tP0\tcoll\xe9 QUIT x"};
    QTest::newRow("away window") << Action([] {
        TRepondeur Window(Chat);
        Window.Message->setEditText(QStringLiteral("pause\nQUIT"));
        Window.OKClick();
    }) << QByteArrayList{"AWAY\tpause QUIT", "VISIBLE\t-1"};
    QTest::newRow("staff message") << Action([] {
        TEcrireOptions Window(Chat);
        Window.Message->setText(QStringLiteral("r\u00e9union\r\nWRITE-INFOS\ttous"));
        Window.OKClick();
    }) << QByteArrayList{"WRITE-MODS\tr\xe9union WRITE-INFOS tous"};
}

void TestOutgoing::fields()
{
    QFETCH(Action, action);
    QFETCH(QByteArrayList, sent);
    // The complete list is compared, so an additional line fails the row just as a wrong field
    // does.
    QCOMPARE(F->SentBy(action), sent);
}

QTEST_MAIN(TestOutgoing)
#include "tst_outgoing.moc"
