// The main window's frame: the start-up with the login stage, the settings, the caption, the
// pages and the panels that follow them, the one-second timer and the clicked links.
#include "U_Chat.h"

#include "Application.h"
#include "DisplayOptions.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXOptions.h"
#include "PNXSocket.h"
#include "PlainText.h"
#include "Shell.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFontDialog>
#include <QMenu>
#include <QTimer>
#include <utility>

TChat *Chat = nullptr;

namespace {

// The input panel's place at the design size of the window: it keeps its distances to the left,
// right and bottom edges; the private panel sits 7 pixels right of it, at its top.
constexpr int TexteLeft = 20;
constexpr int TexteRightGap = 692 - (20 + 485);
constexpr int TexteBottomGap = 393 - 294;
constexpr int PvGap = 7;

const QString Caption = QStringLiteral("Parlenox 2.7 - ");

QString Toggle(const QAbstractButton *Button)
{
    return Button->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
}

bool IsSetting(const char *Key, const char *Value)
{
    return ReadSetting(QString::fromUtf8(Key), QString()) == QLatin1String(Value);
}

// The index stored under Key when it converts to a number that the list holds.
bool ReadIndex(const QString &Key, const QComboBox *List, int &Index)
{
    bool IsNumber = false;
    const int Value = ReadSetting(Key, QString()).toInt(&IsNumber, 10);
    if (!IsNumber)
        return false;
    if (Value >= 0 && Value < List->count())
        Index = Value;
    return true;
}

} // namespace

TChat::TChat(QWidget *parent) : QWidget(parent), Timer(new QTimer(this))
{
    Chat = this;
    Q_INIT_RESOURCE(client);
    setupUi(this);
    CentreOnScreen(this);
    Timer->setInterval(1000);
    ChangementPolice = new QFontDialog(this);
    ChangementPolice->setOptions(QFontDialog::DontUseNativeDialog);
    Onglets->SetTabHeight(25);
    BuildMenus();
    BindFrameEvents();
    BindTalkEvents();
    BindLinkEvents();
    BindListEvents();
    BindRoomActionEvents();
    BindModerationEvents();
    BindOptionsEvents();
    SetDisplayOptions(
        {[this] { return Heure->isChecked(); }, [this] { return Brouillon->isChecked(); }});
    FormCreate();
}

// The window only goes with the process; tests make and drop several. Its private pages and their
// records go with it, as children.
TChat::~TChat()
{
    ForgetTabMarks(Onglets);
    // The line writers read the toggles of the window made last.
    if (Chat == this) {
        SetDisplayOptions({});
        Chat = nullptr;
    }
}

void TChat::BuildMenus()
{
    MenuInfosCompte = new QMenu(this);
    MenuInfosCompte->setObjectName(QStringLiteral("MenuInfosCompte"));
    MenuInfosCompte->addActions({M_Profil, N4, M_InfosCompte, M_Clones, M_Infos_Clones});

    MenuFctSalon = new QMenu(this);
    MenuFctSalon->setObjectName(QStringLiteral("MenuFctSalon"));
    MenuFctSalon->addActions({M_ModeLock, M_ModeUnlock, N3, M_ModeMute, M_ModeUnmute});

    MenuExpulser = new QMenu(this);
    MenuExpulser->setObjectName(QStringLiteral("MenuExpulser"));
    MenuExpulser->addActions({M_ExpulserSalon, N1, M_Expulser, M_ExpulserSilencieusement, N2,
                              M_ExpulserClones, M_ExpulserClonesSeulement});

    MenuBannir = new QMenu(this);
    MenuBannir->setObjectName(QStringLiteral("MenuBannir"));
    QMenu *Bannir = MenuBannir->addMenu(QStringLiteral("Bannir (IP + compte)"));
    Bannir->setObjectName(QStringLiteral("M_Bannir"));
    Bannir->addActions({M_Ban_5m, M_Ban_20m, M_Ban_1h, M_Ban_4h, M_Ban_12h});
    QMenu *Fermer = MenuBannir->addMenu(QStringLiteral("Fermer compte"));
    Fermer->setObjectName(QStringLiteral("M_FermerCompte"));
    Fermer->addActions({M_FermerToutCourt, M_FermerCompteSep, M_Ban_4h_Fermer, M_Ban_12h_Fermer,
                        M_Ban_48h_Fermer, M_Ban_7j_Fermer});
}

void TChat::BindFrameEvents()
{
    connect(Timer, &QTimer::timeout, this, &TChat::TimerTimer);
    connect(Onglets, &TPageControl::Change, this, &TChat::OngletsChange);
    Onglets->SetOnDrawTab([this](QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active) {
        OngletsDrawTab(Canvas, Rect, TabIndex, Active);
    });
    for (TPNXRichEdit *Pane : {Infos, Salon})
        connect(Pane, &TPNXRichEdit::OnLinkClicked, this,
                [this](QObject *, const QString &Link) { URLClicked(Link); });
    // A list's click also comes with every selection the user moves, mouse or keyboard.
    connect(LC_Salon, &TSortedListBox::OnClick, this, &TChat::LC_SalonClick);
    connect(LC_Generale, &TSortedListBox::OnClick, this, &TChat::LC_GeneraleClick);
}

// ---- Start-up

void TChat::FormCreate()
{
    ReadSettings();

    Connexion = new TConnexion(this);
    EspacePerso = new TEspacePerso(this);
    if (ShowModal(Connexion) != mrOk) {
        TerminateProgram();
        return;
    }
    delete Connexion.data();
    if (ShowModal(EspacePerso) != mrOk) {
        TerminateProgram();
        return;
    }
    delete EspacePerso.data();

    QApplication::setApplicationName(QStringLiteral("PNX - [") + ChatLink->Nick + QLatin1Char(']'));
    UpdateCaption(QString());
    PlaceFloatingPanels();
    if (ChatLink->IsAdmin())
        LayOutAdminControls();
    if (NouveauTheme->isChecked())
        NouveauThemeClick();
    SkipRoomListRefresh = false;
    SkipUserListRefresh = false;
    Timer->start();
}

void TChat::ReadSettings()
{
    FontName = ReadSetting(QStringLiteral("Police"), QStringLiteral("Verdana"));
    if (!FontName.isEmpty()) {
        QFont Font = Infos->font();
        Font.setFamily(FontName);
        Infos->setFont(Font);
    }
    QFont RoomFont = Salon->font();
    RoomFont.setFamily(Infos->font().family());
    Salon->setFont(RoomFont);

    Couleur->setCurrentIndex(0);
    Style->setCurrentIndex(0);
    Visibilite->setCurrentIndex(1);
    // "Style" is only read once "Couleur" has been read as a number.
    int Index = 0;
    if (ReadIndex(QStringLiteral("Couleur"), Couleur, Index)) {
        Couleur->setCurrentIndex(Index);
        Index = 0;
        if (ReadIndex(QStringLiteral("Style"), Style, Index))
            Style->setCurrentIndex(Index);
    }

    if (IsSetting("Brouillon", "1"))
        Brouillon->setChecked(true);
    if (IsSetting("Notifs", "1"))
        Notifs->setChecked(true);
    if (IsSetting("Heure", "1"))
        Heure->setChecked(true);
    if (IsSetting("AutoAway", "0"))
        AutoAway->setChecked(false);
    if (IsSetting("Thème", "0"))
        NouveauTheme->setChecked(false);
}

// The administrators' panel takes the place of the members' one; the Options tab shows their
// controls.
void TChat::LayOutAdminControls()
{
    EcrireMessage->show();
    Visibilite->show();
    Console->show();
    PanneauFctU->hide();
    PanneauFctA->show();
}

// ---- Closing

void TChat::closeEvent(QCloseEvent *event)
{
    FormClose();
    QWidget::closeEvent(event);
}

void TChat::FormClose()
{
    WriteSettings();
    ChatLink->Quit();
}

void TChat::WriteSettings()
{
    WriteSetting(QStringLiteral("Couleur"), QString::number(Couleur->currentIndex()));
    WriteSetting(QStringLiteral("Style"), QString::number(Style->currentIndex()));
    WriteSetting(QStringLiteral("Notifs"), Toggle(Notifs));
    WriteSetting(QStringLiteral("Heure"), Toggle(Heure));
    WriteSetting(QStringLiteral("Brouillon"), Toggle(Brouillon));
    WriteSetting(QStringLiteral("Thème"), Toggle(NouveauTheme));
    WriteSetting(QStringLiteral("Police"), FontName);
    WriteSetting(QStringLiteral("AutoAway"), Toggle(AutoAway));
}

// ---- Caption, pages and panels

void TChat::UpdateCaption(const QString &AwayText)
{
    QString Text = Caption + ChatLink->Nick;
    if (!Envoyer->isEnabled())
        Text += QStringLiteral(" [Déconnecté]");
    else if (!AwayText.isEmpty())
        Text += QStringLiteral(" (") + AwayText + QLatin1Char(')');
    setWindowTitle(PlainWindowTitle(Text));
}

void TChat::ShowTab(TTabSheet *Tab)
{
    Onglets->SetActivePage(Tab);
    OngletsChange();
}

void TChat::ShowTabKeepingLine(TTabSheet *Tab)
{
    TTabSheet *Left = Onglets->ActivePage();
    if (Left != Tab && HasInputLine(Left) && !LigneSaisie->text().isEmpty()) {
        KeptLineTab = Left;
        KeptLine = LigneSaisie->text();
    }
    ShowTab(Tab);
}

bool TChat::HasInputLine(const TTabSheet *Page) const
{
    return Page != OngletListeSalons && Page != OngletListeConnectes && Page != OngletOptions;
}

QString TChat::TakeKeptLine(const TTabSheet *Page)
{
    if (!KeptLineTab || KeptLineTab.data() != Page)
        return QString();
    KeptLineTab = nullptr;
    return std::exchange(KeptLine, QString());
}

void TChat::OngletsChange()
{
    TTabSheet *Page = Onglets->ActivePage();
    const bool OnListOrOptions = !HasInputLine(Page);
    PanneauTexte->setVisible(!OnListOrOptions);
    PanneauFctPv->setVisible(!OnListOrOptions && Page != OngletSalon);
    if (!OnListOrOptions) {
        LigneSaisie->setText(TakeKeptLine(Page));
        LigneSaisie->setFocus();
    }
    if (Page == OngletListeSalons) {
        if (SkipRoomListRefresh)
            SkipRoomListRefresh = false;
        else if (RafraichirListeSalons->isEnabled())
            RafraichirListeSalonsClick();
    } else if (Page == OngletListeConnectes) {
        if (SkipUserListRefresh)
            SkipUserListRefresh = false;
        else if (RafraichirConnectes->isEnabled())
            RafraichirConnectesClick();
    }
}

void TChat::OngletsDrawTab(QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active)
{
    DrawTab(Canvas, Rect, TabIndex, Active);
}

void TChat::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    PlaceFloatingPanels();
    FormResize();
}

void TChat::FormResize()
{
    update();
    // The private pages are those of the main window, the one made last.
    if (Chat == this)
        ResizePvEdits();
}

// The two panels float over the pages, outside the window's layout.
void TChat::PlaceFloatingPanels()
{
    PanneauTexte->move(TexteLeft, height() - TexteBottomGap);
    PanneauTexte->resize(width() - TexteLeft - TexteRightGap, PanneauTexte->height());
    PanneauFctPv->move(PanneauTexte->x() + PanneauTexte->width() + PvGap, PanneauTexte->y());
    PanneauTexte->raise();
    PanneauFctPv->raise();
}

void TChat::TimerTimer()
{
    ChatLink->Tick();
}

void TChat::URLClicked(const QString &LinkClicked)
{
    OpenWebAddress(LinkClicked);
}
