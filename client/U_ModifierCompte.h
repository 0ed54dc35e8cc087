#pragma once

#include "ui_ModifierCompte.h"

#include <QDialog>
#include <QPointer>

// Changes the nick and the password, one request per answer.
class TModifierCompte : public QDialog, public Ui::TModifierCompte
{
    Q_OBJECT

public:
    explicit TModifierCompte(QWidget *parent = nullptr);

    void FormCreate();
    void ChangerPseudoClick();
    void ChangerPasseClick();
    void OKClick();

private:
    void UpdateOK();
};

extern QPointer<TModifierCompte> ModifierCompte;
