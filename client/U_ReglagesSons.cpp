/*
 * Plays the sound tied to a chat event and lets the user choose those sounds. The two halves meet
 * only in the settings: "Son" is the main switch and "Son_0" plus the event number holds a file
 * path. PlaySoundEvent reads both each time, so a change counts from the next event on. The window
 * writes each change at once and has nothing to cancel; after a file is set or removed it rebuilds
 * the list, which also drops the selection and resets the buttons.
 */
#include "U_ReglagesSons.h"

#include "AnsiText.h"
#include "Dialogs.h"
#include "FileDialogs.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "PNXOptions.h"
#include "ProfileFile.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

// The position is the event number, which is also the row in ListeSons and the end of the settings
// key. Reordering the names alone would put them beside the wrong files.
const QString SoundEventNames[SoundEventCount] = {
    QStringLiteral("Phrase sur le salon"), QStringLiteral("Message en public"),
    QStringLiteral("Message en privé"),    QStringLiteral("Arrivée d'une personne"),
    QStringLiteral("Expulsion"),           QStringLiteral("[Admin] Message"),
    QStringLiteral("[Admin] Alerte"),
};

namespace {

// One effect per sound started; it frees itself once it has played or could not load. Without an
// audio device nothing is started: an effect would then count as playing for ever. Only a regular
// file is handed over: Qt reads it on a thread of its own that the program waits for as it ends,
// and a FIFO would keep that read, and so the program, waiting for ever.
void PlayFileAsync(const QString &Path)
{
    if (QMediaDevices::defaultAudioOutput().isNull() || !QFileInfo(Path).isFile())
        return;
    // The application is the parent, so an effect still playing at the end is freed with it.
    auto *Effect = new QSoundEffect(QCoreApplication::instance());
    // This signal also comes when playing starts, hence the test. deleteLater is needed because
    // the effect is still emitting the signal at this point.
    QObject::connect(Effect, &QSoundEffect::playingChanged, Effect, [Effect] {
        if (!Effect->isPlaying())
            Effect->deleteLater();
    });
    // Loading is asynchronous, so play waits for Ready. A file that fails to load never starts
    // playing, and so has to be freed here. Both connections are made before setSource so that no
    // change is missed.
    QObject::connect(Effect, &QSoundEffect::statusChanged, Effect, [Effect] {
        if (Effect->status() == QSoundEffect::Error)
            Effect->deleteLater();
        else if (Effect->status() == QSoundEffect::Ready)
            Effect->play();
    });
    Effect->setSource(QUrl::fromLocalFile(Path));
}

// Returns a reference to the one stored hook, which lets SetSoundHook assign through it.
TSoundHook &SoundHook()
{
    static TSoundHook Hook;
    return Hook;
}

} // namespace

void GetSoundFile(int Event, QString &Path)
{
    // Event 3 is read from "Son_03"; a key that is absent gives an empty path, meaning no sound.
    Path = ReadSetting(QStringLiteral("Son_0") + QString::number(Event), QString());
}

void PlaySoundEvent(int Event)
{
    // Anything but exactly "1" counts as off, including a setting that was never written.
    if (ReadSetting(QStringLiteral("Son"), QString()) != QLatin1String("1"))
        return;
    QString Path;
    GetSoundFile(Event, Path);
    if (Path.isEmpty())
        return;
    // The hook replaces playback but comes after the switch and path tests, so it sees only events
    // that are switched on and have a file. Whether that file exists is not checked for it.
    if (SoundHook()) {
        SoundHook()(Event, Path);
        return;
    }
    PlayFileAsync(Path);
}

void SetSoundHook(TSoundHook Hook)
{
    SoundHook() = std::move(Hook);
}

// ---- The sound-settings window

namespace {

// Must build the same key as GetSoundFile, or a path written here would not be found again.
QString SoundKey(int Event)
{
    return QStringLiteral("Son_0") + QString::number(Event);
}

bool SoundsOn()
{
    return ReadSetting(QStringLiteral("Son"), QString()) == QLatin1String("1");
}

// Why Path cannot be kept as a sound file, empty when it can: the settings file gives a value
// back whole only on one line of at most ProfileValueMax characters, each of the code page.
QString RefusedPathReason(const QString &Path)
{
    // The limit is inclusive: a path of exactly ProfileValueMax characters passes.
    if (Path.size() > ProfileValueMax)
        return QStringLiteral("Le chemin de ce fichier est trop long pour être enregistré (%1 "
                              "caractères au plus). Veuillez choisir un fichier dont le chemin "
                              "est plus court.")
            .arg(ProfileValueMax);
    if (!IsAnsi(Path) || Path.contains(u'\r') || Path.contains(u'\n') || Path.contains(QChar(0)))
        return QStringLiteral("Le chemin de ce fichier contient un caractère que les réglages ne "
                              "peuvent pas enregistrer (un retour à la ligne, ou un caractère "
                              "comme \"Ł\" ou un émoji). Veuillez choisir un autre fichier.");
    return QString();
}

} // namespace

TReglagesSons::TReglagesSons(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    // clicked, unlike toggled, is not emitted by setChecked, so FormCreate can set the box without
    // writing the setting back.
    connect(ActiverSons, &QCheckBox::clicked, this, &TReglagesSons::ActiverSonsClick);
    connect(ListeSons, &QListWidget::itemSelectionChanged, this, &TReglagesSons::ListeSonsClick);
    connect(Jouer, &QPushButton::clicked, this, &TReglagesSons::JouerClick);
    connect(Associer, &QPushButton::clicked, this, &TReglagesSons::AssocierClick);
    connect(Dissocier, &QPushButton::clicked, this, &TReglagesSons::DissocierClick);
    connect(Fermer, &QPushButton::clicked, this, [this] { done(mrOk); });
    FormCreate();
}

void TReglagesSons::FormCreate()
{
    ActiverSons->setChecked(SoundsOn());
    FillSoundList();
}

void TReglagesSons::FillSoundList()
{
    ListeSons->clear();
    for (int Event = 0; Event < SoundEventCount; ++Event) {
        QString Path;
        GetSoundFile(Event, Path);
        // Rows are added in event order, which is what lets SelectedEvent use a row as an event
        // number.
        ListeSons->addItem(SoundEventNames[Event] + QStringLiteral(" - ") +
                           (Path.isEmpty() ? QStringLiteral("(aucun son)") : Path));
    }
    UpdateListState();
}

void TReglagesSons::UpdateListState()
{
    ListeSons->setEnabled(ActiverSons->isChecked());
    // Qt keeps the current item and the selection apart, so both are cleared. UpdateButtons is
    // then called directly, because no signal comes when nothing was selected.
    ListeSons->setCurrentItem(nullptr);
    ListeSons->clearSelection();
    UpdateButtons();
}

void TReglagesSons::UpdateButtons()
{
    // With no selection Event is -1, Path stays empty and all three buttons go off. An event
    // without a file enables only Associer.
    const int Event = SelectedEvent();
    QString Path;
    if (Event >= 0)
        GetSoundFile(Event, Path);
    Associer->setEnabled(Event >= 0);
    Jouer->setEnabled(!Path.isEmpty());
    Dissocier->setEnabled(!Path.isEmpty());
}

int TReglagesSons::SelectedEvent() const
{
    const QList<QListWidgetItem *> Selected = ListeSons->selectedItems();
    return Selected.isEmpty() ? -1 : ListeSons->row(Selected.first());
}

void TReglagesSons::ActiverSonsClick()
{
    // This reads the check box and not the stored setting, so it may run before the write.
    UpdateListState();
    WriteSetting(QStringLiteral("Son"),
                 ActiverSons->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

void TReglagesSons::ListeSonsClick()
{
    UpdateButtons();
}

void TReglagesSons::JouerClick()
{
    const int Event = SelectedEvent();
    // Takes the same path as a real event, so the main switch and the hook apply here too.
    if (Event >= 0)
        PlaySoundEvent(Event);
}

void TReglagesSons::AssocierClick()
{
    const int Event = SelectedEvent();
    if (Event < 0)
        return;
    TFileDialog Dialog(this);
    Dialog.setAcceptMode(QFileDialog::AcceptOpen);
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setNameFilters({QStringLiteral("Fichier sons (*.wav)"), QStringLiteral("Tous (*)")});
    if (ShowModal(&Dialog) != mrOk)
        return;
    const QStringList Files = Dialog.selectedFiles();
    if (Files.isEmpty())
        return;
    // Checked before writing, so a refused path leaves the earlier sound in place.
    const QString Refused = RefusedPathReason(Files.first());
    if (!Refused.isEmpty()) {
        MessageDlg(Refused, mtError, mbOK, this);
        return;
    }
    WriteSetting(SoundKey(Event), Files.first());
    FillSoundList();
}

void TReglagesSons::DissocierClick()
{
    const int Event = SelectedEvent();
    if (Event < 0)
        return;
    // An empty path is what the list shows as "(aucun son)" and what PlaySoundEvent skips.
    WriteSetting(SoundKey(Event), QString());
    FillSoundList();
}

// Escape closes the window as "Fermer" does.
void TReglagesSons::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        Fermer->click();
        return;
    }
    QDialog::keyPressEvent(event);
}
