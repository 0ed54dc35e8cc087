#pragma once

#include "ui_Connexion.h"

#include <QDialog>
#include <QPointer>

class QTimer;

// The login window: opens the connection one second after it is made, walks the greeting, the
// version check and the user count, then lets the user log in or sign up.
class TConnexion : public QDialog, public Ui::TConnexion
{
    Q_OBJECT

public:
    explicit TConnexion(QWidget *parent = nullptr);

    QTimer *Timer;

    void SetStatus(bool Enabled, const QString &Msg);
    void StartConnection();
    void TimerTimer();
    void EntrerClick();
    void LienInscriptionClick();
    void ProxyClick();
    void RetenterConnexionClick();
    void PseudoEnter();
    void PseudoExit();
    void PasseEnter();
    void PasseExit();

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The status line wraps a long text and grows, with the window, to show all of it.
    void FitStatusLine();

    int StatusLineHeight = 0;
};

extern QPointer<TConnexion> Connexion;

// A password goes out as typed or not at all: one the wire would change (a TAB, a line break, a
// character outside the code page) is refused with this message by every window that takes one.
extern const QString PasswordNotSendable;

// When Passe holds such a password: the message, the password edits emptied, Passe focused, and
// true.
bool RefusedPassword(QWidget *Owner, QLineEdit *Passe, QLineEdit *Confirmation = nullptr);
