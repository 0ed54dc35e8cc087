// Two people in one room of pnx-testserver: this process's client (logged in through its own
// windows) and a second client speaking the protocol on a raw socket. They see each other arrive,
// talk in the room, talk privately, and see each other leave.
#include "ModalAnswerer.h"
#include "TempSettings.h"
#include "WaitFor.h"

#include "ListeConnectes.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_ReglagesSons.h"

#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

namespace {

QString LastLine(TPNXRichEdit *Edit)
{
    return Edit->document()->lastBlock().text().mid(1);
}

// The second person: a client that speaks the line protocol itself, driven by the event loop.
class RawPeer : public QObject
{
public:
    bool Open(quint16 Port)
    {
        connect(&Socket, &QTcpSocket::readyRead, this, [this] { Read(); });
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        return Expect("ACK").value(0) == "ACK";
    }

    void Send(const QByteArrayList &Fields)
    {
        Socket.write(Fields.join('\t') + "\r\n");
        Socket.flush();
    }

    // The first line not yet taken whose fields begin with Head; empty when none comes in time.
    QByteArrayList Expect(const QByteArrayList &Head)
    {
        QByteArrayList Found;
        waitUntil([&] {
            for (qsizetype I = 0; I < Lines.size(); ++I)
                if (Lines[I].mid(0, Head.size()) == Head) {
                    Found = Lines.takeAt(I);
                    return true;
                }
            return false;
        });
        return Found;
    }
    QByteArrayList Expect(const QByteArray &Keyword) { return Expect(QByteArrayList{Keyword}); }

    void Close() { Socket.disconnectFromHost(); }

private:
    void Read()
    {
        Buffer += Socket.readAll();
        qsizetype End;
        while ((End = Buffer.indexOf("\r\n")) >= 0) {
            Lines.append(Buffer.left(End).split('\t'));
            Buffer.remove(0, End + 2);
        }
    }

    QTcpSocket Socket;
    QByteArray Buffer;
    QList<QByteArrayList> Lines;
};

// Logs in through the login window as a person would, once its connection is up.
int AnswerLogin(QWidget *Window)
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

int AnswerPersonalSpace(QWidget *Window)
{
    auto *Space = qobject_cast<TEspacePerso *>(Window);
    if (!Space)
        return mrCancel;
    Space->Salon->setText(QStringLiteral("Accueil"));
    Space->OK->click();
    return Space->result();
}

} // namespace

class TestTalkEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir Folder;
    QProcess Server;
    quint16 Port = 0;
    TempSettings *Settings = nullptr;
    ModalAnswerer *Answers = nullptr;
    QList<int> Sounds;
    RawPeer Carla;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void bothArrive();
    void talkInTheRoom();
    void talkPrivately();
    void arrivalsAndDepartures();
};

void TestTalkEndToEnd::initTestCase()
{
    QFile Accounts(Folder.filePath(QStringLiteral("accounts.txt")));
    QVERIFY(Accounts.open(QIODevice::WriteOnly));
    Accounts.write("Alain\tsecret1\tH\t1\t1\t30\tH\tParis\tbonjour\n"
                   "Carla\tsecret2\tF\t1\t1\t25\tF\tLyon\tsalut\n");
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
    Settings->set(QStringLiteral("Son"), QStringLiteral("1"));
    for (int Event = 0; Event < SoundEventCount; ++Event)
        Settings->set(QStringLiteral("Son_0") + QString::number(Event),
                      QStringLiteral("/nonexistent/son.wav"));
    SetSoundHook([this](int Event, const QString &) { Sounds.append(Event); });

    Answers = new ModalAnswerer;
    Answers->expect(AnswerLogin);
    Answers->expect(AnswerPersonalSpace);
    new TChat;
    Chat->Timer->stop();
    Chat->show();
    QVERIFY(QTest::qWaitForWindowExposed(Chat));
    QCOMPARE(Answers->pending(), 0);
    QCOMPARE(ChatLink->Nick, QStringLiteral("Alain"));
    QTRY_COMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Accueil"));
}

void TestTalkEndToEnd::cleanupTestCase()
{
    SetSoundHook(nullptr);
    ChatLink->Disconnect();
    delete Answers;
    delete Settings;
    Server.terminate();
    Server.waitForFinished();
}

void TestTalkEndToEnd::bothArrive()
{
    QTRY_COMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
    QVERIFY(Carla.Open(Port));
    Carla.Send({"PROTOCOL", "2.1"});
    QCOMPARE(Carla.Expect("ACK"), QByteArrayList{"ACK"});
    Carla.Send({"LOGIN", "Carla", "secret2"});
    QCOMPARE(Carla.Expect("ACK"), QByteArrayList{"ACK"});
    Carla.Send({"ENTER", "Accueil"});
    QCOMPARE(Carla.Expect("JOINED"), (QByteArrayList{"JOINED", "Accueil"}));
    QCOMPARE(Carla.Expect({"NEW", "Alain"}).value(4), QByteArray("H"));

    QTRY_COMPARE(Chat->NbConnectes->text(), QStringLiteral("2 présents (1 F, 1 H)"));
    QStringList Nicks;
    for (int I = 0; I < Chat->LC_Salon->Count(); ++I) {
        QString Nick, Status, Age, Category, Town, Room;
        SplitEntry(Chat->LC_Salon->ItemText(I), Nick, Status, Age, Category, Town, Room);
        Nicks.append(Nick);
    }
    Nicks.sort();
    QCOMPARE(Nicks, (QStringList{"Alain", "Carla"}));
}

void TestTalkEndToEnd::talkInTheRoom()
{
    Sounds.clear();
    Carla.Send({"WRITE", "P2", "bonjour alain"});
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Carla> bonjour alain"));
    QCOMPARE(Sounds, QList<int>{SoundRoomMention});

    Chat->LigneSaisie->setText(QStringLiteral("salut Carla, ça va ?"));
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    QCOMPARE(Carla.Expect({"RCV-WRITE", "Alain"}), (QByteArrayList{"RCV-WRITE", "Alain", "H", "P0",
                                                                   "salut Carla, \xe7"
                                                                   "a va ?"}));
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Alain> salut Carla, ça va ?"));

    Chat->LigneSaisie->setText(QStringLiteral("/me danse"));
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    QCOMPARE(Carla.Expect({"RCV-WRITE", "Alain"}).value(3), QByteArray("C?"));
}

void TestTalkEndToEnd::talkPrivately()
{
    Sounds.clear();
    Carla.Send({"WRITEPV", "Alain", "P0", "on se parle ?"});
    QTRY_COMPARE(PvTabs.size(), 1);
    TPv *Pv = PvTabs.first();
    QCOMPARE(Chat->Onglets->Caption(Pv->Sheet), QStringLiteral("Carla"));
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    QVERIFY(ImportantTabs.contains(Pv->Sheet));
    QCOMPARE(Sounds, QList<int>{SoundPrivateMessage});
    QCOMPARE(LastLine(Pv->RichEdit), QStringLiteral("Carla> on se parle ?"));

    QTest::mouseClick(Chat->Onglets->Tabs(), Qt::LeftButton, {},
                      Chat->Onglets->Tabs()->tabRect(Chat->Onglets->indexOf(Pv->Sheet)).center());
    QCOMPARE(Chat->Onglets->ActivePage(), Pv->Sheet);
    QVERIFY(Chat->PanneauFctPv->isVisible());
    Chat->LigneSaisie->setText(QStringLiteral("oui"));
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
    QCOMPARE(Carla.Expect({"RCV-WRITEPV", "Alain", "Alain"}),
             (QByteArrayList{"RCV-WRITEPV", "Alain", "Alain", "H", "P0", "oui"}));
    QTRY_COMPARE(LastLine(Pv->RichEdit), QStringLiteral("Alain> oui"));

    QTest::mouseClick(Chat->TerminerPv, Qt::LeftButton);
    QVERIFY(PvTabs.isEmpty());
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    // The dialogue is over on the server too: the next line opens a fresh page.
    Carla.Send({"WRITEPV", "Alain", "P0", "encore moi"});
    QTRY_COMPARE(PvTabs.size(), 1);
    QCOMPARE(LastLine(PvTabs.first()->RichEdit), QStringLiteral("Carla> encore moi"));
}

void TestTalkEndToEnd::arrivalsAndDepartures()
{
    Chat->Notifs->setChecked(true);
    Sounds.clear();
    Carla.Send({"JOIN", "Jardin"});
    QCOMPARE(Carla.Expect("JOINED"), (QByteArrayList{"JOINED", "Jardin"}));
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Carla a quitté le salon."));
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
    Carla.Send({"JOIN", "Accueil"});
    QTRY_COMPARE(LastLine(Chat->Salon), QStringLiteral("Carla a rejoint le salon."));
    QCOMPARE(Sounds, QList<int>{SoundArrival});
    QCOMPARE(Chat->NbConnectes->text(), QStringLiteral("2 présents (1 F, 1 H)"));

    Carla.Close();
    QTRY_COMPARE(Chat->NbConnectes->text(), QStringLiteral("1 présent (0 F, 1 H)"));
}

QTEST_MAIN(TestTalkEndToEnd)
#include "tst_talk_e2e.moc"
