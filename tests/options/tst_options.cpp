// The "Options" tab of the main window: the draft-mode question, stay-on-top, the flat look, the
// font choice, the sound settings, and saving and clearing the conversation panes.
#include "TalkFixture.h"

#include "FileDialogView.h"
#include "FileSizeLimit.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "Texte.h"
#include "U_Chat.h"
#include "U_ReglagesSons.h"
#include "WaitFor.h"

#include <QAbstractFileIconProvider>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QFontDatabase>
#include <QFontDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sys/stat.h>

namespace {

// Compared whole with the text of the box shown, so accents, spacing and the joins between the
// literals all count.
const QString DraftText =
    QStringLiteral("Cette option permet de désactiver l'affichage des dégradés et des différents "
                   "styles d'écriture, afin d'accélérer l'affichage. Voulez-vous l'activer ?");
const QString FontNotice =
    QStringLiteral("Les changements ne prendront effet qu'au prochain redémarrage de Parlenox.");
// Both strings have to match the dialog's entries to the letter: save() compares the whole list in
// this order, and TSaveAnswer compares with TextFilter to decide whether to move down the list.
const QString RtfFilter = QStringLiteral("Document RTF (*.rtf)");
const QString TextFilter = QStringLiteral("Texte seulement (*.txt)");

// The window's speed buttons, without the page control's own scroll buttons.
QList<QToolButton *> SpeedButtons()
{
    // findChildren searches the whole tree, so buttons on every tab page are found, shown or not.
    // A tab bar's scroll buttons are its direct children, which is why looking at the parent alone
    // is enough.
    QList<QToolButton *> Result;
    for (QToolButton *Button : Chat->findChildren<QToolButton *>())
        if (!qobject_cast<QTabBar *>(Button->parentWidget()))
            Result.append(Button);
    return Result;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with content that is not empty.
QByteArray FileBytes(const QString &Path)
{
    QFile File(Path);
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Picks the file and the kind in the save dialog, and records what the dialog showed.
struct TSaveAnswer
{
    // Left empty, it makes the answer cancel the dialog once everything has been recorded.
    QString File;
    QString Filter;
    QString Title;
    QString Suffix;
    QStringList Filters;
    QString FirstFilter;
    // True only when the dialog is in save mode and still asks before it replaces a file.
    bool Confirms = false;
    bool Owned = false;
    // How the dialog names a folder in its list.
    QString FolderKind;

    // Tests pass the object through std::ref, so the fields filled in here can be read from their
    // own variable after the click. The return value stands for the way the user closed the
    // dialog.
    int operator()(QWidget *Window)
    {
        auto *Dialog = qobject_cast<QFileDialog *>(Window);
        if (!Dialog)
            return mrCancel;
        Title = Dialog->windowTitle();
        Suffix = Dialog->defaultSuffix();
        Filters = Dialog->nameFilters();
        // Read before any key is sent, because the Down key below changes the selected kind.
        FirstFilter = Dialog->selectedNameFilter();
        Confirms = Dialog->acceptMode() == QFileDialog::AcceptSave &&
                   !Dialog->testOption(QFileDialog::DontConfirmOverwrite);
        Owned = Dialog->parentWidget() == Chat;
        // The temporary folder is used because it exists, so the provider is asked about a real
        // folder. Without a provider the kind stays empty and the comparison in save() fails.
        FolderKind = Dialog->iconProvider()
                         ? Dialog->iconProvider()->type(QFileInfo(QDir::tempPath()))
                         : QString();
        if (File.isEmpty())
            return mrCancel;
        Dialog->selectFile(File);
        // The kind is chosen as the user does, in the dialog's list of kinds.
        if (Filter == TextFilter)
            QTest::keyClick(Dialog->findChild<QComboBox *>(QStringLiteral("fileTypeCombo")),
                            Qt::Key_Down);
        // No button is pressed: the chosen name and kind stay in the dialog, and this result
        // reports it as accepted.
        return mrOk;
    }
};

const QString AllFilter = QStringLiteral("Tous (*)");

// What a file dialog must go through without reading a byte: two FIFOs, one of them with the
// save's extension (the dialogs list neither), and files whose bytes say PNG.
bool MakeOddFolder(const QString &Path)
{
    // Opening a FIFO to read waits until someone opens it to write, so code that looked inside one
    // of these would hang. Mode 0600 keeps them to the current user.
    for (const char *Name : {"tube", "tube.rtf"})
        if (::mkfifo(QFile::encodeName(Path + u'/' + QLatin1String(Name)).constData(), 0600) != 0)
            return false;
    // The same bytes go under a name without extension and one with it. A kind guessed from
    // content would say PNG for both, while one taken from the name differs between them.
    for (const char *Name : {"lettre", "lettre.rtf"}) {
        QFile Letter(Path + u'/' + QLatin1String(Name));
        // The signature is eight bytes long with no zero among them, so writing it as a C string
        // gives 8; a failed or short write gives another number and the folder is reported as not
        // made.
        if (!Letter.open(QIODevice::WriteOnly) || Letter.write("\x89PNG\r\n\x1a\n") != 8)
            return false;
    }
    return true;
}

bool IsFifo(const QString &Path)
{
    // The word struct is needed, since the function stat hides the type of the same name. lstat
    // reads only the entry itself: it neither follows a link nor opens the FIFO, so it cannot
    // wait.
    struct stat Info;
    return ::lstat(QFile::encodeName(Path).constData(), &Info) == 0 && S_ISFIFO(Info.st_mode);
}

// Opens the save dialog, or the file dialog of the sound settings, as their buttons do.
void OpenFileDialog(const QString &Which)
{
    // The click returns only when the dialog's run is over, so callers must register their answers
    // before calling this.
    if (Which == u"save") {
        Chat->Enregistrer->click();
        return;
    }
    // The settings window is never run here; its list and button are used directly, and it is
    // destroyed when the function returns. The second row is selected before the click.
    TReglagesSons Window;
    Window.ListeSons->setCurrentRow(1);
    Window.Associer->click();
}

// Lists a folder in an open file dialog and records what went on meanwhile: whether the listing
// ended, whether the link answered a PING and timers fired after it, and the kind of one entry.
struct TBrowseAnswer
{
    // Must be set before the dialog opens: the PING and the count of PONG lines go through it.
    TalkFixture *F = nullptr;
    // Compared as a plain string with the path the model reports, so it has to be written the same
    // way, without a slash at the end.
    QString Folder;
    // When empty, no kind is looked up and Kind stays empty.
    QString Entry;
    bool Listed = false;
    bool Answered = false;
    int TicksAfter = 0;
    QString Kind;

    // The answer ends in a cancel whatever happens, so browsing chooses nothing. The test judges
    // by the recorded fields, not by the result.
    int operator()(QWidget *Window)
    {
        auto *Dialog = qobject_cast<QFileDialog *>(Window);
        // The model is a child of Qt's own widget dialog. If none is found the answer cancels at
        // once, Listed stays false and the test fails.
        auto *Files = Dialog ? Dialog->findChild<QFileSystemModel *>() : nullptr;
        if (!Files)
            return mrCancel;
        Dialog->setViewMode(QFileDialog::Detail);
        // The kind that shows everything is picked where it is offered, so that an entry without
        // extension, such as "lettre", is not filtered out of the list.
        if (Dialog->nameFilters().contains(AllFilter))
            Dialog->selectNameFilter(AllFilter);
        Dialog->show();
        // Connected before setDirectory so that the signal cannot be missed. Other folders may be
        // reported too; the |= keeps Listed true once the wanted one has come.
        QObject::connect(Files, &QFileSystemModel::directoryLoaded, Dialog,
                         [this](const QString &Path) { Listed |= Path == Folder; });
        QTimer Tick;
        // Adding a bool counts 0 until the folder is listed and 1 after: five ticks before the
        // listing and three after it give 3. The timer is local, so the ticks stop when the answer
        // returns.
        QObject::connect(&Tick, &QTimer::timeout, [this] { TicksAfter += Listed; });
        Tick.start(1);
        Dialog->setDirectory(Folder);
        // The signal arrives through the event loop, so the wait must let events run. After ten
        // seconds without it the answer gives up with Listed still false.
        if (!waitUntil([this] { return Listed; }, 10000))
            return mrCancel;
        // PONG lines from earlier exchanges may already be there, so only a count above this one
        // proves that the new PING was answered.
        const qsizetype Pongs = F->Server.lines().count("PONG");
        F->Server.sendLine("PING");
        Answered = waitUntil([&] { return F->Server.lines().count("PONG") > Pongs; });
        waitUntil([&] {
            // In Qt's file model the columns are name, size, kind and date, so index 2 is the
            // kind. value() gives an empty string while the row is not there yet, and the wait
            // goes on.
            Kind = Entry.isEmpty() ? QString() : ShownEntry(Dialog, Entry).value(2);
            return TicksAfter >= 3 && (Entry.isEmpty() || !Kind.isEmpty());
        });
        return mrCancel;
    }
};

// Types a name in an open file dialog and presses Enter, as a user does; records whether the
// dialog stayed open and what Qt's own message boxes said, which no person is there to answer.
struct TTypedAnswer
{
    QString Folder;
    // May be a bare name, a relative path or an absolute one; the first two are taken from Folder.
    QString Typed;
    bool StillOpen = false;
    // Stays empty when Qt opened no message box of its own, which is what fileDialogsRefuse()
    // expects.
    QString QtBox;

    int operator()(QWidget *Window)
    {
        auto *Dialog = qobject_cast<QFileDialog *>(Window);
        // fileNameEdit is the object name Qt gives to the name field of its widget dialog.
        auto *Name =
            Dialog ? Dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")) : nullptr;
        if (!Name)
            return mrCancel;
        // A message box opened by the Enter key would run its own event loop and keep keyClick
        // from returning. The timer still fires inside that loop, notes the text and closes the
        // box, so the test cannot hang.
        QTimer Guard;
        QObject::connect(&Guard, &QTimer::timeout, [this] {
            if (auto *Box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                QtBox = Box->text();
                Box->reject();
            }
        });
        Guard.start(50);
        // The folder is set before the name is typed, since "tube" or "absent/son.wav" only means
        // the intended path from there.
        Dialog->setDirectory(Folder);
        Dialog->show();
        Name->setFocus();
        Name->setText(Typed);
        QTest::keyClick(Name, Qt::Key_Return);
        // A dialog that accepts the name hides itself while the key is handled; one that refuses
        // it is still visible here.
        StillOpen = Dialog->isVisible();
        // What the dialog's own run would have given.
        return StillOpen ? int(mrCancel) : Dialog->result();
    }
};

} // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot, with init()
// before and cleanup() after each run. The window and Folder are shared by all of them, so tests
// use different file names and put back what they change.
class TestOptions : public TalkTestCase
{
    Q_OBJECT

    QTemporaryDir Folder;

private slots:
    void init()
    {
        F->Reset();
        // The "yes" row of draftModeQuestion() leaves the mode on, which would change the text
        // sizes of the next test. setChecked emits no clicked signal, unlike click().
        Chat->Brouillon->setChecked(false);
    }
    void cleanup()
    {
        // Answers refer to local variables of the test that registered them, so one left over
        // after a failure must not live on into the next test.
        F->Answers.forgetPending();
        // A window that opened with no answer registered fails the test even if its body did not
        // look for it.
        QCOMPARE(F->Answers.unexpected(), 0);
    }

    void draftModeQuestion_data();
    void draftModeQuestion();
    void draftModeReleasedAsksNothing();
    void timeToggle();
    void stayOnTop();
    void flatLook();
    void fontChosen();
    void fontDialogCancelled();
    void soundSettings();
    void optionsTabLayout();
    void save_data();
    void save();
    void saveTextThenRtf();
    void saveCancelled();
    void saveFails();
    void saveOnFullDisk();
    void fileDialogsKeepTheProgramGoing_data();
    void fileDialogsKeepTheProgramGoing();
    void fileDialogsRefuse_data();
    void fileDialogsRefuse();
    void clear_data();
    void clear();
    void clearInfos();
};

void TestOptions::draftModeQuestion_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("down");
    QTest::newRow("yes") << int(mrYes) << true;
    QTest::newRow("no") << int(mrNo) << false;
}

void TestOptions::draftModeQuestion()
{
    QFETCH(int, answer);
    QFETCH(bool, down);
    QStringList Buttons;
    // The lambda records the buttons before pressing one, since they can only be read while the
    // box is open.
    F->Answers.expect([&](QWidget *Window) {
        Buttons = ModalAnswerer::buttonTexts(Window);
        ModalAnswerer::clickButton(Window, answer == mrYes ? "Oui" : "Non");
        return answer;
    });
    Chat->Brouillon->click();
    // No answer left pending proves that the question really opened; without this check the last
    // box shown could come from an earlier click.
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(F->Answers.shown().last().title, QStringLiteral("Mode Brouillon"));
    QCOMPARE(F->Answers.shown().last().text, DraftText);
    // The ampersand marks the keyboard shortcut and is part of the button's text, while
    // clickButton is given the label without it.
    QCOMPARE(Buttons, QStringList({"&Oui", "&Non"}));
    QCOMPARE(Chat->Brouillon->isChecked(), down);

    // Chat lines follow the toggle: styled text keeps its sizes unless the draft mode is on.
    AddChatLine(Chat->Salon, QStringLiteral("Bob"), QStringLiteral("H"), QStringLiteral("H0"),
                QStringLiteral("gros"), false);
    // The style is read at the last character, which belongs to the line just added.
    const int Points = Chat->Salon->StyleAt(Chat->Salon->Lines().Length() - 1).Size;
    AddChatLine(Chat->Salon, QStringLiteral("Bob"), QStringLiteral("H"), QStringLiteral("P0"),
                QStringLiteral("petit"), false);
    // The two lines carry the codes H0 and P0. With "yes" their sizes must be equal, so true is
    // compared with true; with "no" they must differ, so false is compared with false.
    QCOMPARE(Points == Chat->Salon->StyleAt(Chat->Salon->Lines().Length() - 1).Size, down);
}

void TestOptions::draftModeReleasedAsksNothing()
{
    // Turns the mode on without the question, so the click that follows is the one that releases
    // the button.
    Chat->Brouillon->setChecked(true);
    const int Shown = int(F->Answers.shown().size());
    Chat->Brouillon->click();
    QVERIFY(!Chat->Brouillon->isChecked());
    // No answer is registered here, so an unchanged count shows that the release opened no window.
    QCOMPARE(F->Answers.shown().size(), Shown);
}

// Read for every line written: what is already shown stays as it is.
void TestOptions::timeToggle()
{
    QVERIFY(!Chat->Heure->isChecked());
    AddInfoLine(Chat->Salon, QStringLiteral("avant"), 0, false);
    Chat->Heure->click();
    AddInfoLine(Chat->Salon, QStringLiteral("pendant"), 0, false);
    // The first line is read again after the toggle, to show that no time was added to it.
    // LineText keeps the leading space of a line written without the time.
    QCOMPARE(Chat->Salon->LineText(0), QStringLiteral(" avant"));
    QVERIFY(QRegularExpression(QStringLiteral("^\\d\\d:\\d\\d pendant$"))
                .match(LastLine(Chat->Salon))
                .hasMatch());
    // The second click also leaves the option off, as the test found it.
    Chat->Heure->click();
    AddInfoLine(Chat->Salon, QStringLiteral("après"), 0, false);
    QCOMPARE(LastLine(Chat->Salon), QStringLiteral("après"));
    QCOMPARE(LineCount(Chat->Salon), 3);
}

void TestOptions::stayOnTop()
{
    QVERIFY(!Chat->ToujoursVisible->isChecked());
    QVERIFY(!(Chat->windowFlags() & Qt::WindowStaysOnTopHint));
    Chat->ToujoursVisible->click();
    QVERIFY(Chat->windowFlags() & Qt::WindowStaysOnTopHint);
    // Changing the flags of a visible Qt window hides it, so it has to be shown again after each
    // toggle; both visibility checks watch for that.
    QVERIFY(Chat->isVisible());
    Chat->ToujoursVisible->click();
    QVERIFY(!(Chat->windowFlags() & Qt::WindowStaysOnTopHint));
    QVERIFY(Chat->isVisible());
}

void TestOptions::flatLook()
{
    const QList<QToolButton *> Buttons = SpeedButtons();
    // An exact count, so the loop below cannot pass on an empty or shortened list. It has to
    // follow when a speed button is added to the window or removed.
    QCOMPARE(Buttons.size(), 49);
    QVERIFY(Chat->NouveauTheme->isChecked());
    // The option starts checked, so the first click gives false and the second gives true, which
    // also leaves the look as it was.
    for (bool Flat : {false, true}) {
        Chat->NouveauTheme->click();
        QCOMPARE(Chat->NouveauTheme->isChecked(), Flat);
        for (const QToolButton *Button : Buttons)
            QVERIFY2(Button->autoRaise() == Flat, qPrintable(Button->objectName()));
    }
}

void TestOptions::fontChosen()
{
    const QStringList Families = QFontDatabase::families();
    const QString Old = QStringLiteral("DejaVu Serif");
    const QString New = QStringLiteral("DejaVu Sans Mono");
    // Qt silently replaces a family that is not installed by another, and the names compared below
    // would then differ for no fault of the window.
    if (!Families.contains(Old) || !Families.contains(New))
        QSKIP("the DejaVu fonts are not installed");
    Chat->FontName = Old;
    const QFont InfosFont = Chat->Infos->font();
    const QFont SalonFont = Chat->Salon->font();
    QString Offered;
    F->Answers.expect([&](QWidget *Window) {
        auto *Dialog = qobject_cast<QFontDialog *>(Window);
        if (!Dialog)
            return int(mrCancel);
        // Read before the new font is set, to learn which one the dialog opened on.
        Offered = Dialog->currentFont().family();
        Dialog->setCurrentFont(QFont(New, 20, QFont::Bold, true));
        return int(mrOk);
    });
    // Choosing a font opens a second window, the notice, and this answer closes it. Answers are
    // used in the order they are registered.
    F->Answers.expect(mrOk);
    Chat->ChangerPolice->click();
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(Offered, Old);
    QCOMPARE(Chat->FontName, New);
    QCOMPARE(F->Answers.shown().last().title, QStringLiteral("Information"));
    QCOMPARE(F->Answers.shown().last().text, FontNotice);
    // The panes keep their fonts although FontName has changed, in line with the notice about the
    // restart.
    QCOMPARE(Chat->Infos->font(), InfosFont);
    QCOMPARE(Chat->Salon->font(), SalonFont);

    // An empty name leaves the dialog on the last font chosen.
    Chat->FontName.clear();
    F->Answers.expect([&](QWidget *Window) {
        Offered = qobject_cast<QFontDialog *>(Window)->currentFont().family();
        return int(mrCancel);
    });
    Chat->ChangerPolice->click();
    QCOMPARE(Offered, New);
    // The window outlives this test, so the name is not left empty for the next ones.
    Chat->FontName = QStringLiteral("Verdana");
}

void TestOptions::fontDialogCancelled()
{
    const QString Before = Chat->FontName;
    const int Shown = int(F->Answers.shown().size());
    // A font is changed in the dialog before the cancel, so the test shows that only an accepted
    // choice reaches FontName.
    F->Answers.expect([](QWidget *Window) {
        qobject_cast<QFontDialog *>(Window)->setCurrentFont(QFont(QStringLiteral("DejaVu Serif")));
        return int(mrCancel);
    });
    Chat->ChangerPolice->click();
    QCOMPARE(F->Answers.pending(), 0);
    // One window more, the font dialog itself: a cancel must not bring up the restart notice.
    QCOMPARE(F->Answers.shown().size(), Shown + 1);
    QCOMPARE(Chat->FontName, Before);
}

void TestOptions::soundSettings()
{
    // Opened without an owner, from the settings as they stand (sounds are on).
    QPointer<TReglagesSons> Opened;
    // Both flags start at the opposite of the value expected, so an answer that did not run cannot
    // pass for a good one.
    bool Owned = true;
    bool Ticked = false;
    F->Answers.expect([&](QWidget *Window) {
        // Kept in a QPointer, which turns null when the window is destroyed; the last check
        // depends on that.
        Opened = qobject_cast<TReglagesSons *>(Window);
        if (!Opened)
            return int(mrCancel);
        Owned = Opened->parent() != nullptr;
        Ticked = Opened->ActiverSons->isChecked();
        return int(mrOk);
    });
    Chat->ReglerSons->click();
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(F->Answers.shown().last().className, QStringLiteral("TReglagesSons"));
    QVERIFY(!Owned);
    QVERIFY(Ticked);
    QVERIFY(Opened.isNull()); // freed once its run is over
}

// At the window's design size the tab holds the information group on the left and the advanced
// functions against the right edge, as the layout gives them.
void TestOptions::optionsTabLayout()
{
    // The positions below hold for this size only, so the test stops here if the window has
    // another.
    QCOMPARE(Chat->size(), QSize(692, 393));
    Chat->ShowTab(Chat->OngletOptions);
    QWidget *Page = Chat->OngletOptions;
    // Gives a widget's rectangle in the coordinates of In, which must be one of its ancestors for
    // mapTo to work.
    const auto Place = [](const QWidget *Widget, const QWidget *In) {
        return QRect(Widget->mapTo(In, QPoint(0, 0)), Widget->size());
    };
    // Layouts are applied through the event loop after the tab is shown, so the first comparison
    // retries; once it holds, the others can be made directly.
    QTRY_COMPARE(Place(Chat->MsgInfosGroup, Page), QRect(8, 16, 450, 320));
    QCOMPARE(Place(Chat->FctAvGroup, Page), QRect(470, 16, 190, 265));
    QCOMPARE(Place(Chat->Infos, Chat->MsgInfosGroup), QRect(16, 32, 418, 239));
    QCOMPARE(Place(Chat->EnregistrerInfos, Chat->MsgInfosGroup), QRect(373, 282, 27, 27));
    QCOMPARE(Place(Chat->NettoyerInfos, Chat->MsgInfosGroup), QRect(407, 282, 27, 27));
    // The eight buttons stand 30 pixels apart: tops go 22, 52, 82 and so on to 232, and the last
    // one ends at 257, inside the group's height of 265.
    int Top = 22;
    for (QToolButton *Button :
         {Chat->AutoAway, Chat->Notifs, Chat->Heure, Chat->Brouillon, Chat->ToujoursVisible,
          Chat->NouveauTheme, Chat->ChangerPolice, Chat->ReglerSons}) {
        QCOMPARE(Place(Button, Chat->FctAvGroup), QRect(16, Top, 160, 25));
        Top += 30;
    }
    // The administrators' controls take their places without moving the rest.
    for (QWidget *Control :
         {(QWidget *)Chat->EcrireMessage, (QWidget *)Chat->Visibilite, (QWidget *)Chat->Console})
        Control->show();
    QTRY_COMPARE(Place(Chat->EcrireMessage, Chat->MsgInfosGroup), QRect(16, 282, 146, 27));
    QCOMPARE(Place(Chat->Visibilite, Chat->MsgInfosGroup).left(), 224);
    QCOMPARE(Place(Chat->MsgInfosGroup, Page), QRect(8, 16, 450, 320));
    QCOMPARE(Place(Chat->FctAvGroup, Page), QRect(470, 16, 190, 265));
    // Hidden again so that the resize below and the later tests find the tab as it was.
    for (QWidget *Control :
         {(QWidget *)Chat->EcrireMessage, (QWidget *)Chat->Visibilite, (QWidget *)Chat->Console})
        Control->hide();

    // Grown, the information group takes the room and the advanced functions keep to the right.
    Chat->resize(792, 453);
    QTRY_COMPARE(Place(Chat->MsgInfosGroup, Page), QRect(8, 16, 550, 380));
    QCOMPARE(Place(Chat->FctAvGroup, Page), QRect(570, 16, 190, 265));
    // The design size and the room's tab are restored because the window is shared with the tests
    // that follow.
    Chat->resize(692, 393);
    QTRY_COMPARE(Place(Chat->MsgInfosGroup, Page), QRect(8, 16, 450, 320));
    Chat->ShowTab(Chat->OngletSalon);
}

void TestOptions::save_data()
{
    QTest::addColumn<QString>("page"); // "options", "salon" or a partner's nick
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("title");
    // Each row's name also serves as the file name in save(), so names must be unique and contain
    // no slash.
    QTest::newRow("information as RTF") << "options" << RtfFilter << "Sauvegarder des informations";
    QTest::newRow("room as text") << "salon" << TextFilter << "Sauvegarder le salon";
    QTest::newRow("room as RTF") << "salon" << RtfFilter << "Sauvegarder le salon";
    QTest::newRow("private dialogue as text")
        << "Bob" << TextFilter << "Sauvegarder le dialogue privé avec Bob";
}

void TestOptions::save()
{
    QFETCH(QString, page);
    QFETCH(QString, filter);
    QFETCH(QString, title);
    // Colours are written with blue in the high byte and red in the low one: 0x0000FF is red, and
    // is expected as \red255\green0\blue0 in the saved file. The braces are there because RTF has
    // to escape them.
    AddInfoLine(Chat->Infos, QStringLiteral("Bienvenue {ici}"), 0x0000FF, true);
    AddInfoLine(Chat->Salon, QStringLiteral("Bob> salut à tous"), 0xFF0000, false);
    AddInfoLine(Chat->Salon, QStringLiteral("Zoé> re"), 0x008000, true);
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tcoucou"));
    // A second private dialogue is open, so the "Bob" row also shows that the save takes the pane
    // of the open tab and not another.
    F->Feed(QStringLiteral("RCV-WRITEPV\tEve\tEve\tF\tP0\tautre"));
    QToolButton *Button = Chat->Enregistrer;
    QString Text;
    if (page == u"options") {
        Chat->ShowTab(Chat->OngletOptions);
        Button = Chat->EnregistrerInfos;
        Text = QStringLiteral(" Bienvenue {ici}");
    } else if (page == u"salon") {
        // Expected text keeps the leading space of each line, joins lines with a single newline
        // and has none at the end.
        Text = QStringLiteral(" Bob> salut à tous\n Zoé> re");
    } else {
        OpenPvTab(page);
        Text = QStringLiteral(" Bob> coucou");
    }

    TSaveAnswer Answer;
    // No extension is given, so the one found on the saved file must have been added from the
    // chosen kind.
    Answer.File = Folder.filePath(QTest::currentDataTag());
    Answer.Filter = filter;
    F->Answers.expect(std::ref(Answer));
    Button->click();
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(Answer.Title, title);
    QCOMPARE(Answer.Suffix, QStringLiteral("rtf"));
    QCOMPARE(Answer.Filters, QStringList({RtfFilter, TextFilter}));
    QCOMPARE(Answer.FirstFilter, RtfFilter);
    QVERIFY(Answer.Confirms);
    QVERIFY(Answer.Owned);
    QCOMPARE(Answer.FolderKind, QStringLiteral("Dossier"));

    const bool AsText = filter == TextFilter;
    const QString Saved = Answer.File + (AsText ? QStringLiteral(".txt") : QStringLiteral(".rtf"));
    const QByteArray Bytes = FileBytes(Saved);
    if (AsText) {
        // Text is saved as UTF-8: decoding the bytes that way has to bring back the accented
        // letters.
        QCOMPARE(QString::fromUtf8(Bytes), Text);
    } else {
        // RTF is checked in pieces instead of whole: the colour, the bold mark with escaped
        // braces, and é written as the escape \'e9.
        QVERIFY(Bytes.startsWith("{\\rtf1\\ansi"));
        if (page == u"options")
            QVERIFY(Bytes.contains("\\red255\\green0\\blue0;") &&
                    Bytes.contains("\\b Bienvenue \\{ici\\}}"));
        else
            QVERIFY(Bytes.contains("\\red0\\green0\\blue255;") && Bytes.contains("Zo\\'e9> re"));
    }
}

// Saving as text leaves the pane as it was: the next save writes RTF with the colours again.
void TestOptions::saveTextThenRtf()
{
    AddInfoLine(Chat->Salon, QStringLiteral("rouge"), 0x0000FF, false);
    TSaveAnswer Answer;
    // This name already ends in .txt, and the file is read back under exactly that name, so no
    // second extension may be added.
    Answer.File = Folder.filePath(QStringLiteral("texte.txt"));
    Answer.Filter = TextFilter;
    F->Answers.expect(std::ref(Answer));
    Chat->Enregistrer->click();
    QCOMPARE(FileBytes(Answer.File), QByteArray(" rouge"));
    QCOMPARE(LastColour(Chat->Salon), QColor(Qt::red));

    TSaveAnswer Again;
    Again.File = Folder.filePath(QStringLiteral("riche.rtf"));
    Again.Filter = RtfFilter;
    F->Answers.expect(std::ref(Again));
    Chat->Enregistrer->click();
    QCOMPARE(F->Answers.pending(), 0);
    // The table must hold just this one colour. The empty entry before it is RTF's default colour,
    // so red is number 1.
    QVERIFY(FileBytes(Again.File).contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
}

void TestOptions::saveCancelled()
{
    // Other tests leave files in the shared folder, so the list is compared with what was there
    // before and not with an empty one.
    const QStringList Before = QDir(Folder.path()).entryList(QDir::Files);
    // File is left empty, which makes TSaveAnswer cancel.
    TSaveAnswer Answer;
    F->Answers.expect(std::ref(Answer));
    Chat->Enregistrer->click();
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(QDir(Folder.path()).entryList(QDir::Files), Before);
    // The dialog is a child of the main window, so one that was not deleted after its run would
    // still be found here.
    QVERIFY(Chat->findChildren<QFileDialog *>().isEmpty());
}

void TestOptions::saveFails()
{
    AddInfoLine(Chat->Salon, QStringLiteral("ligne"), 0, false);
    // /proc accepts no new files, whatever the user's rights, so this path fails on any Linux
    // system where it is mounted.
    QStringList Paths = {QStringLiteral("/proc/parlenox.rtf")};
    // A read-only file is refused, unless the tests run with the rights to write it anyway.
    const QString ReadOnly = Folder.filePath(QStringLiteral("lecture.rtf"));
    QFile Existing(ReadOnly);
    QVERIFY(Existing.open(QIODevice::WriteOnly));
    Existing.write("ancien");
    Existing.close();
    QVERIFY(Existing.setPermissions(QFileDevice::ReadOwner));
    if (!QFileInfo(ReadOnly).isWritable())
        Paths.append(ReadOnly);
    // Nor does a file take the place of a FIFO.
    const QString Fifo = Folder.filePath(QStringLiteral("tube.rtf"));
    QVERIFY(::mkfifo(QFile::encodeName(Fifo).constData(), 0600) == 0);
    Paths.append(Fifo);
    // Two answers are needed for each path, first the save dialog and then the error box, and both
    // must be used up.
    for (const QString &Path : Paths) {
        TSaveAnswer Answer;
        Answer.File = Path;
        Answer.Filter = RtfFilter;
        F->Answers.expect(std::ref(Answer));
        F->Answers.expect(mrOk);
        Chat->Enregistrer->click();
        QCOMPARE(F->Answers.pending(), 0);
        QCOMPARE(F->Answers.shown().last().title, QStringLiteral("Erreur"));
        QCOMPARE(F->Answers.shown().last().text,
                 QStringLiteral("Impossible de créer le fichier ") + Path + QLatin1Char('.'));
    }
    // Holds whether or not the read-only path was tried, since the file is only added to the list
    // when it cannot be written.
    QCOMPARE(FileBytes(ReadOnly), QByteArray("ancien"));
    QVERIFY(IsFifo(Fifo));
    QVERIFY(Chat->findChildren<QFileDialog *>().isEmpty());
}

// The new content cannot reach the disk whole: the file keeps what it held and the user is told.
void TestOptions::saveOnFullDisk()
{
    // Forty lines of 33 characters make 1320 bytes of text before any RTF marks, well over the 512
    // allowed below, so the write is bound to be cut short.
    for (int I = 0; I < 40; ++I)
        AddInfoLine(Chat->Salon, QStringLiteral("Bob> une ligne de la conversation"), 0, false);
    const QString Path = Folder.filePath(QStringLiteral("plein.rtf"));
    QFile Existing(Path);
    QVERIFY(Existing.open(QIODevice::WriteOnly));
    Existing.write("ancien contenu");
    Existing.close();
    TSaveAnswer Answer;
    Answer.File = Path;
    Answer.Filter = RtfFilter;
    F->Answers.expect(std::ref(Answer));
    F->Answers.expect(mrOk);
    {
        // The limit stands in for a full disk. The inner block ends its life right after the
        // click, before the checks; isSet() stops the test if the limit could not be put in place.
        FileSizeLimit Full(512);
        QVERIFY(Full.isSet());
        Chat->Enregistrer->click();
    }
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(F->Answers.shown().last().title, QStringLiteral("Erreur"));
    QCOMPARE(F->Answers.shown().last().text,
             QStringLiteral("Impossible d'écrire le fichier ") + Path +
                 QStringLiteral(" : le disque est peut-être plein. Rien n'a été enregistré."));
    QCOMPARE(FileBytes(Path), QByteArray("ancien contenu"));
    // Besides the old content, the folder must hold no half-written file beside the target whose
    // name begins the same way.
    QCOMPARE(QDir(Folder.path()).entryList({QStringLiteral("plein*")}, QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("plein.rtf")});
}

// Browsing never stops the program: a folder of FIFOs, and /proc whose kmsg waits for the kernel
// when read, are listed by names alone while the link is answered and timers fire.
void TestOptions::fileDialogsKeepTheProgramGoing_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("folder"); // empty: a folder of FIFOs
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("kind");
    // lettre.rtf holds PNG bytes, so the expected "Fichier RTF" can only come from its name.
    QTest::newRow("save, FIFOs") << "save"
                                 << ""
                                 << "lettre.rtf"
                                 << "Fichier RTF";
    // The save dialog offers only the RTF and text kinds, so no entry of /proc is looked up here;
    // the row checks the listing, the PING and the timers.
    QTest::newRow("save, /proc") << "save"
                                 << "/proc"
                                 << ""
                                 << "";
    QTest::newRow("sound, FIFOs") << "sound"
                                  << ""
                                  << "lettre"
                                  << "Fichier";
    QTest::newRow("sound, /proc") << "sound"
                                  << "/proc"
                                  << "version"
                                  << "Fichier";
}

void TestOptions::fileDialogsKeepTheProgramGoing()
{
    QFETCH(QString, dialog);
    QFETCH(QString, folder);
    QFETCH(QString, entry);
    QFETCH(QString, kind);
    // Declared outside the if, so the folder lives until the dialog has closed; it is then removed
    // with its FIFOs.
    QTemporaryDir Odd;
    if (folder.isEmpty()) {
        QVERIFY(MakeOddFolder(Odd.path()));
        folder = Odd.path();
    }
    TBrowseAnswer Answer;
    Answer.F = F;
    Answer.Folder = folder;
    Answer.Entry = entry;
    F->Answers.expect(std::ref(Answer));
    OpenFileDialog(dialog);
    QCOMPARE(F->Answers.pending(), 0);
    QVERIFY(Answer.Listed);
    QVERIFY(Answer.Answered);
    QVERIFY(Answer.TicksAfter >= 3);
    // For a row without an entry both sides are empty.
    QCOMPARE(Answer.Kind, kind);
}

// A name the dialog cannot be left with is refused there, and the dialog stays open: nothing is
// written and no setting changes.
void TestOptions::fileDialogsRefuse_data()
{
    QTest::addColumn<QString>("dialog");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // %1: the folder of FIFOs
    // The %1 stays in the text because the folder is only made when the test runs;
    // fileDialogsRefuse() puts the path in.
    const QString Missing =
        QStringLiteral("Le dossier %1/absent n'existe pas.\nVérifiez que le chemin d'accès est "
                       "correct.");
    const QString NotAFile =
        QStringLiteral(" n'est pas un fichier ordinaire.\nVeuillez choisir un autre fichier.");
    const QString TooLong =
        QStringLiteral("Ce nom de fichier est trop long.\nVeuillez choisir un nom plus court.");
    // Usual Linux file systems allow 255 bytes in a name, so 300 letters are too many even before
    // an extension is added.
    const QString LongName(300, u'a');
    QTest::newRow("save, missing folder") << "save"
                                          << "absent/conversation" << Missing;
    QTest::newRow("save, name too long") << "save" << LongName << TooLong;
    // "tube" is typed but the message names tube.rtf: the extension is added before the check.
    // This is why the folder holds a FIFO under each name.
    QTest::newRow("save, FIFO") << "save"
                                << "tube"
                                << "%1/tube.rtf" + NotAFile;
    QTest::newRow("sound, missing folder") << "sound"
                                           << "absent/son.wav" << Missing;
    QTest::newRow("sound, name too long") << "sound" << LongName << TooLong;
    // No extension is added in the sound dialog, so here the message names the FIFO as it was
    // typed.
    QTest::newRow("sound, FIFO") << "sound"
                                 << "tube"
                                 << "%1/tube" + NotAFile;
    // An absolute path leaves the folder altogether. Its message has no %1, so the later
    // replacement changes nothing.
    QTest::newRow("sound, device") << "sound"
                                   << "/dev/null"
                                   << "/dev/null" + NotAFile;
}

void TestOptions::fileDialogsRefuse()
{
    QFETCH(QString, dialog);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QTemporaryDir Odd;
    QVERIFY(MakeOddFolder(Odd.path()));
    const QStringList Before = QDir(Odd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // The raw settings are kept to compare byte for byte, so any setting written during a refused
    // choice shows up.
    const QByteArray Settings = F->Settings.rawBytes();
    TTypedAnswer Answer;
    Answer.Folder = Odd.path();
    Answer.Typed = typed;
    // The warning opens while the file dialog is still running, so the second answer is used
    // inside the first.
    F->Answers.expect(std::ref(Answer));
    F->Answers.expect(mrOk);
    OpenFileDialog(dialog);
    QCOMPARE(F->Answers.pending(), 0);
    QCOMPARE(Answer.QtBox, QString());
    QVERIFY(Answer.StillOpen);
    QCOMPARE(F->Answers.shown().last().title, QStringLiteral("Avertissement"));
    QCOMPARE(F->Answers.shown().last().text, message.replace(QStringLiteral("%1"), Odd.path()));
    QCOMPARE(QDir(Odd.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), Before);
    // QDir lists FIFOs only when asked for system files, so the comparison of entries above does
    // not cover them and the FIFO is checked on its own.
    QVERIFY(IsFifo(Odd.filePath(QStringLiteral("tube.rtf"))));
    QCOMPARE(F->Settings.rawBytes(), Settings);
}

void TestOptions::clear_data()
{
    QTest::addColumn<bool>("onPrivate");
    QTest::newRow("room") << false;
    QTest::newRow("private dialogue") << true;
}

void TestOptions::clear()
{
    QFETCH(bool, onPrivate);
    AddInfoLine(Chat->Salon, QStringLiteral("salon"), 0, false);
    AddInfoLine(Chat->Infos, QStringLiteral("infos"), 0, false);
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tcoucou"));
    F->Feed(QStringLiteral("RCV-WRITEPV\tEve\tEve\tF\tP0\tautre"));
    if (onPrivate)
        OpenPvTab(QStringLiteral("Bob"));
    // The click runs inside SentBy to catch what goes out meanwhile: clearing a pane is a local
    // matter and must send nothing to the server.
    const QByteArrayList Sent = F->SentBy([] { Chat->Nettoyer->click(); });
    QVERIFY(Sent.isEmpty());
    // Every pane got one line, so a count of 0 marks the one that was cleared. The same button
    // acts on the room or on the open private dialogue, and leaves the others alone.
    QCOMPARE(LineCount(Chat->Salon), onPrivate ? 1 : 0);
    QCOMPARE(LineCount(FindPvEdit(QStringLiteral("Bob"))), onPrivate ? 0 : 1);
    QCOMPARE(LineCount(FindPvEdit(QStringLiteral("Eve"))), 1);
    QCOMPARE(LineCount(Chat->Infos), 1);
    // Clearing empties a private dialogue without closing its tab.
    QCOMPARE(PvTabs.size(), 2);

    // The emptied pane takes the next line as its first.
    TPNXRichEdit *Pane = onPrivate ? FindPvEdit(QStringLiteral("Bob")) : Chat->Salon;
    AddInfoLine(Pane, QStringLiteral("après"), 0, false);
    // One line and not two: a cleared pane must not keep an empty first line.
    QCOMPARE(LineCount(Pane), 1);
    QCOMPARE(LastLine(Pane), QStringLiteral("après"));
}

void TestOptions::clearInfos()
{
    AddInfoLine(Chat->Salon, QStringLiteral("salon"), 0, false);
    AddInfoLine(Chat->Infos, QStringLiteral("infos"), 0, false);
    Chat->ShowTab(Chat->OngletOptions);
    // The information pane has its own button; the room's line must survive it.
    Chat->NettoyerInfos->click();
    QCOMPARE(LineCount(Chat->Infos), 0);
    QCOMPARE(LineCount(Chat->Salon), 1);
}

// Provides main() with a QApplication, which the widgets need. The moc file is included after it
// because a class with Q_OBJECT declared in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(TestOptions)
#include "tst_options.moc"
