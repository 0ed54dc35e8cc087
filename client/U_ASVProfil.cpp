#include "U_ASVProfil.h"

#include "FormPlacement.h"
#include "Modal.h"

QPointer<TASVProfil> ASVProfil;

TASVProfil::TASVProfil(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    // The memo sits on the colour of button faces, like the rest of the window.
    QPalette MemoPalette = Profil->palette();
    MemoPalette.setColor(QPalette::Base, MemoPalette.color(QPalette::Button));
    Profil->setPalette(MemoPalette);
    connect(Fermer, &QPushButton::clicked, this, [this] { done(mrOk); });
    CentreOnScreen(this);
}

void TASVProfil::reject()
{
    done(mrOk);
}
