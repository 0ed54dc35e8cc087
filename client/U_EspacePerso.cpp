/*
 * Runs the step between the login and the room. The Show methods fill the fields, edits raise
 * ASVModified or ProfileModified, and one run of OKClick takes one step: send the age, sex and
 * town if changed, otherwise the profile if changed, otherwise enter the room. It returns after a
 * save, so it has to run again once the answer is in. Saving points at the flag of the pending
 * save, which lets SaveRefused raise it again.
 */
#include "U_EspacePerso.h"

#include "Dialogs.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "PNXSocket.h"
#include "U_ModifierCompte.h"

#include <QKeyEvent>

QPointer<TEspacePerso> EspacePerso;

// The position is the button id given in the constructor: 0 is 'H', 1 is 'F', 2 is 'X'. Ids and
// letters have to change together.
const QString SexLetters = QStringLiteral("HFX");

namespace {
constexpr int ProfileMax = 512;
}

TEspacePerso::TEspacePerso(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    SetDialogBorder(this, TBorderIcons::CloseBox);
    CentreOnScreen(this);
    SexeItems->setId(SexeHomme, 0);
    SexeItems->setId(SexeFemme, 1);
    SexeItems->setId(SexeInconnu, 2);

    connect(Age, &QLineEdit::textChanged, this, &TEspacePerso::ModificationASV);
    connect(Ville, &QLineEdit::textChanged, this, &TEspacePerso::ModificationASV);
    // idClicked comes from the user's clicks only, while textChanged also fires when the program
    // fills a field; ShowASV and ShowProfile therefore lower the flags after filling.
    connect(SexeItems, &QButtonGroup::idClicked, this, &TEspacePerso::ModificationASV);
    connect(Profil, &QPlainTextEdit::textChanged, this, &TEspacePerso::ModificationProfil);
    connect(OK, &QPushButton::clicked, this, &TEspacePerso::OKClick);
    connect(Modifier, &QPushButton::clicked, this, &TEspacePerso::ModifierClick);
    Profil->installEventFilter(this);
}

void TEspacePerso::ModificationASV()
{
    ASVModified = true;
}

void TEspacePerso::ModificationProfil()
{
    KeepProfileLength();
    ProfileModified = true;
}

void TEspacePerso::KeepProfileLength()
{
    const QString Text = Profil->toPlainText();
    if (Text.size() <= ProfileMax)
        return;
    // The cursor is put back because setPlainText moves it to the start. With 520 characters the
    // text is cut to 512: a cursor at 520 lands on 512, one at 100 stays there.
    QTextCursor Cursor = Profil->textCursor();
    const int Position = qMin(Cursor.position(), ProfileMax);
    // Without the blocker setPlainText would emit textChanged and enter ModificationProfil again
    // from within itself.
    const QSignalBlocker Blocker(Profil);
    Profil->setPlainText(Text.left(ProfileMax));
    Cursor = Profil->textCursor();
    Cursor.setPosition(Position);
    Profil->setTextCursor(Cursor);
}

int TEspacePerso::SexeIndex() const
{
    return SexeItems->checkedId();
}

void TEspacePerso::SetSexeIndex(int Index)
{
    if (QAbstractButton *Item = SexeItems->button(Index))
        Item->setChecked(true);
}

void TEspacePerso::ShowASV(const QString &AgeText, const QString &Sex, const QString &Town)
{
    Ville->setText(Town);
    // An age of "0" is not shown; the field is left as it was.
    if (AgeText != QLatin1String("0"))
        Age->setText(AgeText);
    if (Sex.startsWith(u'F'))
        SetSexeIndex(1);
    else if (Sex.startsWith(u'H'))
        SetSexeIndex(0);
    else
        SetSexeIndex(2);
    ASVModified = false;
}

void TEspacePerso::ShowProfile(const QString &Profile)
{
    Profil->setPlainText(Profile);
    ProfileModified = false;
}

void TEspacePerso::DisableProfile()
{
    for (QWidget *Control : {static_cast<QWidget *>(LabelAge), static_cast<QWidget *>(LabelVille),
                             static_cast<QWidget *>(LabelProfil), static_cast<QWidget *>(Age),
                             static_cast<QWidget *>(Sexe), static_cast<QWidget *>(Ville),
                             static_cast<QWidget *>(Profil)})
        Control->setEnabled(false);
    // With both flags down, OKClick saves nothing and goes straight to entering the room.
    ASVModified = false;
    ProfileModified = false;
}

void TEspacePerso::OKClick()
{
    OK->setEnabled(false);
    Saving = nullptr;
    if (ASVModified) {
        // Lowered before the request goes, so an edit made while the answer is pending raises it
        // again and is saved on a later run.
        ASVModified = false;
        const int Index = SexeIndex();
        // Index 1 gives "F"; with no button checked the index is -1 and the last letter, "X", is
        // sent.
        const QString Letter = Index >= 0 ? SexLetters.mid(Index, 1) : SexLetters.right(1);
        Save(ASVModified, ChatLink->SetASV(Age->text(), Letter, Ville->text()));
        return;
    }
    if (ProfileModified) {
        ProfileModified = false;
        Save(ProfileModified, ChatLink->SetProfile(Profil->toPlainText()));
        return;
    }
    // An administrator never enters visible, and the window stays until the room is asked for.
    if ((ChatLink->IsAdmin() && !ChatLink->SetVisible(0)) || !ChatLink->Enter(Salon->text())) {
        OK->setEnabled(true);
        return;
    }
    done(mrOk);
}

void TEspacePerso::Save(bool &Modified, bool Sent)
{
    if (Sent) {
        // Modified is one of this object's own members, so the pointer stays valid as long as the
        // window does.
        Saving = &Modified;
        return;
    }
    Modified = true;
    OK->setEnabled(true);
}

bool TEspacePerso::SaveRefused(const QString &Reason)
{
    if (!Saving)
        return false;
    *Saving = true;
    // All state is restored before the box opens, because events still run while it is shown.
    Saving = nullptr;
    OK->setEnabled(true);
    MessageDlg(Reason, mtError, mbOK, this);
    return true;
}

void TEspacePerso::ModifierClick()
{
    ModifierCompte = new TModifierCompte(this);
    ShowModal(ModifierCompte);
}

// The profile memo does not take Enter: like everywhere in the window, it presses "Entrer !".
bool TEspacePerso::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Profil && event->type() == QEvent::KeyPress) {
        const int Key = static_cast<QKeyEvent *>(event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            // While a save is pending the button is disabled; the key is swallowed all the same,
            // so no line break gets into the profile.
            if (OK->isEnabled())
                OK->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// No cancel button: Escape closes nothing; only the close box does.
void TEspacePerso::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}
