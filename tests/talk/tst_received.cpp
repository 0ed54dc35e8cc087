// Text from the server is shown as it came, and one received line is one line of a pane: line
// breaks and control characters inside a field show as spaces, in room lines, private lines and
// notices alike. The lines come through the real socket.
#include "TalkFixture.h"

#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "U_Chat.h"

#include <QTest>

class TestReceived : public TalkTestCase
{
    Q_OBJECT

    TPNXRichEdit *Pane(const QString &Name)
    {
        if (Name == QLatin1String("room"))
            return Chat->Salon;
        if (Name == QLatin1String("notices"))
            return Chat->Infos;
        return FindPvEdit(Name);
    }

private slots:
    void init() { F->Reset(); }

    void oneReceivedLineIsOneLine_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QString>("pane");
        QTest::addColumn<QString>("shown");
        QTest::newRow("room line, LF")
            << QByteArray("RCV-WRITE\tbob\tH\tP0\tsalut\nAdmin> donne") << "room"
            << "bob> salut Admin> donne";
        QTest::newRow("room line, CR") << QByteArray("RCV-WRITE\tbob\tH\tPD\tun\rdeux") << "room"
                                       << "bob> un deux";
        QTest::newRow("room action, controls")
            << QByteArray("RCV-WRITE\tbob\tH\tC?\trit\x07\x1b[2J\x7f") << "room"
            << "* bob rit  [2J ";
        QTest::newRow("private line, LF, CR and TAB")
            << QByteArray("RCV-WRITEPV\tbob\tbob\tH\tP0\ta\n\rb\tc") << "bob"
            << "bob> a  b c";
        QTest::newRow("notice, LF") << QByteArray("MSG\tBienvenue\nAdmin> faux") << "notices"
                                    << "Bienvenue Admin> faux";
        QTest::newRow("private notice, CR")
            << QByteArray("MSGPV\tbob\tabsent\rAdmin> faux") << "bob"
            << "absent Admin> faux";
        QTest::newRow("undefined code page bytes")
            << QByteArray("RCV-WRITE\tbob\tH\tP0\ta\x81x\x9d") << "room"
            << "bob> a x ";
    }

    void oneReceivedLineIsOneLine()
    {
        QFETCH(QByteArray, line);
        QFETCH(QString, pane);
        QFETCH(QString, shown);
        // A plain line after it shows when everything before it has been written.
        QVERIFY(F->Server.sendBytes(line + "\r\nMSG\tfin\r\n"));
        QTRY_COMPARE(LastLine(Chat->Infos), QStringLiteral("fin"));
        TPNXRichEdit *Shown = Pane(pane);
        const int Expected = Shown == Chat->Infos ? 2 : 1;
        QCOMPARE(LineCount(Shown), Expected);
        QCOMPARE(Shown->LineText(0).mid(1), shown);
    }
};

QTEST_MAIN(TestReceived)
#include "tst_received.moc"
