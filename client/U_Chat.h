#pragma once

#include "PageControl.h"
#include "ui_Chat.h"

#include <QPainter>
#include <QPointer>
#include <QString>
#include <QWidget>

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
    void UpdateCaption(const QString &AwayText);
    void OngletsChange();
    void OngletsDrawTab(QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active);
    void URLClicked(const QString &LinkClicked);

    // Lists.
    void RafraichirListeSalonsClick();
    void RafraichirConnectesClick();

    // Room buttons.
    void RefreshRoomButtons();

    // Options tab.
    void NouveauThemeClick();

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
    // The slash command in Line (its leading "/" included).
    void ExecuteCommand(QString Line);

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
};

// The main window, from the moment it exists.
extern TChat *Chat;
