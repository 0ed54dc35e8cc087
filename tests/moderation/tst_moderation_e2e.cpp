// An administrator's client (this process, logged in through its own windows) and a member on a
// raw socket, both on pnx-testserver: the staff's buttons reach the server, and what it answers
// comes back into the lists, the buttons and the Options pane.
#include "ModalAnswerer.h"
#include "TempSettings.h"
#include "WaitFor.h"

#include "ListeConnectes.h"
#include "Modal.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EcrireOptions.h"
#include "U_EspacePerso.h"
#include "U_ReglagesSons.h"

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

// The member: speaks the line protocol itself, driven by the event loop.
class Member : public QObject
{
public:
    bool Open(quint16 Port)
    {
        connect(&Socket, &QTcpSocket::readyRead, this, [this] { Read(); });
        Socket.connectToHost(QHostAddress::LocalHost, Port);
        return !Expect({"ACK"}).isEmpty();
    }

    void Send(const QByteArrayList &Fields)
    {
        Socket.write(Fields.join('\t') + "\r\n");
        Socket.flush();
    }

    // The first line not yet taken that begins with Head; empty when none comes in time.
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

    bool Closed()
    {
        return waitUntil([this] { return Socket.state() == QAbstractSocket::UnconnectedState; });
    }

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

int AnswerLogin(QWidget *Window)
{
    auto *Login = qobject_cast<TConnexion *>(Window);
    if (!Login)
        return mrCancel;
    Login->TimerTimer();
    if (!waitUntil([Login] { return Login->Entrer->isEnabled(); }))
        return mrCancel;
    Login->Pseudo->setText(QStringLiteral("root"));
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

// Selects Carla as a click in the list would, once the server's lines have listed her.
bool SelectCarla()
{
    return waitUntil([] {
        for (int I = 0; I < Chat->LC_Salon->Count(); ++I) {
            QString Nick, Status, Age, Category, Town, Room;
            SplitEntry(Chat->LC_Salon->ItemText(I), Nick, Status, Age, Category, Town, Room);
            if (Nick == QLatin1String("Carla")) {
                Chat->LC_Salon->SetItemIndex(I);
                Chat->LC_SalonClick();
                return true;
            }
        }
        return false;
    });
}

} // namespace

class TestModerationEndToEnd : public QObject
{
    Q_OBJECT

    QTemporaryDir Folder;
    QProcess Server;
    quint16 Port = 0;
    TempSettings *Settings = nullptr;
    ModalAnswerer *Answers = nullptr;
    QList<int> Sounds;
    Member Carla;

private slots:
    void initTestCase();
    void cleanupTestCase();
    void memberArrives();
    void superIgnore();
    void appointModerator();
    void alarmReachesTheAdministrator();
    void messageForEverybody();
    void expel();
};

void TestModerationEndToEnd::initTestCase()
{
    QFile Accounts(Folder.filePath(QStringLiteral("accounts.txt")));
    QVERIFY(Accounts.open(QIODevice::WriteOnly));
    Accounts.write("root\tsecret1\tA\t1\t1\t40\tH\tParis\tadmin\n"
                   "Carla\tsecret2\tF\t1\t1\t25\tF\tLyon\tsalut\n");
    Accounts.close();
    Server.start(QStringLiteral(PNX_TESTSERVER),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--accounts"),
                  Accounts.fileName()});
    QVERIFY(Server.waitForStarted());
    QVERIFY(waitUntil([this] { return Server.canReadLine(); }));
    const QByteArray Listening = Server.readLine().trimmed();
    Port = quint16(Listening.mid(Listening.lastIndexOf(':') + 1).toUInt());
    QVERIFY(Port != 0);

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
    QVERIFY(ChatLink->IsAdmin());
    QVERIFY(Chat->PanneauFctA->isVisible());
    QTRY_COMPARE(Chat->Onglets->Caption(Chat->OngletSalon), QStringLiteral("Accueil"));
}

void TestModerationEndToEnd::cleanupTestCase()
{
    SetSoundHook(nullptr);
    ChatLink->Disconnect();
    delete Answers;
    delete Settings;
    Server.terminate();
    Server.waitForFinished();
}

void TestModerationEndToEnd::memberArrives()
{
    QVERIFY(Carla.Open(Port));
    Carla.Send({"PROTOCOL", "2.1"});
    QVERIFY(!Carla.Expect({"ACK"}).isEmpty());
    Carla.Send({"LOGIN", "Carla", "secret2"});
    QVERIFY(!Carla.Expect({"ACK"}).isEmpty());
    Carla.Send({"ENTER", "Accueil"});
    QVERIFY(!Carla.Expect({"JOINED", "Accueil"}).isEmpty());
    QVERIFY(SelectCarla());
    QCOMPARE(Chat->Expulser->toolTip(), QStringLiteral("Expulser Carla"));
}

void TestModerationEndToEnd::superIgnore()
{
    QVERIFY(SelectCarla());
    Chat->SuperIgnorer->click();
    QTRY_COMPARE(LastInfo(), QStringLiteral("Carla a été super-ignoré par root."));
    QVERIFY(SelectCarla());
    QCOMPARE(GetSelectedStatus(Chat->LC_Salon), QStringLiteral("i"));
    QCOMPARE(Chat->SuperIgnorer->toolTip(), QStringLiteral("Annuler le SI de Carla"));

    Chat->SuperIgnorer->click();
    QTRY_COMPARE(LastInfo(), QStringLiteral("Le super-ignore de Carla a été levé par root."));
}

void TestModerationEndToEnd::appointModerator()
{
    QVERIFY(SelectCarla());
    QCOMPARE(Chat->ModerA->toolTip(), QStringLiteral("Nommer Carla modérateur"));
    Chat->ModerA->click();
    QVERIFY(!Carla.Expect({"NEW", "Carla", "N", "25", "M"}).isEmpty());
    QTRY_VERIFY(SelectCarla() && GetSelectedCategory(Chat->LC_Salon) == QLatin1String("M"));
    QCOMPARE(Chat->ModerA->toolTip(), QStringLiteral("Retirer les droits de Carla"));
    Chat->ModerA->click();
    QTRY_VERIFY(SelectCarla() && GetSelectedCategory(Chat->LC_Salon) == QLatin1String("F"));
}

void TestModerationEndToEnd::alarmReachesTheAdministrator()
{
    Sounds.clear();
    Carla.Send({"ALARM"});
    QTRY_COMPARE(LastInfo(),
                 QStringLiteral("Alerte ! Carla signale un problème dans le salon Accueil."));
    QCOMPARE(Sounds, QList<int>{SoundAdminAlert});
}

void TestModerationEndToEnd::messageForEverybody()
{
    Answers->expect([this](QWidget *Window) {
        auto *Dialog = qobject_cast<TEcrireOptions *>(Window);
        if (!Dialog)
            return int(mrCancel);
        Answers->expect(mrYes); // the confirmation
        Dialog->Message->setText(QStringLiteral("Maintenance à minuit"));
        Dialog->ATous->setChecked(true);
        Dialog->OK->click();
        return Dialog->result();
    });
    Chat->EcrireMessage->click();
    QVERIFY(!Carla.Expect({"MSG", "[Infos] root > Maintenance \xe0 minuit"}).isEmpty());
    QTRY_COMPARE(LastInfo(), QStringLiteral("[Infos] root > Maintenance à minuit"));
}

void TestModerationEndToEnd::expel()
{
    QVERIFY(SelectCarla());
    Chat->Expulser->click();
    QVERIFY(!Carla.Expect({"CLOSE"}).isEmpty());
    QVERIFY(Carla.Closed());
    QTRY_COMPARE(Chat->LC_Salon->Count(), 1);
    QCOMPARE(LastInfo(), QStringLiteral("Carla a été éjecté par root."));
    QVERIFY(!Chat->Expulser->isEnabled());
}

QTEST_MAIN(TestModerationEndToEnd)
#include "tst_moderation_e2e.moc"
