#pragma once

#include "ui_ASVProfil.h"

#include <QDialog>
#include <QPointer>

// Another user's nick, age, sex, town and profile, as the server gave them; the main window fills
// it and shows it modally.
class TASVProfil : public QDialog, public Ui::TASVProfil
{
    Q_OBJECT

public:
    explicit TASVProfil(QWidget *parent = nullptr);

protected:
    // Escape is the same as "Fermer".
    void reject() override;
};

// The profile window while it is shown.
extern QPointer<TASVProfil> ASVProfil;
