#pragma once

#include "Colours.h"

#include <QChar>
#include <QString>
#include <QTime>

class TPNXRichEdit;

// Plain line writers for the conversation views. A line is one paragraph: a space of 11 points,
// the time when the "Heure" toggle is down, then the body. The routines that work "on the
// selection" use the view's SelStart and SelLength and leave them on the last range they handled.

void AddLine(TPNXRichEdit *Edit, const QString &Line);
// Start is 1-based within Text; 0 (and Len untouched) when there is no link.
bool FindURL(const QString &Text, int &Start, int &Len);
void AddInfoLine(TPNXRichEdit *Edit, const QString &Msg, TColor Colour, bool Bold);
QString TimeText();
QString TimeText(const QTime &Time);
QString TimePrefix();
QString TwoDigits(int N);
QString PluralS(int N);
void ScrollToEnd(TPNXRichEdit *Edit);

void AddChatLine(TPNXRichEdit *Edit, const QString &Nick, const QString &Category,
                 const QString &StyleCode, const QString &Text, bool Bold);

// A null QChar stands for an empty Category or status.
TColor CategoryColour(QChar Letter);
TColor EntryColour(QChar Status, QChar Category);

int GetBlue(TColor Colour);
int GetGreen(TColor Colour);
int GetRed(TColor Colour);
TColor MakeColour(int Blue, int Green, int Red);

void GradientSelection(TPNXRichEdit *Edit, TColor FromColour, TColor ToColour);
void RainbowSelection(TPNXRichEdit *Edit);
void SizeEffect(TPNXRichEdit *Edit, QChar StyleLetter);
