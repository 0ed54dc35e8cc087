/*
 * A one-shot timer opens the connection through StartConnection, and RetenterConnexionClick takes
 * the same path for a later try. SetStatus then shows where things stand and decides whether the
 * user may log in or sign up. EntrerClick checks the two edits, locks the button and hands nick
 * and password to ChatLink. Texts set here for the status line are followed by FitStatusLine,
 * which shifts the widgets below and resizes the window.
 */
#include "U_Connexion.h"

#include "Dialogs.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "PNXSocket.h"
#include "PlainText.h"
#include "U_Inscription.h"
#include "U_Options.h"

#include <QKeyEvent>
#include <QTimer>

QPointer<TConnexion> Connexion;

const QString PasswordNotSendable =
    QStringLiteral("Le mot de passe ne peut contenir ni tabulation, ni retour à la ligne, ni "
                   "caractère étranger aux langues d'Europe de l'Ouest (comme \"Ł\" ou un "
                   "émoji). Veuillez le retaper.");

bool RefusedPassword(QWidget *Owner, QLineEdit *Passe, QLineEdit *Confirmation)
{
    if (GoesOutUnchanged(Passe->text()))
        return false;
    MessageDlg(PasswordNotSendable, mtError, mbOK, Owner);
    Passe->clear();
    if (Confirmation)
        Confirmation->clear();
    Passe->setFocus();
    return true;
}

namespace {

void SetLabelColour(QLabel *Label, const char *Colour)
{
    // This replaces the label's whole style sheet, so a rule set there by other means would be
    // lost. Colour is inserted as written, giving for example "color: #ffff00;".
    Label->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(Colour)));
}

constexpr const char *Olive = "#808000";
constexpr const char *Yellow = "#ffff00";

} // namespace

TConnexion::TConnexion(QWidget *parent) : QDialog(parent), Timer(new QTimer(this))
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    // Read before this code puts any text in: FitStatusLine uses this height as its minimum.
    StatusLineHeight = Infos->height();

    connect(Entrer, &QPushButton::clicked, this, &TConnexion::EntrerClick);
    connect(Proxy, &QToolButton::clicked, this, &TConnexion::ProxyClick);
    connect(RetenterConnexion, &QToolButton::clicked, this, &TConnexion::RetenterConnexionClick);
    connect(LienInscription, &TLinkLabel::OnClick, this, &TConnexion::LienInscriptionClick);
    Pseudo->installEventFilter(this);
    Passe->installEventFilter(this);

    Timer->setInterval(1000);
    connect(Timer, &QTimer::timeout, this, &TConnexion::TimerTimer);
    Timer->start();
}

void TConnexion::SetStatus(bool Enabled, const QString &Msg)
{
    SetPlainLabel(Infos, Msg);
    FitStatusLine();
    Entrer->setEnabled(Enabled);
    LabelInscription->setVisible(Enabled);
    LienInscription->setVisible(Enabled);
}

void TConnexion::StartConnection()
{
    Infos->setText(QStringLiteral("Connexion à Bavardia..."));
    FitStatusLine();
    ChatLink->Connect();
}

void TConnexion::TimerTimer()
{
    // A QTimer repeats by default; without the stop a new connection would be started every
    // second.
    Timer->stop();
    StartConnection();
}

void TConnexion::EntrerClick()
{
    if (Pseudo->text().isEmpty())
        return;
    if (Passe->text().isEmpty()) {
        Passe->setFocus();
        return;
    }
    if (RefusedPassword(this, Passe))
        return;
    // When Enter was pressed in an edit, this takes the focus out of it, so its label turns olive
    // again.
    Entrer->setFocus();
    // The button is disabled before the request goes out, so it cannot send a second login; it
    // stays so until SetStatus(true, ...) is called.
    if (Connexion)
        Connexion->SetStatus(false, QStringLiteral("Ouverture de votre compte..."));
    ChatLink->Login(Pseudo->text(), Passe->text());
}

void TConnexion::LienInscriptionClick()
{
    // Not deleted after the modal run, unlike the dialog in ProxyClick: this window owns it as its
    // Qt parent.
    Inscription = new TInscription(this);
    ShowModal(Inscription);
}

void TConnexion::ProxyClick()
{
    auto *Dialog = new TOptions(this);
    Options = Dialog;
    ShowModal(Dialog);
    // Deleting the dialog also resets Options to null, since it is a QPointer.
    delete Dialog;
}

void TConnexion::RetenterConnexionClick()
{
    Proxy->hide();
    RetenterConnexion->hide();
    StartConnection();
}

void TConnexion::PseudoEnter()
{
    SetLabelColour(LabelPseudo, Yellow);
}
void TConnexion::PseudoExit()
{
    SetLabelColour(LabelPseudo, Olive);
}
void TConnexion::PasseEnter()
{
    SetLabelColour(LabelPasse, Yellow);
}
void TConnexion::PasseExit()
{
    SetLabelColour(LabelPasse, Olive);
}

void TConnexion::FitStatusLine()
{
    // With a minimum of 20, a text needing 50 gives Grow = 30; a short text afterwards gives -30
    // and undoes it. A label that cannot wrap reports -1, and the minimum wins.
    const int Needed = qMax(StatusLineHeight, Infos->heightForWidth(Infos->width()));
    const int Grow = Needed - Infos->height();
    if (Grow == 0)
        return;
    // The old bottom edge, taken before the resize: it tells which widgets lie below and must
    // move.
    const int Below = Infos->geometry().bottom();
    for (QWidget *Child : findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (Child != Infos && Child->y() > Below)
            Child->move(Child->x(), Child->y() + Grow);
    Infos->resize(Infos->width(), Needed);
    setFixedSize(width(), height() + Grow);
}

// A text put into the status line while the window is shown asks for a new layout.
bool TConnexion::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        FitStatusLine();
    return QDialog::event(event);
}

void TConnexion::showEvent(QShowEvent *event)
{
    // Catches a text that was set while the window was still hidden.
    FitStatusLine();
    QDialog::showEvent(event);
}

bool TConnexion::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type Type = event->type();
    if (Type == QEvent::FocusIn || Type == QEvent::FocusOut) {
        const bool In = Type == QEvent::FocusIn;
        if (watched == Pseudo)
            In ? PseudoEnter() : PseudoExit();
        else if (watched == Passe)
            In ? PasseEnter() : PasseExit();
    }
    // Passing the event on lets the edit handle its own focus change; returning true would swallow
    // it.
    return QDialog::eventFilter(watched, event);
}

// The window has no cancel button: Escape closes nothing; only the close box does.
void TConnexion::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
