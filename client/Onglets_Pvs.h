#pragma once

#include "PageControl.h"

#include <QList>
#include <QObject>
#include <QString>

class QLabel;
class QPainter;
class QRect;
class TPNXRichEdit;

// One open private dialogue: its page, whose caption is the partner's nick, the title on it and
// the pane of the conversation. The record belongs to its page: it goes when the page goes,
// whether the tab is closed or its main window is, and takes itself out of PvTabs.
class TPv : public QObject
{
public:
    explicit TPv(TTabSheet *Page);
    ~TPv() override;

    TTabSheet *Sheet = nullptr;
    QLabel *TitleLabel = nullptr;
    TPNXRichEdit *RichEdit = nullptr;
};

// Pages whose tab shows news the user has not looked at; a page is in at most one of them and the
// page shown is in neither.
extern QList<TTabSheet *> NewTabs;
extern QList<TTabSheet *> ImportantTabs;
// The open private dialogues, in the order of their pages.
extern QList<TPv *> PvTabs;
// True only while a private page is being closed: drawing then clears no mark.
extern bool ClosingPv;

void MarkTabNew(TTabSheet *Tab);
void MarkTabImportant(TTabSheet *Tab);
// Draws one tab of Chat->Onglets on the canvas its page control prepared.
void DrawTab(QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active);

TPv *FindOrCreatePv(const QString &Nick);
void OpenPvTab(const QString &Nick);
void ClosePvTab(const QString &Nick);
void ShowPrivateMessage(const QString &Partner, const QString &Sender, const QString &Category,
                        const QString &StyleCode, const QString &Text);
void ShowPrivateNotice(const QString &Partner, const QString &Text);
TPNXRichEdit *FindPvEdit(const QString &Nick);
void ResizePvEdits();
// A main window that goes takes its pages out of the marks.
void ForgetTabMarks(const TPageControl *Pages);
