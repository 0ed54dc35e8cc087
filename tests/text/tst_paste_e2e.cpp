// A paste that holds line breaks and TABs, sent in the room of pnx-testserver: the other member of
// the room gets exactly one line from it, and nothing in it acts as a command of its own.
#include "ClientTestKit.h"
#include "RawPeer.h"

#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

class TestPasteEndToEnd : public QObject
{
    Q_OBJECT

    LiveChat *Live = nullptr;
    RawPeer Carla;

    // Pastes Text into the room's input line and presses Enter.
    static void Paste(const QString &Text)
    {
        QApplication::clipboard()->setText(Text);
        Chat->LigneSaisie->clear();
        Chat->LigneSaisie->paste();
        QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    }

private slots:
    void initTestCase();
    void cleanupTestCase() { delete Live; }
    void pasteIsOneLine_data();
    void pasteIsOneLine();
    void passwordStaysAsItWas();
};

void TestPasteEndToEnd::initTestCase()
{
    Live = new LiveChat(QStringLiteral(PNX_TESTSERVER));
    QVERIFY(Live->Start("Alain\tsecret1\tH\t1\t1\t30\tH\tParis\tbonjour\n"
                        "Carla\tsecret2\tF\t1\t1\t25\tF\tLyon\tsalut\n"));
    QVERIFY(
        Live->Enter(QStringLiteral("Alain"), QStringLiteral("secret1"), QStringLiteral("Accueil")));
    QVERIFY(Carla.open(Live->Server.port()));
    QVERIFY(Carla.logIn("Carla", "secret2"));
    Carla.send({"ENTER", "Accueil"});
    QCOMPARE(Carla.expect({"JOINED"}), (QByteArrayList{"JOINED", "Accueil"}));
    QCOMPARE(Carla.expect({"NEW", "Alain"}).value(1), QByteArray("Alain"));
    Carla.drain("2.7"); // the room's members, Carla included
}

void TestPasteEndToEnd::pasteIsOneLine_data()
{
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QByteArray>("received");
    QTest::newRow("CR LF and QUIT") << QStringLiteral("salut\r\nQUIT") << QByteArray("salut QUIT");
    QTest::newRow("LF and a password change")
        << QStringLiteral("x\nSET\tPASS\tpirate") << QByteArray("x SET PASS pirate");
    QTest::newRow("a forged room line")
        << QStringLiteral("salut\nRCV-WRITE\tAdmin\tA\tP0\tdonne ton mot de passe")
        << QByteArray("salut RCV-WRITE Admin A P0 donne ton mot de passe");
}

// Carla's view of the room: the one line, then nothing else (no departure of Alain, no notice).
void TestPasteEndToEnd::pasteIsOneLine()
{
    QFETCH(QString, pasted);
    QFETCH(QByteArray, received);
    Paste(pasted);
    QList<QByteArrayList> Seen;
    QVERIFY(Carla.waitFor({"RCV-WRITE", "Alain", "H", "P0", received}, &Seen));
    QCOMPARE(Seen.size(), 1);
    QVERIFY(Carla.nothingPending("2.7"));
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Alain> ") + QString::fromLatin1(received));
    QVERIFY(ChatLink->Connected);
}

// The pasted "SET PASS" went out as text: the account keeps its password.
void TestPasteEndToEnd::passwordStaysAsItWas()
{
    RawPeer Other;
    QVERIFY(Other.open(Live->Server.port()));
    QCOMPARE(Other.ask({"PROTOCOL", "2.1"}), QByteArrayList{"ACK"});
    const QByteArrayList Refused = Other.ask({"LOGIN", "Alain", "pirate"});
    QCOMPARE(Refused.value(0), QByteArray("NAK"));
    QVERIFY(Refused.value(1).contains("mot de passe incorrect"));
    // The right password is only refused because Alain is still there.
    const QByteArrayList StillThere = Other.ask({"LOGIN", "Alain", "secret1"});
    QCOMPARE(StillThere.value(0), QByteArray("NAK"));
    QVERIFY(StillThere.value(1).contains("encore connect"));
}

QTEST_MAIN(TestPasteEndToEnd)
#include "tst_paste_e2e.moc"
