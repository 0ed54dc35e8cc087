#pragma once

#include "ui_NouvelleVersion.h"

#include <QDialog>
#include <QPointer>

// Tells that a newer version exists: download it now (the program ends) or go on with this one.
// It ends with the OK result only when the user goes on.
class TNouvelleVersion : public QDialog, public Ui::TNouvelleVersion
{
    Q_OBJECT

public:
    explicit TNouvelleVersion(QWidget *parent = nullptr);

    void TelechargerClick();
    void ContinuerClick();

    // Neither Escape nor the window manager's close ends the notice: it has no close box, and
    // one of its two links decides.
    void reject() override;

protected:
    bool event(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    // The version line wraps a long text and the notice grows to show all of it.
    void FitVersionLine();

    int DesignHeight = 0;
};

// The service's download page.
QString DownloadPageAddress();

extern QPointer<TNouvelleVersion> NouvelleVersion;
