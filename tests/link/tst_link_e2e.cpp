// The user's own disconnection and reconnection against pnx-testserver: the re-login puts the
// user back in the room with the away state, and the server's "encore connecté" refusal leads to
// a retry, not to the end of the attempts.
#include "ClientTestKit.h"
#include "ModalAnswerer.h"
#include "TempSettings.h"
#include "WaitFor.h"

#include "ListeConnectes.h"
#include "Modal.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_Connexion.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

QString LastInfo()
{
    return Chat->Infos->document()->lastBlock().text().mid(1);
}

// The status letter of the own entry in the room list; empty while it is not listed.
QString OwnStatus()
{
    for (int I = 0; I < Chat->LC_Salon->Count(); ++I) {
        QString Nick, Status, Age, Category, Town, Room;
        SplitEntry(Chat->LC_Salon->ItemText(I), Nick, Status, Age, Category, Town, Room);
        if (Nick == ChatLink->Nick)
            return Status;
    }
    return QString();
}

// The login window against a live server: its greeting comes by itself.
int AnswerLiveLogin(QWidget *Window)
{
    auto *Login = qobject_cast<TConnexion *>(Window);
    if (!Login)
        return mrCancel;
    Login->TimerTimer();
    if (!waitUntil([Login] { return Login->Entrer->isEnabled(); }))
        return mrCancel;
    Login->Pseudo->setText(QStringLiteral("Alain"));
    Login->Passe->setText(QStringLiteral("secret1"));
    Login->Entrer->click();
    waitUntil([Login] { return Login->result() == mrOk; });
    return Login->result();
}

} // namespace

class TestLinkEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir Folder;
    QProcess Server;
    quint16 Port = 0;
    TempSettings *Settings = nullptr;
    ModalAnswerer *Answers = nullptr;

    // Leaves the user disconnected by hand, the server having closed the link after QUIT.
    void DisconnectByHand()
    {
        Chat->Deconnexion->click();
        QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
        QCOMPARE(LastInfo(), QStringLiteral("La connexion avec le serveur a été interrompue."));
        QVERIFY(Chat->Reconnexion->isEnabled());
    }

private slots:
    void initTestCase();
    void cleanupTestCase();
    void backInTheRoomAndAway();
    void stillConnectedRetries();
};

void TestLinkEndToEnd::initTestCase()
{
    QFile Accounts(Folder.filePath(QStringLiteral("accounts.txt")));
    QVERIFY(Accounts.open(QIODevice::WriteOnly));
    Accounts.write("Alain\tsecret1\tH\t1\t1\t30\tH\tParis\tbonjour\n");
    Accounts.close();
    Server.start(QStringLiteral(PNX_TESTSERVER),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--accounts"),
                  Accounts.fileName()});
    QVERIFY(Server.waitForStarted());
    QVERIFY(waitUntil([this] { return Server.canReadLine(); }));
    const QByteArray Listening = Server.readLine().trimmed();
    QVERIFY2(Listening.startsWith("listening on 127.0.0.1:"), Listening.constData());
    Port = quint16(Listening.mid(Listening.lastIndexOf(':') + 1).toUInt());

    Settings = new TempSettings;
    Settings->set(QStringLiteral("Proxy"), QStringLiteral("127.0.0.1:%1").arg(Port));
    Answers = new ModalAnswerer;
    Answers->expect(AnswerLiveLogin);
    AnswerPersonalSpace(*Answers);
    new TChat;
    Chat->Timer->stop();
    Chat->show();
    QVERIFY(QTest::qWaitForWindowExposed(Chat));
    QCOMPARE(Answers->pending(), 0);
    QTRY_COMPARE(OwnStatus(), QStringLiteral("N"));
}

void TestLinkEndToEnd::cleanupTestCase()
{
    ChatLink->Disconnect();
    delete Answers;
    delete Settings;
    Server.terminate();
    Server.waitForFinished();
}

void TestLinkEndToEnd::backInTheRoomAndAway()
{
    ChatLink->SetAway(QStringLiteral("mange"), false);
    QTRY_COMPARE(OwnStatus(), QStringLiteral("O"));
    DisconnectByHand();

    Chat->Reconnexion->click();
    QTRY_COMPARE(ChatLink->Reconnecting, false);
    QCOMPARE(LastInfo(), QStringLiteral("Reconnexion effectuée."));
    QTRY_COMPARE(OwnStatus(), QStringLiteral("O"));
    QCOMPARE(Chat->LC_Salon->Count(), 1);
    QCOMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Bavardia Accueil"));
    QCOMPARE(Chat->windowTitle(), QStringLiteral("Parlenox 2.7 - Alain (mange)"));
    QVERIFY(Chat->Deconnexion->isEnabled());
    QCOMPARE(Answers->unexpected(), 0);
}

// Someone else holds the nick when the user reconnects: the server's refusal is of the kind
// worth retrying, and the next attempt gets in once the nick is free.
void TestLinkEndToEnd::stillConnectedRetries()
{
    ChatLink->ClearAway();
    QTRY_COMPARE(OwnStatus(), QStringLiteral("N"));
    DisconnectByHand();
    QTcpSocket Other;
    QByteArray Received;
    connect(&Other, &QTcpSocket::readyRead, this, [&] { Received += Other.readAll(); });
    Other.connectToHost(QHostAddress::LocalHost, Port);
    Other.write("PROTOCOL\t2.1\r\nLOGIN\tAlain\tsecret1\r\n");
    QVERIFY(waitUntil([&] { return Received.count("ACK\r\n") == 3; }));

    const int Attempts = ChatLink->ReconnectAttempts;
    Chat->Reconnexion->click();
    QVERIFY(waitUntil([&] { return ChatLink->ReconnectAttempts == Attempts + 1; }));
    QCOMPARE(ChatLink->IdleTicks, -30);
    QVERIFY(ChatLink->Reconnecting);

    QVERIFY(waitUntil([] { return !ChatLink->Connected; }));
    // The server closes after QUIT, once it has let go of the nick.
    Other.write("QUIT\r\n");
    QVERIFY(waitUntil([&] { return Other.state() == QAbstractSocket::UnconnectedState; }));
    for (int I = 0; I < 30; ++I)
        Chat->TimerTimer();
    QTRY_COMPARE(ChatLink->Reconnecting, false);
    QCOMPARE(LastInfo(), QStringLiteral("Reconnexion effectuée."));
    QTRY_COMPARE(OwnStatus(), QStringLiteral("N"));
}

QTEST_MAIN(TestLinkEndToEnd)
#include "tst_link_e2e.moc"
