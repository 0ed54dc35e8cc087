#pragma once

#include "PageControl.h"
#include "ui_Chat.h"

#include <QPainter>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

class QFontDialog;
class QMenu;
class QRect;
class QTimer;

// The main window: the room, the private dialogues, the lists, the "Options" tab and the input
// panel. Its creation runs the whole login stage before it is ever shown.
class TChat : public QWidget, public Ui::TChat
{
    Q_OBJECT

public:
    explicit TChat(QWidget *parent = nullptr);
    ~TChat() override;

    QString FontName;
    qint32 RoomCount = 0;
    qint32 RoomMen = 0;
    qint32 RoomWomen = 0;
    qint32 UserCount = 0;
    qint32 UserMen = 0;
    qint32 UserWomen = 0;
    bool JustJoined = false;
    bool SkipRoomListRefresh = false;
    bool SkipUserListRefresh = false;

    QTimer *Timer;
    QMenu *MenuExpulser;
    QMenu *MenuBannir;
    QMenu *MenuFctSalon;
    QMenu *MenuInfosCompte;
    QFontDialog *ChangementPolice;

    // Frame.
    void FormCreate();
    void FormClose();
    void FormResize();
    void TimerTimer();
    void ShowTab(TTabSheet *Tab);
    // The program's own switch (the link's loss): a line typed on the tab it leaves comes back
    // when that tab is shown again.
    void ShowTabKeepingLine(TTabSheet *Tab);
    // The room tab and the private tabs, where the input panel shows.
    bool HasInputLine(const TTabSheet *Page) const;
    void UpdateCaption(const QString &AwayText);
    void OngletsChange();
    void OngletsDrawTab(QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active);
    void URLClicked(const QString &LinkClicked);

    // Lists.
    void RafraichirListeSalonsClick();
    void RafraichirConnectesClick();
    void AddConnectedUser(const QString &Nick, const QString &Age, const QString &Category,
                          const QString &Town, const QString &Room);
    void ConnectedListDone();
    void AddRoom(const QString &Room, const QString &Info);
    void RoomListDone();
    void RejoindreSalonClick();
    void ListeSalonsDrawItem(TSortedListBox *Control, int Index, QPainter *Canvas,
                             const QRect &Rect, TOwnerDrawState State);
    void CreerSalonPublicClick();
    void CreerSalonPvClick();
    void RejoindreSalonPvClick();
    void NomSalon_A_CreerKeyPress();
    void NomSalonPv_A_RejoindreKeyPress();
    void LC_GeneraleClick();
    void LC_GeneraleDrawItem(TSortedListBox *Control, int Index, QPainter *Canvas,
                             const QRect &Rect, TOwnerDrawState State);
    void DialoguerConnecteClick();
    void RejoindreConnecteClick();
    void ProfilConnecteClick();
    // Wires the "Salons" and "Connectés" tabs to their handlers.
    void BindListEvents();

    // Profile view.
    void ShowProfile(const QString &Nick, const QString &Age, const QString &Category,
                     const QString &Town, const QString &Profile);
    void AccountUnknown(const QString &Nick);

    // Room buttons.
    void RefreshRoomButtons();
    void DialoguerClick();
    void IgnorerClick();
    void ProfilClick();
    void InfosCompteClick();
    void AlarmeClick();
    void RefuserPVClick();
    // Wires the room panels' buttons and RefuserPV to their handlers.
    void BindRoomActionEvents();

    // Moderation.
    void SuperIgnorerClick();
    void ModerClick();
    void FctSalonClick();
    void ExpulserSalonClick();
    void BannirSalonClick();
    void ExpulserClick();
    void BannirClick();
    void ExpulserPlusClick();
    void BannirPlusClick();
    void KickWithOption(const QString &Option);
    void BanSelected(int Minutes, bool CloseAccount);
    void M_ModeLockClick();
    void M_ModeUnlockClick();
    void M_ModeMuteClick();
    void M_ModeUnmuteClick();
    void M_ExpulserSalonClick();
    void M_ExpulserSilencieusementClick();
    void M_ExpulserClonesClick();
    void M_ExpulserClonesSeulementClick();
    void M_Ban_5mClick();
    void M_Ban_1hClick();
    void M_Ban_4hClick();
    void M_Ban_12hClick();
    void M_FermerToutCourtClick();
    void M_Ban_4h_FermerClick();
    void M_Ban_12h_FermerClick();
    void M_Ban_48h_FermerClick();
    void M_Ban_7j_FermerClick();
    void M_InfosCompteClick();
    void M_ClonesClick();
    void M_Infos_ClonesClick();
    void EcrireMessageClick();
    void VisibiliteChange();
    void ConsoleClick();
    // Wires the staff's buttons, menus and Options-tab controls to their handlers.
    void BindModerationEvents();

    // Link and away.
    void DeconnexionClick();
    void ReconnexionClick();
    void BoutonRepondeurClick();
    // Send, disconnect and the two list refreshes: usable only while the link is up.
    void EnableLinkControls(bool Enabled);
    // Wires the connection panel and the away button to their handlers.
    void BindLinkEvents();

    // Options tab.
    void NouveauThemeClick();
    void BrouillonClick();
    void ToujoursVisibleClick();
    void ChangerPoliceClick();
    void ReglerSonsClick();
    void EnregistrerClick();
    void NettoyerClick();
    void NettoyerInfosClick();
    // Wires the Options tab's toggles and buttons and the input panel's save and clear buttons.
    void BindOptionsEvents();

    // Room, sending, private tabs
    void RoomJoined(const QString &Room);
    void MemberJoined(const QString &Nick, const QString &Status, const QString &Age,
                      const QString &Category, const QString &Town);
    void MemberChanged(const QString &Nick, const QString &Status);
    void MemberLeft(const QString &Nick);
    void UpdateRoomCount();
    void RoomMessage(const QString &Sender, const QString &Category, const QString &StyleCode,
                     const QString &Text);
    void InfoMessage(const QString &Text);
    void LC_SalonClick();
    void LC_SalonDrawItem(TSortedListBox *Control, int Index, QPainter *Canvas, const QRect &Rect,
                          TOwnerDrawState State);
    void EnvoyerClick();
    void LigneSaisieKeyPress();
    void CouleurStyleChange();
    void TerminerPvClick();
    void IgnorerPvClick();
    void ProfilPvClick();
    // Upper case of the letters a to z only; every other character stays as it is.
    static QString UpperCase(const QString &Text);
    // Wires the room list, the input panel and the private panel to their handlers.
    void BindTalkEvents();
    // The style letter and colour character of a line; Action for a "/me " line.
    QString StyleCode(bool Action) const;
    // The slash command in Line (its leading "/" included); false when its line was refused or
    // dropped.
    bool ExecuteCommand(QString Line);

protected:
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void BuildMenus();
    void BindFrameEvents();
    void ReadSettings();
    void WriteSettings();
    void PlaceFloatingPanels();
    void LayOutAdminControls();
    // What the input line of Page starts with: the line set aside for it, or nothing.
    QString TakeKeptLine(const TTabSheet *Page);

    QPointer<TTabSheet> KeptLineTab;
    QString KeptLine;
};

// The main window, from the moment it exists.
extern TChat *Chat;

// Room buttons: a disabled button shows no hint.
void SetButtonHint(QToolButton *Button, const QString &Text);

// Runs Request, one guarded request of ChatLink, and tells whether its line went out. When it did
// not, a box of Owner with that caption says NotSent, unless the request guard has already warned
// that an answer is due.
bool SendOrTell(const std::function<bool()> &Request, QWidget *Owner, const QString &Caption,
                const QString &NotSent);
