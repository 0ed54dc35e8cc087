// The sound events and the sound-settings window: when a sound plays, the list of events with
// their files, the buttons that follow the selection, and the settings written at each change.
#include "FileDialogView.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "TempSettings.h"
#include "U_ReglagesSons.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The number follows a fixed zero, so event 4 gives "Son_04"; this holds for the single-digit
// events used here.
QString Key(int Event)
{
    return QStringLiteral("Son_0") + QString::number(Event);
}

QStringList Lines(const TReglagesSons &Window)
{
    QStringList Result;
    for (int Row = 0; Row < Window.ListeSons->count(); ++Row)
        Result.append(Window.ListeSons->item(Row)->text());
    return Result;
}

// Which of Jouer, Associer and Dissocier are enabled, as three digits.
QString Buttons(const TReglagesSons &Window)
{
    QString Result;
    // The order of this list is the order of the digits: "010" means that only Associer is
    // enabled, "111" that all three are.
    for (const QPushButton *Button : {Window.Jouer, Window.Associer, Window.Dissocier})
        Result += Button->isEnabled() ? u'1' : u'0';
    return Result;
}

void Select(TReglagesSons &Window, int Row)
{
    // Setting the current row from code also selects it and signals the change, but only if the
    // row was not already the current one.
    Window.ListeSons->setCurrentRow(Row);
}

// The files of the user's configuration folder, each with its size and time.
QStringList ConfigurationFiles()
{
    QStringList Files;
    const QDir Folder(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
    // Folders are left out and not entered. The entries come sorted by name, so two snapshots of
    // an unchanged folder compare equal.
    for (const QFileInfo &File : Folder.entryInfoList(QDir::Files | QDir::Hidden))
        Files << QStringLiteral("%1 %2 %3")
                     .arg(File.fileName())
                     .arg(File.size())
                     .arg(File.lastModified().toMSecsSinceEpoch());
    return Files;
}

} // namespace

// Each case, and each row of a _data table, runs between its own init() and cleanup(), so it
// starts with a fresh settings file and an empty record of sounds.
class TestReglagesSons : public QObject
{
    Q_OBJECT

    std::unique_ptr<TempSettings> Settings;
    // Event number and path of each sound the hook received, in the order they were asked for.
    QList<QPair<int, QString>> Played;

private slots:
    void init()
    {
        // The temporary settings must be in place before a case stores a value or builds a window,
        // or the user's own file would be read and written.
        Settings = std::make_unique<TempSettings>();
        Played.clear();
        // The hook records the request, so the paths used in these cases need not exist.
        SetSoundHook([this](int Event, const QString &Path) { Played.append({Event, Path}); });
    }
    void cleanup()
    {
        // The hook captures this object, so it is removed before the state it belongs to is taken
        // down.
        SetSoundHook(nullptr);
        Settings.reset();
    }

    void playsOnlyWhenOnWithAFile_data();
    void playsOnlyWhenOnWithAFile();
    void noSoundKeys();
    void switchingSoundsOn();
    void buttonsFollowTheSelection();
    void associateAndDissociate();
    void cancelledChoiceChangesNothing();
    void playOnDemand();
    void closing();
    void pathThatCannotBeStored_data();
    void pathThatCannotBeStored();
    void layout();
    void fileDialogInFrench();
};

void TestReglagesSons::playsOnlyWhenOnWithAFile_data()
{
    // An absent key and an empty value are separate cases, and a string column alone could not
    // tell them apart.
    QTest::addColumn<bool>("stored"); // whether "Son" is in the file at all
    QTest::addColumn<QString>("son");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("plays");
    QTest::newRow("on with a file") << true << "1"
                                    << "/sons/a.wav" << true;
    QTest::newRow("on without a file") << true << "1"
                                       << "" << false;
    QTest::newRow("off") << true << "0"
                         << "/sons/a.wav" << false;
    // Only the exact text "1" turns sounds on: "01", equal as a number, and "1" followed by a
    // space must both stay silent.
    QTest::newRow("01") << true << "01"
                        << "/sons/a.wav" << false;
    QTest::newRow("1 and a space") << true << "1 "
                                   << "/sons/a.wav" << false;
    QTest::newRow("empty") << true << ""
                           << "/sons/a.wav" << false;
    QTest::newRow("absent") << false << ""
                            << "/sons/a.wav" << false;
}

void TestReglagesSons::playsOnlyWhenOnWithAFile()
{
    QFETCH(bool, stored);
    QFETCH(QString, son);
    QFETCH(QString, file);
    QFETCH(bool, plays);
    if (stored)
        Settings->set(QStringLiteral("Son"), son);
    // The file goes to event 4 alone, under "Son_04". Event 3 keeps no file, which the second half
    // of the case relies on.
    Settings->set(Key(4), file);
    PlaySoundEvent(4);
    const QList<QPair<int, QString>> Expected =
        plays ? QList<QPair<int, QString>>{{4, file}} : QList<QPair<int, QString>>{};
    QCOMPARE(Played, Expected);
    // Event 3 has no file, so the record must stay as it was: one entry in the row that plays,
    // none in the others.
    PlaySoundEvent(3);
    QCOMPARE(Played, Expected);
}

void TestReglagesSons::noSoundKeys()
{
    TReglagesSons Window;
    QCOMPARE(Window.windowTitle(), QStringLiteral("Réglages des sons"));
    QVERIFY(!Window.ActiverSons->isChecked());
    QVERIFY(!Window.ListeSons->isEnabled());
    // The position in this list is the event number: row 2 is "Message en privé" and its file is
    // stored under "Son_02". Reordering the lines would break that link.
    const QStringList Expected = {
        "Phrase sur le salon - (aucun son)", "Message en public - (aucun son)",
        "Message en privé - (aucun son)",    "Arrivée d'une personne - (aucun son)",
        "Expulsion - (aucun son)",           "[Admin] Message - (aucun son)",
        "[Admin] Alerte - (aucun son)",
    };
    QCOMPARE(Lines(Window), Expected);
    QCOMPARE(Buttons(Window), QStringLiteral("000"));
    // With neither "Son" nor any file stored, asking for each event in turn must leave the record
    // empty.
    for (int Event = 0; Event < SoundEventCount; ++Event)
        PlaySoundEvent(Event);
    QVERIFY(Played.isEmpty());
}

void TestReglagesSons::switchingSoundsOn()
{
    // Stored before the window is built, because the window is expected to list the file at once,
    // even while sounds are off.
    Settings->set(Key(2), QStringLiteral("/sons/pv.wav"));
    TReglagesSons Window;
    QCOMPARE(Window.ListeSons->item(2)->text(), QStringLiteral("Message en privé - /sons/pv.wav"));
    QTest::mouseClick(Window.ActiverSons, Qt::LeftButton);
    QCOMPARE(Settings->get(QStringLiteral("Son")), QStringLiteral("1"));
    QVERIFY(Window.ListeSons->isEnabled());
    // Switching sounds on enables the list but selects nothing, so the three buttons stay disabled
    // until a row is chosen.
    QVERIFY(Window.ListeSons->selectedItems().isEmpty());
    QCOMPARE(Buttons(Window), QStringLiteral("000"));
    Select(Window, 2);
    QCOMPARE(Buttons(Window), QStringLiteral("111"));
    // The second click comes while row 2 is selected, to check that switching off also drops the
    // selection and disables the buttons with it. The setting becomes "0"; the key is not removed.
    QTest::mouseClick(Window.ActiverSons, Qt::LeftButton);
    QCOMPARE(Settings->get(QStringLiteral("Son")), QStringLiteral("0"));
    QVERIFY(!Window.ListeSons->isEnabled());
    QVERIFY(Window.ListeSons->selectedItems().isEmpty());
    QCOMPARE(Buttons(Window), QStringLiteral("000"));

    // The value is now put in the file without a click, so the second window can only know it by
    // reading the settings when it is built.
    Settings->set(QStringLiteral("Son"), QStringLiteral("1"));
    TReglagesSons Again;
    QVERIFY(Again.ActiverSons->isChecked());
    QVERIFY(Again.ListeSons->isEnabled());
}

void TestReglagesSons::buttonsFollowTheSelection()
{
    Settings->set(QStringLiteral("Son"), QStringLiteral("1"));
    Settings->set(Key(5), QStringLiteral("/sons/admin.wav"));
    TReglagesSons Window;
    // Row 1 has no file, so there is nothing to play or dissociate and only Associer is enabled.
    // Row 5 has one and enables all three.
    Select(Window, 1);
    QCOMPARE(Buttons(Window), QStringLiteral("010"));
    Select(Window, 5);
    QCOMPARE(Buttons(Window), QStringLiteral("111"));
    // Read afresh: a file removed behind the window's back disables the buttons of its line.
    Settings->set(Key(5), QString());
    // Row 5 is still the current row, and selecting it again would signal nothing. Going through
    // row 4 makes the second selection a real change, which is when the setting is read again.
    Select(Window, 4);
    Select(Window, 5);
    QCOMPARE(Buttons(Window), QStringLiteral("010"));
}

void TestReglagesSons::associateAndDissociate()
{
    QTemporaryDir Folder;
    // The dialog picks existing files, so a real one is created; it can stay empty. The accent in
    // its name also checks that the path survives being stored and read back.
    const QString File = Folder.filePath(QStringLiteral("arrivée.wav"));
    QFile Wav(File);
    QVERIFY(Wav.open(QIODevice::WriteOnly));
    Wav.close();
    Settings->set(QStringLiteral("Son"), QStringLiteral("1"));

    ModalAnswerer Answers;
    // The answer runs later, inside the click on Associer, and captures by reference, so File must
    // outlive that click.
    Answers.expect([&](QWidget *Window) {
        auto *Dialog = qobject_cast<QFileDialog *>(Window);
        if (!Dialog)
            return int(mrCancel);
        // On failure QCOMPARE returns without a value, which a function returning int does not
        // allow. The inner function returns nothing, so a failed check marks the test as failed
        // and the dialog is still answered.
        [&] {
            QCOMPARE(Dialog->acceptMode(), QFileDialog::AcceptOpen);
            QCOMPARE(Dialog->fileMode(), QFileDialog::ExistingFile);
            QCOMPARE(Dialog->nameFilters(), QStringList({"Fichier sons (*.wav)", "Tous (*)"}));
            QCOMPARE(Dialog->selectedNameFilter(), QStringLiteral("Fichier sons (*.wav)"));
        }();
        // The file must be selected before mrOk is returned, since the window takes its path from
        // the dialog's selection.
        Dialog->selectFile(File);
        return int(mrOk);
    });
    TReglagesSons Window;
    Select(Window, 3);
    QTest::mouseClick(Window.Associer, Qt::LeftButton);
    QCOMPARE(Answers.pending(), 0);
    QCOMPARE(Settings->get(Key(3)), File);
    QCOMPARE(Window.ListeSons->item(3)->text(), QStringLiteral("Arrivée d'une personne - ") + File);
    // A successful association clears the selection, so the row has to be selected again before
    // Dissocier can be clicked.
    QVERIFY(Window.ListeSons->selectedItems().isEmpty());
    QCOMPARE(Buttons(Window), QStringLiteral("000"));

    Select(Window, 3);
    QCOMPARE(Buttons(Window), QStringLiteral("111"));
    QTest::mouseClick(Window.Dissocier, Qt::LeftButton);
    // Dissociating keeps the key and empties its value. The raw bytes show the line still there,
    // and the default "absent" would come back if the key were gone.
    QVERIFY(Settings->rawBytes().contains("Son_03=\r\n"));
    QCOMPARE(Settings->get(Key(3), QStringLiteral("absent")), QString());
    QCOMPARE(Window.ListeSons->item(3)->text(),
             QStringLiteral("Arrivée d'une personne - (aucun son)"));
    QCOMPARE(Buttons(Window), QStringLiteral("000"));
    QCOMPARE(Answers.unexpected(), 0);
}

void TestReglagesSons::cancelledChoiceChangesNothing()
{
    Settings->set(QStringLiteral("Son"), QStringLiteral("1"));
    Settings->set(Key(0), QStringLiteral("/sons/salon.wav"));
    // Taken after both values are stored, so any later difference in the file comes from the click
    // on Associer.
    const QByteArray Before = Settings->rawBytes();
    ModalAnswerer Answers;
    Answers.expect(mrCancel);
    TReglagesSons Window;
    Select(Window, 0);
    QTest::mouseClick(Window.Associer, Qt::LeftButton);
    QCOMPARE(Answers.pending(), 0);
    QCOMPARE(Settings->rawBytes(), Before);
    // Unlike a completed association, a cancelled one keeps the row selected and its buttons
    // enabled.
    QCOMPARE(Window.ListeSons->currentRow(), 0);
    QCOMPARE(Buttons(Window), QStringLiteral("111"));
}

void TestReglagesSons::playOnDemand()
{
    Settings->set(QStringLiteral("Son"), QStringLiteral("1"));
    Settings->set(Key(6), QStringLiteral("/sons/alerte.wav"));
    TReglagesSons Window;
    Select(Window, 6);
    QTest::mouseClick(Window.Jouer, Qt::LeftButton);
    // The sound goes through the same hook as an event would, with the row as its event number.
    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(Played, (QList<QPair<int, QString>>{{6, QStringLiteral("/sons/alerte.wav")}}));
}

void TestReglagesSons::closing()
{
    ModalAnswerer Answers;
    // The two answers are used in order, one for each pass of the loop below: the first window is
    // closed with Escape, the second with the Fermer button.
    Answers.expect([](QWidget *Window) {
        auto *Reglages = qobject_cast<TReglagesSons *>(Window);
        QTest::keyClick(Reglages, Qt::Key_Escape);
        // The window's own result is handed back, so the value checked below is the one the key or
        // the click produced. Both ways must give mrOk.
        return Reglages->result();
    });
    Answers.expect([](QWidget *Window) {
        auto *Reglages = qobject_cast<TReglagesSons *>(Window);
        QTest::mouseClick(Reglages->Fermer, Qt::LeftButton);
        return Reglages->result();
    });
    for (int Run = 0; Run < 2; ++Run) {
        TReglagesSons Window;
        QVERIFY(Window.Fermer->isDefault());
        QCOMPARE(ShowModal(&Window), int(mrOk));
    }
    QCOMPARE(Answers.pending(), 0);
}

// A file whose path the settings file cannot give back whole is refused with a message and
// nothing is written; a path at the limit is kept whole.
void TestReglagesSons::pathThatCannotBeStored_data()
{
    QTest::addColumn<int>("length"); // the path's length in characters; 0: as the name makes it
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message"); // empty: associated

    const QString TooLong = QStringLiteral(
        "Le chemin de ce fichier est trop long pour être enregistré (255 caractères au plus). "
        "Veuillez choisir un fichier dont le chemin est plus court.");
    const QString Characters = QStringLiteral(
        "Le chemin de ce fichier contient un caractère que les réglages ne peuvent pas "
        "enregistrer (un retour à la ligne, ou un caractère comme \"Ł\" ou un émoji). Veuillez "
        "choisir un autre fichier.");
    // These two rows sit on either side of the limit: 255 characters are stored whole, 256 are
    // refused.
    QTest::newRow("255 characters") << 255 << QString() << QString();
    QTest::newRow("256 characters") << 256 << QString() << TooLong;
    QTest::newRow("letter outside the code page") << 0 << QStringLiteral("Łódź.wav") << Characters;
    QTest::newRow("emoji") << 0 << QString::fromUtf16(u"f\u00eate\U0001F389.wav") << Characters;
    // Written as it is, this name would split into two lines, and the second would read as a
    // setting of the key "Son".
    QTest::newRow("line break") << 0 << QStringLiteral("a\nSon=1.wav") << Characters;
    // Accents and the euro sign are accepted, so the refusal concerns characters outside the code
    // page and not everything beyond ASCII.
    QTest::newRow("accented letters of the code page")
        << 0 << QStringLiteral("été €.wav") << QString();
}

void TestReglagesSons::pathThatCannotBeStored()
{
    QFETCH(int, length);
    QFETCH(QString, name);
    QFETCH(QString, message);
    QTemporaryDir Folder;
    const QString Dir = Folder.path() + u'/';
    // The length covers the whole path, folder and slash included. If Dir has 20 characters, 255
    // gives 255 - 20 - 4 = 231 letters, and ".wav" brings the path to 255.
    if (length > 0)
        name = QString(length - Dir.size() - 4, u'a') + QStringLiteral(".wav");
    const QString File = Dir + name;
    QFile Wav(File);
    QVERIFY2(Wav.open(QIODevice::WriteOnly), qPrintable(File));
    Wav.close();
    Settings->set(QStringLiteral("Son"), QStringLiteral("1"));
    const QByteArray Before = Settings->rawBytes();

    ModalAnswerer Answers;
    Answers.expect([&](QWidget *Window) {
        auto *Dialog = qobject_cast<QFileDialog *>(Window);
        if (Dialog)
            Dialog->selectFile(File);
        return int(Dialog ? mrOk : mrCancel);
    });
    // A refusal opens a second window, the message box, so its answer is queued after the
    // dialog's. In the accepted rows nothing more is queued, and an extra box would fail the test.
    if (!message.isEmpty())
        Answers.expect(mrOk);
    TReglagesSons Window;
    Select(Window, 2);
    QTest::mouseClick(Window.Associer, Qt::LeftButton);

    QCOMPARE(Answers.pending(), 0);
    if (message.isEmpty()) {
        QCOMPARE(Answers.messages(), QStringList());
        QCOMPARE(Settings->get(Key(2)), File);
        return;
    }
    QCOMPARE(Answers.messages(), QStringList{message});
    // The file dialog is recorded too, before the message box, so the box is the last window
    // shown.
    QCOMPARE(Answers.shown().last().title, QStringLiteral("Erreur"));
    QCOMPARE(Settings->rawBytes(), Before);
    QCOMPARE(Window.ListeSons->item(2)->text(), QStringLiteral("Message en privé - (aucun son)"));
    // After a refusal the row is still selected and still has no file, so only Associer is
    // enabled.
    QCOMPARE(Buttons(Window), QStringLiteral("010"));
}

// The window's client area and its controls where the layout puts them; it cannot be resized.
void TestReglagesSons::layout()
{
    TReglagesSons Window;
    Window.show();
    // The positions are compared once the window is on screen, when its layout has been applied.
    QVERIFY(QTest::qWaitForWindowExposed(&Window));
    QCOMPARE(Window.size(), QSize(376, 179));
    // Equal minimum and maximum sizes are what keeps the window from being resized.
    QCOMPARE(Window.minimumSize(), Window.maximumSize());
    QCOMPARE(Window.ActiverSons->geometry(), QRect(24, 8, 113, 17));
    QCOMPARE(Window.ListeSons->geometry(), QRect(8, 32, 361, 97));
    // The four buttons start at 30, 110, 190 and 270: each is 75 wide with a gap of 5, and the
    // last ends at 345, inside the width of 376.
    int Left = 30;
    for (const QPushButton *Button :
         {Window.Jouer, Window.Associer, Window.Dissocier, Window.Fermer}) {
        QCOMPARE(Button->geometry(), QRect(Left, 144, 75, 25));
        Left += 80;
    }
    // All seven lines fit without scrolling sideways.
    QVERIFY(!Window.ListeSons->horizontalScrollBar()->isVisible());
}

// The file dialog of "Associer" speaks French in the details it lists (kind, size, date), and
// leaves no settings file of its own behind.
void TestReglagesSons::fileDialogInFrench()
{
    QTemporaryDir Folder;
    // A folder beside the file lets the case check the French word for both kinds of entry.
    QVERIFY(QDir(Folder.path()).mkdir(QStringLiteral("sons")));
    QFile Wav(Folder.filePath(QStringLiteral("cloche.wav")));
    // Exactly four bytes are written, which is where the expected "4 octets" comes from.
    QVERIFY(Wav.open(QIODevice::WriteOnly) && Wav.write("RIFF") == 4);
    Wav.close();
    // Read after the file is closed, so the time is final, and formatted with an explicit French
    // locale so the expected text does not depend on the machine's language.
    const QString Date = QLocale(QLocale::French, QLocale::France)
                             .toString(QFileInfo(Wav).lastModified(), QLocale::ShortFormat);
    const QStringList Before = ConfigurationFiles();

    QStringList Sub;
    QStringList File;
    ModalAnswerer Answers;
    Answers.expect([&](QWidget *Window) {
        auto *Dialog = qobject_cast<QFileDialog *>(Window);
        if (!Dialog)
            return int(mrCancel);
        Dialog->setViewMode(QFileDialog::Detail);
        Dialog->setDirectory(Folder.path());
        // The dialog lists a folder in the background, so rows and their details arrive late. The
        // wait ends when both entries have their four columns and a kind; the last values read
        // stay in Sub and File for the checks below.
        const bool Listed = QTest::qWaitFor([&] {
            Sub = ShownEntry(Dialog, QStringLiteral("sons"));
            File = ShownEntry(Dialog, QStringLiteral("cloche.wav"));
            return Sub.size() == 4 && File.size() == 4 && !Sub[2].isEmpty() && !File[2].isEmpty();
        });
        return int(Listed ? mrCancel : mrNone);
    });
    TReglagesSons Window;
    Select(Window, 1);
    QTest::mouseClick(Window.Associer, Qt::LeftButton);
    QCOMPARE(Answers.pending(), 0);
    // The columns are name, size, kind and date, numbered from 0. value() gives an empty string
    // when the entry was never listed, so the comparison fails cleanly instead of reading past the
    // end.
    QCOMPARE(Sub.value(2), QStringLiteral("Dossier"));
    QCOMPARE(File.value(2), QStringLiteral("Fichier WAV"));
    QCOMPARE(File.value(1), QStringLiteral("4 octets"));
    QCOMPARE(File.value(3), Date);
    QCOMPARE(ConfigurationFiles(), Before);
}

// Widgets need a QApplication, which this macro creates before running the private slots. The
// included .moc file holds the code Q_OBJECT requires for a class declared in a .cpp file.
QTEST_MAIN(TestReglagesSons)
#include "tst_reglagessons.moc"
