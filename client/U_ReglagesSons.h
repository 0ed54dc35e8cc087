#pragma once

#include "ui_ReglagesSons.h"

#include <QDialog>
#include <QString>
#include <functional>

// The seven events that can play a sound; the number chooses the event's settings key.
enum TSoundEvent : int
{
    SoundRoomLine = 0,
    SoundRoomMention = 1,
    SoundPrivateMessage = 2,
    SoundArrival = 3,
    SoundKick = 4,
    SoundAdminMessage = 5,
    SoundAdminAlert = 6,
};

constexpr int SoundEventCount = 7;

// The events' names, indexed by event number.
extern const QString SoundEventNames[SoundEventCount];

// The sound file assigned to the event; empty when none.
void GetSoundFile(int Event, QString &Path);

// Plays the event's sound without waiting, when sounds are on and a file is assigned.
void PlaySoundEvent(int Event);

// Tests hear which file would play instead of a sound starting.
using TSoundHook = std::function<void(int Event, const QString &Path)>;
void SetSoundHook(TSoundHook Hook);

// The sound settings: switches sounds on or off and assigns a file to each event. Every change
// goes to the settings file at once; closing the window undoes nothing.
class TReglagesSons : public QDialog, public Ui::TReglagesSons
{
    Q_OBJECT

public:
    explicit TReglagesSons(QWidget *parent = nullptr);

    void FormCreate();
    void ActiverSonsClick();
    void ListeSonsClick();
    void JouerClick();
    void AssocierClick();
    void DissocierClick();

    void FillSoundList();
    void UpdateListState();
    void UpdateButtons();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The event of the selected line; -1 when none is selected.
    int SelectedEvent() const;
};
