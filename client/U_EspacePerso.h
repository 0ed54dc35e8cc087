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
    // The server refused the save it was asked for: the edit is kept, the reason shown and
    // "Entrer !" given back. False when no save was waiting for an answer.
    bool SaveRefused(const QString &Reason);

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
    // Sends one SET of the chain; when it does not go out, the edit stays to be saved and the
    // button comes back.
    void Save(bool &Modified, bool Sent);

    // The edit whose SET waits for its answer, if any.
    bool *Saving = nullptr;
};

// Index of Sexe -> the sex letter the server keeps.
extern const QString SexLetters;

extern QPointer<TEspacePerso> EspacePerso;
