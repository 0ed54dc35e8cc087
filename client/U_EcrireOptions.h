#pragma once

#include "ui_EcrireOptions.h"

#include <QDialog>
#include <QPointer>

// An administrator's notice for the "Options" pane of the moderators and administrators, of
// the administrators only, or of everybody.
class TEcrireOptions : public QDialog, public Ui::TEcrireOptions
{
    Q_OBJECT

public:
    explicit TEcrireOptions(QWidget *parent = nullptr);

    void FormCreate();
    void OKClick();

    // Escape and the close box give the cancel result, as Annuler does.
    void reject() override;

private:
    bool ConfirmForEverybody();
};

// The dialog while its modal run lasts.
extern QPointer<TEcrireOptions> EcrireOptions;
