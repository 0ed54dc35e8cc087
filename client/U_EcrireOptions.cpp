#include "U_EcrireOptions.h"

#include "Dialogs.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "PNXSocket.h"

#include <limits>

QPointer<TEcrireOptions> EcrireOptions;

TEcrireOptions::TEcrireOptions(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(size());
    CentreOnScreen(this);
    Message->setMaxLength(std::numeric_limits<int>::max()); // no limit of its own
    connect(OK, &QPushButton::clicked, this, &TEcrireOptions::OKClick);
    connect(Annuler, &QPushButton::clicked, this, &TEcrireOptions::reject);
    FormCreate();
}

void TEcrireOptions::FormCreate()
{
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
    if (AuxMods->isChecked())
        ChatLink->WriteMods(Message->text());
    if (AuxAdmins->isChecked())
        ChatLink->WriteAdmins(Message->text());
    if (!ATous->isChecked()) {
        done(mrOk);
        return;
    }
    if (!ConfirmForEverybody())
        return; // the dialog stays open with its text
    ChatLink->WriteInfos(Message->text());
    done(mrOk);
}

bool TEcrireOptions::ConfirmForEverybody()
{
    return MessageBox(this,
                      QStringLiteral("Ecrire dans Options pour tout le monde ne devrait être "
                                     "utilisé qu'en cas de réelle nécessité. Etes-vous sûr de "
                                     "vouloir continuer ?"),
                      QStringLiteral("Confirmation"), MB_YESNO | MB_DEFBUTTON2) == IDYES;
}
