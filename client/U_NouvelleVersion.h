#pragma once

#include "ui_NouvelleVersion.h"

#include <QDialog>
#include <QPointer>

// Tells that a newer version exists: download it now (the program ends) or go on with this one.
class TNouvelleVersion : public QDialog, public Ui::TNouvelleVersion
{
    Q_OBJECT

public:
    explicit TNouvelleVersion(QWidget *parent = nullptr);

    void TelechargerClick();
    void ContinuerClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
};

// The service's download page.
QString DownloadPageAddress();

extern QPointer<TNouvelleVersion> NouvelleVersion;
