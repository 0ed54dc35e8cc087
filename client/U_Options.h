#pragma once

#include "ui_Options.h"

#include <QDialog>
#include <QPointer>

// The relay settings: a direct connection, or a relay named by host and optional port.
class TOptions : public QDialog, public Ui::TOptions
{
    Q_OBJECT

public:
    explicit TOptions(QWidget *parent = nullptr);

    void FormShow();
    void OKClick();
    void ConnDirecteClick();
    void ConnProxyClick();

protected:
    void showEvent(QShowEvent *event) override;
};

extern QPointer<TOptions> Options;
