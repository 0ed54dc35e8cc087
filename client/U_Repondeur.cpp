#include "U_Repondeur.h"

#include "FormPlacement.h"
#include "Modal.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QKeyEvent>
#include <QLineEdit>

#include <limits>

QPointer<TRepondeur> Repondeur;

TRepondeur::TRepondeur(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    Message->lineEdit()->setMaxLength(std::numeric_limits<int>::max()); // no limit of its own
    // The keys reach the combo box, which has the focus, and go from it to its line.
    Message->installEventFilter(this);
    Message->lineEdit()->installEventFilter(this);
    connect(OK, &QPushButton::clicked, this, &TRepondeur::OKClick);
    connect(Annuler, &QPushButton::clicked, this, &TRepondeur::AnnulerClick);
}

void TRepondeur::OKClick()
{
    QString Text = Message->currentText();
    if (Text.isEmpty())
        Text = QStringLiteral("occupé");
    ChatLink->SetAway(Text, ToujoursOQP->isChecked());
    done(mrOk);
}

void TRepondeur::AnnulerClick()
{
    if (Chat)
        Chat->BoutonRepondeur->setChecked(false);
    done(mrCancel);
}

// As a combo box's text is when its window opens: what the user types replaces it.
void TRepondeur::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Message->lineEdit()->selectAll();
}

// Enter activates with the text shown, a completion offered inline included: the line would
// otherwise keep the first Enter to accept that completion.
bool TRepondeur::eventFilter(QObject *watched, QEvent *event)
{
    if ((watched == Message || watched == Message->lineEdit()) &&
        event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            OK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Escape is the cancel button's key.
void TRepondeur::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Annuler->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
