#pragma once

#include "ui_EspacePerso.h"

#include <QDialog>
#include <QPointer>

// The personal space shown after the login: the account's age, sex, town and profile, the
// starting room, and the way to the account change. "Entrer !" saves what was edited, one request
// per answer, then enters the room.
class TEspacePerso : public QDialog, public Ui::TEspacePerso
{
    Q_OBJECT

public:
    explicit TEspacePerso(QWidget *parent = nullptr);

    bool ASVModified = false;
    bool ProfileModified = false;
    bool CanChangeNick = false;

    void ModificationASV();
    void ModificationProfil();
    void OKClick();
    void ModifierClick();

    // Filled from the server's answers during the login.
    void ShowASV(const QString &AgeText, const QString &Sex, const QString &Town);
    void ShowProfile(const QString &Profile);
    void DisableProfile();

    // Index of the selected item of Sexe, -1 when none.
    int SexeIndex() const;
    void SetSexeIndex(int Index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void KeepProfileLength();
};

// Index of Sexe -> the sex letter the server keeps.
extern const QString SexLetters;

extern QPointer<TEspacePerso> EspacePerso;
