#pragma once

#include <QString>

class QWidget;

// The standard message dialog: French title from its type, French buttons.
enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation };

enum TMsgDlgButton : unsigned {
    mbOK = 0x1,
    mbYes = 0x2,
    mbNo = 0x4,
    mbCancel = 0x8,
};

// Returns mrOk, mrYes, mrNo or mrCancel (Modal.h).
int MessageDlg(const QString &text, TMsgDlgType type, unsigned buttons, QWidget *owner = nullptr);

// The message box with a caption of the caller's choosing.
enum : unsigned {
    MB_OK = 0x0,
    MB_YESNO = 0x4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
    MB_DEFBUTTON2 = 0x100,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7 };

int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags);
