#pragma once

#include "ui_Inscription.h"

#include <QDialog>
#include <QPointer>

// The sign-up window. Once it has sent REGISTER it stays, hidden, until the server has answered.
class TInscription : public QDialog, public Ui::TInscription
{
    Q_OBJECT

public:
    explicit TInscription(QWidget *parent = nullptr);

    void OKClick();
};

extern QPointer<TInscription> Inscription;
