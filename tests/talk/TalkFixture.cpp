/*
 * Runs the real chat window and its link against a scripted server inside one test process.
 * Construction points the settings at that server, replaces sound playing with a record and
 * answers the opening windows; Connect() then brings the link to the state of a logged-in user.
 * Tests put server lines in through Feed() and collect what the client sends through SentBy(),
 * which uses a marker line to know that everything has arrived. Reset() returns the shared window
 * to a known state between cases.
 */
#include "TalkFixture.h"

#include "ClientSocket.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_ReglagesSons.h"
#include "WaitFor.h"

#include <QTest>
#include <QTimer>

namespace {

const QByteArray Marker = "PNX-TEST-MARK";

TCharStyle LastStyle(TPNXRichEdit *Edit)
{
    // The last character's style stands for the whole last line; the edit must hold some text.
    return Edit->StyleAt(Edit->Lines().Length() - 1);
}

} // namespace

TalkFixture::TalkFixture()
{
    Settings.set(QStringLiteral("Proxy"), Server.endpoint());
    Settings.set(QStringLiteral("Son"), QStringLiteral("1"));
    // Every event gets a file, because one without a file plays nothing and would never reach the
    // hook.
    for (int Event = 0; Event < SoundEventCount; ++Event)
        Settings.set(QStringLiteral("Son_0") + QString::number(Event),
                     QStringLiteral("/nonexistent/son%1.wav").arg(Event));
    SetSoundHook([this](int Event, const QString &) { Sounds.append(Event); });

    Answers.expect(mrOk); // the login window
    Answers.expect(mrOk); // the personal space
    new TChat;
    // The timer is stopped so that nothing it drives can happen in the middle of a case.
    Chat->Timer->stop();
    Chat->resize(692, 393);
    Chat->show();
    QVERIFY(QTest::qWaitForWindowExposed(Chat));
}

TalkFixture::~TalkFixture()
{
    SetSoundHook(nullptr);
    ChatLink->Disconnect();
}

bool TalkFixture::Connect()
{
    // Both ends must agree: the client's flag alone may still be set when the server has lost the
    // connection.
    if (ChatLink->Connected && Server.hasClient())
        return true;
    ChatLink->Connect();
    if (!Server.waitForClient() || !waitUntil([] { return ChatLink->Connected; }))
        return false;
    // The link stands as it does once the user is in: the server's greeting taken, so that no
    // later ACK or NAK counts as one, and nothing due. The greeting's reply is not sent (the
    // link is not up for it), since the rest of the handshake is not played out.
    ChatLink->Connected = false;
    Feed(QStringLiteral("ACK"));
    ChatLink->Connected = true;
    ChatLink->AwaitingAck = false;
    ChatLink->AwaitingInfo = false;
    ChatLink->Enumerating = false;
    return true;
}

bool TalkFixture::LoseLink()
{
    Server.closeClient();
    return waitUntil([] { return !ChatLink->Connected; });
}

bool TalkFixture::Restore()
{
    if (!Connect())
        return false;
    Chat->EnableLinkControls(true);
    Chat->ShowTab(Chat->OngletSalon);
    return true;
}

void TalkFixture::Reset()
{
    // Closing a tab changes PvTabs, so the first one is taken each time instead of walking the
    // list.
    while (!PvTabs.isEmpty())
        ClosePvTab(Chat->Onglets->Caption(PvTabs.first()->Sheet));
    Chat->ShowTab(Chat->OngletSalon);
    NewTabs.clear();
    ImportantTabs.clear();
    ChatLink->Nick = QStringLiteral("Al");
    ChatLink->AwaitingAck = false;
    ChatLink->AwaitingInfo = false;
    ChatLink->Enumerating = false;
    Chat->LC_Salon->Clear();
    Chat->RoomCount = 0;
    Chat->RoomMen = 0;
    Chat->RoomWomen = 0;
    Chat->JustJoined = false;
    Chat->NbConnectes->clear();
    Chat->Salon->Clear();
    Chat->Infos->Clear();
    Chat->Notifs->setChecked(false);
    Chat->Style->setCurrentIndex(0);
    Chat->Couleur->setCurrentIndex(0);
    Chat->Visibilite->setCurrentIndex(1);
    Chat->RefuserPV->setChecked(false);
    Chat->LigneSaisie->clear();
    // The records are emptied last, so that sounds or lines caused by the steps above do not count
    // for the next case.
    Sounds.clear();
    Server.clear();
}

void TalkFixture::Feed(const QString &Line)
{
    TCommBloc Bloc;
    const QStringList Fields = Line.split(QLatin1Char('\t'));
    // A block holds at most six fields. With eight, the first five are kept apart and the last
    // three are joined again with tabs in the sixth.
    Bloc.Count = int(qMin<qsizetype>(Fields.size(), 6));
    for (int I = 0; I < Bloc.Count; ++I)
        Bloc.Fields[I] = I < 5 ? Fields[I] : Fields.mid(5).join(QLatin1Char('\t'));
    ChatLink->CommandReceived(Bloc);
}

bool TalkFixture::WaitForMarker()
{
    // Written straight to the socket, it comes after everything sent before it and leaves
    // LastCommand alone, so an answer still due matches its own request.
    ChatLink->ClientSocket->SendText(QString::fromLatin1(Marker) + QStringLiteral("\r\n"));
    if (waitUntil([this] { return Server.lastLine() == Marker; }))
        return true;
    QTest::qFail("the marker line did not arrive", __FILE__, __LINE__);
    return false;
}

QByteArrayList TalkFixture::SentBy(const std::function<void()> &Action)
{
    // The first marker flushes lines still on their way from earlier steps. The record is cleared
    // again before the action, otherwise the second wait would end at once on the old marker.
    Server.clear();
    if (!WaitForMarker())
        return {};
    Server.clear();
    Action();
    if (!WaitForMarker())
        return {};
    QByteArrayList Lines = Server.lines();
    // The last line is the marker itself, not something the action sent.
    Lines.removeLast();
    return Lines;
}

QByteArrayList TalkFixture::SentWith(TLink Link, const std::function<void()> &Action)
{
    if (Link == Down) {
        // A failure is returned as a line of text, so it shows up in the caller's comparison with
        // the expected lines.
        if (!LoseLink())
            return {"the link stayed up"};
        Action();
        if (!Restore())
            return {"the link did not come back"};
        return SentBy([] {});
    }
    // The flag is set only for AnswerDue and cleared afterwards, so the next call does not inherit
    // it.
    ChatLink->AwaitingInfo = Link == AnswerDue;
    const QByteArrayList Lines = SentBy(Action);
    ChatLink->AwaitingInfo = false;
    return Lines;
}

void TalkFixture::Type(const QString &Line)
{
    Chat->LigneSaisie->setText(Line);
    QTest::keyClick(Chat->LigneSaisie, Qt::Key_Return);
}

QString LastLine(TPNXRichEdit *Edit)
{
    if (Edit->LineCount() == 0)
        return QString();
    const QString Text = Edit->LineText(Edit->LineCount() - 1);
    // Only one leading space is removed; further ones belong to the text.
    return Text.startsWith(QLatin1Char(' ')) ? Text.mid(1) : Text;
}

QColor LastColour(TPNXRichEdit *Edit)
{
    const TCharStyle Style = LastStyle(Edit);
    // An invalid QColor means that the text has no colour of its own.
    return Style.HasColour ? ToQColor(Style.Colour) : QColor();
}

bool LastBold(TPNXRichEdit *Edit)
{
    return LastStyle(Edit).Bold;
}

int LineCount(TPNXRichEdit *Edit)
{
    return Edit->LineCount();
}

void TalkTestCase::initTestCase()
{
    // One fixture serves all the cases of the class, since it carries a whole window and a
    // connection.
    F = new TalkFixture;
    QVERIFY(F->Connect());
}

void TalkTestCase::cleanupTestCase()
{
    delete F;
    F = nullptr;
}
