// Server bytes into the connection object with the main window shown: every modal window the
// lines open is answered (and its event loop reads the socket again, as a real one does), the
// one-second tick runs between reads, a lost connection comes back when the client reconnects.
// The sanitizers watch every step; after each input the private pages and the tab marks must
// still describe the window.
#include "Application.h"
#include "BufferSocket.h"
#include "FuzzApplication.h"
#include "FuzzInput.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "Shell.h"
#include "U_Chat.h"
#include "U_ReglagesSons.h"

#include <QSet>
#include <QTimer>

namespace {

constexpr int MaxDepth = 8;
constexpr int ReconnectTicks = 31;

BufferSocket *Socket = nullptr;

// ChatLink reads from a buffer instead of the network, wired as its own socket is.
void GiveChatLinkABufferSocket()
{
    Socket = new BufferSocket;
    Socket->keepSent = false; // what the client writes is not looked at here
    TClientSocket *Own = ChatLink->ClientSocket;
    Own->disconnect(ChatLink);
    delete Own;
    ChatLink->ClientSocket = Socket;
    Socket->setParent(ChatLink);
    QObject::connect(Socket, &TClientSocket::OnConnect, ChatLink, &TPNXSocketBase::SocketConnect);
    QObject::connect(Socket, &TClientSocket::OnDisconnect, ChatLink,
                     &TPNXSocketBase::SocketDisconnect);
    QObject::connect(Socket, &TClientSocket::OnRead, ChatLink, &TPNXSocketBase::SocketRead);
    QObject::connect(Socket, &TClientSocket::OnError, ChatLink, &TPNXSocketBase::SocketError);
}

class TClientRun
{
public:
    explicit TClientRun(FuzzInput &Input) : Input(Input)
    {
        SetModalHook([this](QWidget *) { return ModalShown(); });
        SetTerminateHook([this] { Ended = true; });
    }
    ~TClientRun()
    {
        SetModalHook([](QWidget *) { return int(mrCancel); });
        SetTerminateHook([] {});
    }

    void Run()
    {
        Reset();
        Connect();
        while (!Input.atEnd() && !Ended) {
            BetweenReads();
            if (!FeedNext())
                break;
        }
        CheckWindow();
    }

private:
    // The window as it stands once the user is in, with nothing open, listed or written.
    void Reset()
    {
        ChatLink->Connected = false; // no loss to report for the last input's connection
        Socket->Close();
        while (!PvTabs.isEmpty())
            ClosePvTab(Chat->Onglets->Caption(PvTabs.first()->Sheet));
        Chat->ShowTab(Chat->OngletSalon);
        NewTabs.clear();
        ImportantTabs.clear();
        for (TPNXRichEdit *Pane : {Chat->Salon, Chat->Infos})
            Pane->Clear();
        Chat->LC_Salon->Clear();
        Chat->LC_Generale->Clear();
        Chat->ListeSalons->Clear();
        Chat->RoomCount = Chat->RoomMen = Chat->RoomWomen = 0;
        Chat->BoutonRepondeur->setChecked(false);
        Chat->RefuserPV->setChecked(false);
        Chat->Deconnexion->show();
        Chat->EnableLinkControls(true);
        ChatLink->Nick = QStringLiteral("Al");
        ChatLink->Password = QStringLiteral("secret");
        ChatLink->AccountCategory = Input.oneIn(2) ? QChar(u'A') : QChar(u'H');
        ChatLink->RoomModerator = Input.oneIn(2);
        ChatLink->Reconnecting = false;
        ChatLink->ReconnectAttempts = 0;
        ChatLink->SilentDisconnect = false;
        ChatLink->IdleTicks = 0;
        ChatLink->AwayText.clear();
        ChatLink->CurrentRoom = QStringLiteral("salon");
        ChatLink->AwaitingAck = ChatLink->AwaitingInfo = ChatLink->Enumerating = false;
    }

    // Either logged in already, or a fresh connection whose greeting is due.
    void Connect()
    {
        if (Input.oneIn(2))
            ChatLink->Connect();
        Socket->connectNow();
    }

    void BetweenReads()
    {
        switch (Input.choose(16)) {
        case 0:
            ChatLink->Tick();
            break;
        case 1:
            for (int Tick = 0; Tick < ReconnectTicks; ++Tick)
                ChatLink->Tick();
            break;
        case 2:
            Chat->LigneSaisie->setText(QStringLiteral("salut"));
            Chat->EnvoyerClick();
            break;
        default:
            break;
        }
    }

    // The next read; a connection that was lost first comes back when the client tries again.
    bool FeedNext()
    {
        if (!ChatLink->Connected) {
            if (Depth > 0)
                return true;
            for (int Tick = 0; Tick < ReconnectTicks && !Socket->isOpen(); ++Tick)
                ChatLink->Tick();
            if (!Socket->isOpen())
                return false; // the user left by hand: nothing comes any more
            Socket->connectNow();
        }
        const QByteArray Chunk = Input.nextChunk();
        if (Chunk.isEmpty())
            return true;
        ++Depth;
        Socket->feed(Chunk);
        --Depth;
        return true;
    }

    int ModalShown()
    {
        if (Depth < MaxDepth && Input.oneIn(3))
            FeedNext();
        static const int Answers[] = {mrOk, mrCancel, mrYes, mrNo};
        return Answers[Input.choose(4)];
    }

    static void CheckWindow()
    {
        QSet<QString> Partners;
        for (const TPv *Pv : PvTabs) {
            const QString Partner = Chat->Onglets->Caption(Pv->Sheet);
            if (Chat->Onglets->indexOf(Pv->Sheet) < 0)
                fuzzFailure("a private page that is not in the window", Partner, QString());
            if (Partners.contains(Partner))
                fuzzFailure("two private pages for one partner", Partner, Partner);
            Partners.insert(Partner);
        }
        for (TTabSheet *Page : NewTabs) {
            if (ImportantTabs.contains(Page))
                fuzzFailure("a page marked both new and important", QString(), QString());
        }
        for (const QList<TTabSheet *> *Marks : {&NewTabs, &ImportantTabs}) {
            for (TTabSheet *Page : *Marks) {
                if (Chat->Onglets->indexOf(Page) < 0)
                    fuzzFailure("a mark on a page that is gone", QString(), QString());
            }
        }
    }

    FuzzInput &Input;
    int Depth = 0;
    bool Ended = false;
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    StartFuzzApplication("fuzz_client");
    SetShellHook([](const QUrl &) {});
    SetSoundHook([](int, const QString &) {});
    SetTerminateHook([] {});
    GiveChatLinkABufferSocket();
    // Past the login stage: the login and personal-space windows are answered OK.
    SetModalHook([](QWidget *) { return int(mrOk); });
    new TChat;
    Chat->Timer->stop();
    Chat->resize(692, 393);
    Chat->show();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *Data, size_t Size)
{
    FuzzInput Input(Data, Size);
    TClientRun(Input).Run();
    return 0;
}
