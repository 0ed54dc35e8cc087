/*
 * Edits the single "Proxy" setting, where an empty value stands for a direct connection. FormShow
 * picks the radio button from the stored value, the button handlers set the state of the field,
 * and OKClick stores what the field holds.
 */
#include "U_Options.h"

#include "FormPlacement.h"
#include "Modal.h"
#include "PNXOptions.h"

#include <QShowEvent>

QPointer<TOptions> Options;

TOptions::TOptions(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    // Selecting a choice from the program runs its handler too.
    connect(ConnDirecte, &QRadioButton::toggled, this, [this](bool On) {
        // toggled also fires for the button being switched off; only the one switched on may act.
        if (On)
            ConnDirecteClick();
    });
    connect(ConnProxy, &QRadioButton::toggled, this, [this](bool On) {
        if (On)
            ConnProxyClick();
    });
    connect(OK, &QPushButton::clicked, this, &TOptions::OKClick);
    connect(Annuler, &QPushButton::clicked, this, &QDialog::reject);
}

void TOptions::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; reloading then would discard what was typed.
    if (!event->spontaneous())
        FormShow();
}

void TOptions::FormShow()
{
    const QString Relay = ReadSetting(QStringLiteral("Proxy"), QString());
    if (!Relay.isEmpty()) {
        ConnProxy->setChecked(true);
        Proxy->setText(Relay);
    } else {
        ConnDirecte->setChecked(true);
    }
}

void TOptions::ConnDirecteClick()
{
    // Clearing the field is what makes OKClick store the direct connection.
    Proxy->clear();
    LabelProxy->setEnabled(false);
    Proxy->setEnabled(false);
}

void TOptions::ConnProxyClick()
{
    LabelProxy->setEnabled(true);
    Proxy->setEnabled(true);
    Proxy->setFocus();
}

void TOptions::OKClick()
{
    WriteSetting(QStringLiteral("Proxy"), Proxy->text());
    done(mrOk);
}
