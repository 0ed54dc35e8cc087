#pragma once

#include "ui_Repondeur.h"

#include <QDialog>
#include <QPointer>

// The answering machine: the away message that friends and private partners will see, and
// whether it survives the user's own lines.
class TRepondeur : public QDialog, public Ui::TRepondeur
{
    Q_OBJECT

public:
    explicit TRepondeur(QWidget *parent = nullptr);

    void OKClick();
    void AnnulerClick();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

extern QPointer<TRepondeur> Repondeur;
