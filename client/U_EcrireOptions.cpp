/*
 * Sends one notice to the audience picked with the radio buttons: moderators, administrators or
 * everybody. OKClick turns the choice into a ChatLink request, asks for a confirmation in the
 * everybody case alone, and ends the dialog only when the line has gone out.
 */
#include "U_EcrireOptions.h"

#include "Dialogs.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <limits>

QPointer<TEcrireOptions> EcrireOptions;

TEcrireOptions::TEcrireOptions(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    Message->setMaxLength(std::numeric_limits<int>::max()); // no limit of its own
    connect(OK, &QPushButton::clicked, this, &TEcrireOptions::OKClick);
    connect(Annuler, &QPushButton::clicked, this, &TEcrireOptions::reject);
    FormCreate();
}

void TEcrireOptions::FormCreate()
{
    // Set once, from the constructor: the choice follows the rights held when the dialog is built.
    ATous->setVisible(ChatLink->IsAdmin());
}

void TEcrireOptions::reject()
{
    done(mrCancel);
}

void TEcrireOptions::OKClick()
{
    if (Message->text().isEmpty())
        return;
    // Only the choice is made here; each lambda reads Message when it is run, so nothing has been
    // sent while the confirmation is still open.
    std::function<bool()> Request;
    if (AuxMods->isChecked())
        Request = [this] { return ChatLink->WriteMods(Message->text()); };
    else if (AuxAdmins->isChecked())
        Request = [this] { return ChatLink->WriteAdmins(Message->text()); };
    else if (ConfirmForEverybody())
        Request = [this] { return ChatLink->WriteInfos(Message->text()); };
    else
        return; // the dialog stays open with its text
    // A line that did not go out keeps the dialog open with its text, to send again.
    if (SendOrTell(Request, this, windowTitle(),
                   QStringLiteral("Le message n'a pas pu être envoyé : la connexion avec le "
                                  "serveur est interrompue.")))
        done(mrOk);
}

bool TEcrireOptions::ConfirmForEverybody()
{
    // MB_DEFBUTTON2 makes "No" the default answer, so pressing Enter out of habit does not write
    // to everybody.
    return MessageBox(this,
                      QStringLiteral("Ecrire dans Options pour tout le monde ne devrait être "
                                     "utilisé qu'en cas de réelle nécessité. Etes-vous sûr de "
                                     "vouloir continuer ?"),
                      QStringLiteral("Confirmation"), MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
