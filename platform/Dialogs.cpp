/*
 * Builds French message boxes for two calling styles and turns the user's choice into the number
 * the caller compares. Both entry points add buttons that carry their result in a property, work
 * out what closing without a click means, and pass the box to run, which shows it through
 * ShowModal and reads the answer back.
 */
#include "Dialogs.h"

#include "Modal.h"

#include <QMessageBox>
#include <QPushButton>

namespace {

QString titleOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QStringLiteral("Avertissement");
    case mtError:
        return QStringLiteral("Erreur");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirmation");
    }
    return {};
}

QMessageBox::Icon iconOf(TMsgDlgType type)
{
    switch (type) {
    case mtWarning:
        return QMessageBox::Warning;
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Adds a button whose role maps back to the program's result value.
QPushButton *addButton(QMessageBox &box, const QString &text, QMessageBox::ButtonRole role,
                       int result)
{
    QPushButton *button = box.addButton(text, role);
    button->setProperty("pnxResult", result);
    return button;
}

// A clicked button gives its value; a test hook's own answer comes next; else the close result.
int run(QMessageBox &box, int resultWhenClosed)
{
    const int answered = ShowModal(&box);
    if (QAbstractButton *clicked = box.clickedButton())
        return clicked->property("pnxResult").toInt();
    // A hook that clicks nothing and returns mrNone stands for closing the window: mbYes | mbNo
    // then gives mrNo.
    if (HasModalHook() && answered != mrNone)
        return answered;
    return resultWhenClosed;
}

} // namespace

int MessageDlg(const QString &text, TMsgDlgType type, unsigned buttons, QWidget *owner)
{
    QMessageBox box(iconOf(type), titleOf(type), text, QMessageBox::NoButton, owner);
    box.setTextFormat(
        Qt::PlainText); // texts from the server are shown as they are, never as markup
    // Later tests override earlier ones, so the close result is Cancel if asked for, else OK, else
    // No; with mbYes alone it stays mrCancel.
    int closed = mrCancel;
    if (buttons & mbYes)
        box.setDefaultButton(addButton(box, QStringLiteral("&Oui"), QMessageBox::YesRole, mrYes));
    if (buttons & mbNo) {
        addButton(box, QStringLiteral("&Non"), QMessageBox::NoRole, mrNo);
        closed = mrNo;
    }
    if (buttons & mbOK) {
        // When mbYes is set too, this later call takes the default away from Yes.
        box.setDefaultButton(addButton(box, QStringLiteral("OK"), QMessageBox::AcceptRole, mrOk));
        closed = mrOk;
    }
    if (buttons & mbCancel) {
        box.setEscapeButton(
            addButton(box, QStringLiteral("Annuler"), QMessageBox::RejectRole, mrCancel));
        closed = mrCancel;
    }
    return run(box, closed);
}

int MessageBox(QWidget *owner, const QString &text, const QString &caption, unsigned flags)
{
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // The icon values are numbers in one hex digit, not separate bits: 0x30 (warning) equals 0x10
    // | 0x20, so the digit is compared whole.
    switch (flags & 0xF0) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    }
    QMessageBox box(icon, caption, text, QMessageBox::NoButton, owner);
    box.setTextFormat(Qt::PlainText);
    int closed = IDOK;
    // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124: the low digit 4 gives Yes and No, and
    // 0x100 makes No the default. Any other low digit gives a lone OK.
    if ((flags & 0xF) == MB_YESNO) {
        QPushButton *yes = addButton(box, QStringLiteral("&Oui"), QMessageBox::YesRole, IDYES);
        QPushButton *no = addButton(box, QStringLiteral("&Non"), QMessageBox::NoRole, IDNO);
        box.setDefaultButton(flags & MB_DEFBUTTON2 ? no : yes);
        closed = IDNO;
    } else {
        box.setDefaultButton(addButton(box, QStringLiteral("OK"), QMessageBox::AcceptRole, IDOK));
    }
    return run(box, closed);
}
