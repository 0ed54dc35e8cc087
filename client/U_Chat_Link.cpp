// The connection panel of the "Options" tab and the away button of the input panel.
#include "Modal.h"
#include "PNXSocket.h"
#include "U_Chat.h"
#include "U_Repondeur.h"

void TChat::BindLinkEvents()
{
    connect(Deconnexion, &QToolButton::clicked, this, &TChat::DeconnexionClick);
    connect(Reconnexion, &QToolButton::clicked, this, &TChat::ReconnexionClick);
    // clicked, not toggled: the program sets the button itself when it goes away or comes back.
    connect(BoutonRepondeur, &QToolButton::clicked, this, &TChat::BoutonRepondeurClick);
}

void TChat::EnableLinkControls(bool Enabled)
{
    for (QToolButton *Button : {Envoyer, Deconnexion, RafraichirListeSalons, RafraichirConnectes})
        Button->setEnabled(Enabled);
}

// The server closes the link after QUIT (or the client does, when it takes too long); the loss
// then finds Deconnexion hidden and offers Reconnexion instead of reconnecting by itself.
void TChat::DeconnexionClick()
{
    Reconnexion->setEnabled(false);
    Reconnexion->show();
    Deconnexion->hide();
    ChatLink->Leave();
}

// Deconnexion stays disabled until the re-login is accepted.
void TChat::ReconnexionClick()
{
    Deconnexion->show();
    Reconnexion->setEnabled(true);
    Reconnexion->hide();
    ChatLink->Reconnect();
}

// The toggle has already changed when this runs.
void TChat::BoutonRepondeurClick()
{
    if (!BoutonRepondeur->isChecked()) {
        ChatLink->ClearAway();
        return;
    }
    Repondeur = new TRepondeur(this);
    const int Result = ShowModal(Repondeur);
    delete Repondeur.data();
    if (Result != mrOk)
        BoutonRepondeur->setChecked(false);
}
