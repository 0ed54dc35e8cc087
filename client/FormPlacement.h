#pragma once

class QWidget;

// Places a window at the centre of its screen, as every window of the program opens.
void CentreOnScreen(QWidget *Window);

// The title-bar buttons of a dialog border.
enum class TBorderIcons
{
    CloseBox, // the close box alone
    None,     // no button at all
};

// A dialog border: a title bar that never offers to minimise or maximise, and a size fixed at
// the one the layout gives the window.
void SetDialogBorder(QWidget *Window, TBorderIcons Icons);
