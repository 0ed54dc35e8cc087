/*
 * Changes the nick, the password or both, sending one request for each run of OKClick. The tick
 * boxes serve as the list of work left: a box is unticked when its request goes and ticked again
 * if it could not be sent. With both ticked, the first run sends the nick, the next the password,
 * and a run with none left closes the dialog.
 */
#include "U_ModifierCompte.h"

#include "Dialogs.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "PNXSocket.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"

QPointer<TModifierCompte> ModifierCompte;

TModifierCompte::TModifierCompte(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    // Ticking or unticking from the program runs the handlers too.
    connect(ChangerPseudo, &QCheckBox::toggled, this, &TModifierCompte::ChangerPseudoClick);
    connect(ChangerPasse, &QCheckBox::toggled, this, &TModifierCompte::ChangerPasseClick);
    connect(OK, &QPushButton::clicked, this, &TModifierCompte::OKClick);
    connect(Annuler, &QPushButton::clicked, this, &QDialog::reject);
    FormCreate();
}

void TModifierCompte::FormCreate()
{
    // Without a personal space window there is no known right to change the nick, so the box stays
    // disabled.
    ChangerPseudo->setEnabled(EspacePerso && EspacePerso->CanChangeNick);
}

void TModifierCompte::UpdateOK()
{
    OK->setEnabled(ChangerPseudo->isChecked() || ChangerPasse->isChecked());
}

void TModifierCompte::ChangerPseudoClick()
{
    UpdateOK();
    const bool On = ChangerPseudo->isChecked();
    LabelPseudo->setEnabled(On);
    Pseudo->setEnabled(On);
    if (On) {
        // Ticking always starts from the current nick and unticking empties the field; OKClick has
        // to allow for both when it moves the box itself.
        Pseudo->setText(ChatLink->Nick);
        Pseudo->setFocus();
    } else {
        Pseudo->clear();
    }
}

void TModifierCompte::ChangerPasseClick()
{
    UpdateOK();
    const bool On = ChangerPasse->isChecked();
    LabelPasse->setEnabled(On);
    Passe->setEnabled(On);
    LabelConfirmation->setEnabled(On);
    Confirmation->setEnabled(On);
    if (On) {
        Passe->setFocus();
    } else {
        Passe->clear();
        Confirmation->clear();
    }
}

void TModifierCompte::OKClick()
{
    if ((ChangerPseudo->isChecked() && Pseudo->text().isEmpty()) ||
        (ChangerPasse->isChecked() && Passe->text().isEmpty())) {
        MessageBox(this, QStringLiteral("Veuillez remplir les champs avant de valider."),
                   QStringLiteral("Erreur"), MB_OK);
        return;
    }
    if (ChangerPasse->isChecked() && Passe->text() != Confirmation->text()) {
        MessageBox(this, QStringLiteral("Les mots de passe ne correspondent pas."),
                   QStringLiteral("Erreur"), MB_OK);
        Passe->clear();
        Confirmation->clear();
        Passe->setFocus();
        return;
    }
    if (ChangerPasse->isChecked() && RefusedPassword(this, Passe, Confirmation))
        return;
    // A request that does not go out leaves the box ticked and the text typed, to try again.
    if (ChangerPseudo->isChecked()) {
        // Kept as the new nick once the server agrees: the nick as it went out.
        const QString N = OneLineField(Pseudo->text());
        // Unticking runs ChangerPseudoClick, which clears Pseudo; that is why the text was copied
        // to N first.
        ChangerPseudo->setChecked(false);
        // UpdateOK has just left the button enabled if the password box is still ticked, so it is
        // disabled here explicitly.
        OK->setEnabled(false);
        if (!ChatLink->SetNick(N)) {
            // Ticking comes first: its handler enables OK again but fills in the current nick,
            // which the next line replaces with the typed one.
            ChangerPseudo->setChecked(true);
            Pseudo->setText(N);
        }
        return;
    }
    if (ChangerPasse->isChecked()) {
        // Copied before the box is unticked, since ChangerPasseClick clears both password fields.
        const QString P = Passe->text();
        ChangerPasse->setChecked(false);
        if (!ChatLink->SetPassword(P)) {
            ChangerPasse->setChecked(true);
            Passe->setText(P);
            Confirmation->setText(P);
        }
        return;
    }
    done(mrOk);
}
