/*
 * Asks for a nick and a password typed twice, then requests the account. OKClick makes its checks
 * in order, and a failed one leaves the window open; mrOk means that the form was accepted, not
 * that the server has agreed.
 */
#include "U_Inscription.h"

#include "Dialogs.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "PNXSocket.h"
#include "U_Connexion.h"

QPointer<TInscription> Inscription;

TInscription::TInscription(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    connect(OK, &QPushButton::clicked, this, &TInscription::OKClick);
    connect(Annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TInscription::OKClick()
{
    // Tested before the comparison below, which two empty passwords would pass as equal.
    if (Pseudo->text().isEmpty() || Passe->text().isEmpty() || Confirmation->text().isEmpty()) {
        MessageDlg(QStringLiteral("Vous devez remplir tous les champs avant de continuer."),
                   mtError, mbOK, this);
        Pseudo->setFocus();
        return;
    }
    if (Passe->text() != Confirmation->text()) {
        MessageDlg(QStringLiteral("Les mots de passe ne correspondent pas. Veuillez les retaper."),
                   mtError, mbOK, this);
        Passe->clear();
        Confirmation->clear();
        Passe->setFocus();
        return;
    }
    if (RefusedPassword(this, Passe, Confirmation))
        return;
    // Connexion is a guarded pointer elsewhere tested for null; the status is set before the
    // request goes.
    if (Connexion)
        Connexion->SetStatus(false, QStringLiteral("Inscription..."));
    ChatLink->Register(Pseudo->text(), Passe->text());
    done(mrOk);
}
