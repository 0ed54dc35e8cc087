#pragma once

#include "SortedListBox.h"

#include <QString>

class QPainter;
class QRect;

// A UserEntry is one item of the user lists and the whole record of a listed user:
// SortDigit + Nick, TAB, Status, TAB, Age, TAB, Category, TAB, Town, TAB, Room.

QString MakeEntry(const QString &Nick, const QString &Status, const QString &Age,
                  const QString &Category, const QString &Town, const QString &Room);
void SplitEntry(const QString &Entry, QString &Nick, QString &Status, QString &Age,
                QString &Category, QString &Town, QString &Room);

void AddEntry(TSortedListBox *List, const QString &Nick, const QString &Status, const QString &Age,
              const QString &Category, const QString &Town, const QString &Room);
// Removes the first entry of exactly that nick and returns its Category; empty when absent.
QString RemoveEntry(TSortedListBox *List, const QString &Nick);
void ReplaceStatus(TSortedListBox *List, const QString &Nick, const QString &NewStatus);

// Fields of the selected item; empty when nothing is selected.
QString GetSelectedNick(TSortedListBox *List);
QString GetSelectedStatus(TSortedListBox *List);
QString GetSelectedCategory(TSortedListBox *List);
QString GetSelectedRoom(TSortedListBox *List);

QString EntryHint(const QString &Nick, const QString &Status, const QString &Age,
                  const QString &Category, const QString &Town);
void UpdateHint(TSortedListBox *List);

// A RoomEntry is one item of the room list: RoomName, TAB, " [", RoomInfo, "]".
QString MakeRoomEntry(const QString &RoomName, const QString &RoomInfo);
// The name is the text before the first TAB (empty without a TAB); Rest is what follows it.
void SplitRoomEntry(const QString &Entry, QString &RoomName, QString &Rest);

void DrawEntry(TSortedListBox *List, int Index, QPainter *Canvas, const QRect &Rect,
               TOwnerDrawState State);
void DrawRoomEntry(TSortedListBox *List, int Index, QPainter *Canvas, const QRect &Rect,
                   TOwnerDrawState State);
