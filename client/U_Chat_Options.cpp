// The "Options" tab: the display toggles' handlers, stay-on-top, the font of the panes, the sound
// settings, and saving and clearing the conversation panes.
#include "U_Chat.h"

#include "Dialogs.h"
#include "FileDialogs.h"
#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PlainText.h"
#include "RtfWriter.h"
#include "U_ReglagesSons.h"
#include "WholeFile.h"

#include <QDir>
#include <QFontDialog>
#include <QPointer>

namespace {

// The dialog hands the chosen filter back as this very string, and EnregistrerClick compares it
// with TextFilter. The filter list, the preselection and both comparisons must therefore keep
// using these two constants.
const QString RtfFilter = QStringLiteral("Document RTF (*.rtf)");
const QString TextFilter = QStringLiteral("Texte seulement (*.txt)");

// Written whole or not at all: a file that cannot be written keeps what it held, and the user is
// told that nothing was saved.
void SaveConversation(QWidget *Owner, const QString &Path, const QByteArray &Bytes)
{
    const QString Shown = QDir::toNativeSeparators(Path);
    // The path appears in the messages in the platform's own notation, while the write itself uses
    // Path as it was given.
    switch (WriteWholeFile(Path, Bytes)) {
    case TWriteResult::Written:
        return;
    case TWriteResult::NotCreated:
        MessageDlg(QStringLiteral("Impossible de créer le fichier ") + Shown + QLatin1Char('.'),
                   mtError, mbOK, Owner);
        return;
    case TWriteResult::NotWritten:
        MessageDlg(QStringLiteral("Impossible d'écrire le fichier ") + Shown +
                       QStringLiteral(" : le disque est peut-être plein. Rien n'a été enregistré."),
                   mtError, mbOK, Owner);
        return;
    }
}

} // namespace

// The toggles are connected to clicked, which Qt emits for a click by the user but not for
// setChecked(). A handler can therefore change its own button without being run again.
void TChat::BindOptionsEvents()
{
    connect(Brouillon, &QToolButton::clicked, this, &TChat::BrouillonClick);
    connect(ToujoursVisible, &QToolButton::clicked, this, &TChat::ToujoursVisibleClick);
    connect(NouveauTheme, &QToolButton::clicked, this, &TChat::NouveauThemeClick);
    connect(ChangerPolice, &QToolButton::clicked, this, &TChat::ChangerPoliceClick);
    connect(ReglerSons, &QToolButton::clicked, this, &TChat::ReglerSonsClick);
    // Both save buttons share one handler, which finds the pane to save from the active tab and
    // not from the button pressed.
    connect(EnregistrerInfos, &QToolButton::clicked, this, &TChat::EnregistrerClick);
    connect(Enregistrer, &QToolButton::clicked, this, &TChat::EnregistrerClick);
    connect(NettoyerInfos, &QToolButton::clicked, this, &TChat::NettoyerInfosClick);
    connect(Nettoyer, &QToolButton::clicked, this, &TChat::NettoyerClick);
    // The font dialog starts from this face until a font has been chosen.
    ChangementPolice->setCurrentFont(QFont(QStringLiteral("MS Sans Serif")));
}

// Flat or raised: every speed button of the window, the toggle itself included.
void TChat::NouveauThemeClick()
{
    // clicked comes after the button has toggled, so this is already the new state.
    const bool Flat = NouveauTheme->isChecked();
    // The list is written out by hand: a speed button added to the window but not here keeps its
    // old look when the theme changes.
    const QList<QToolButton *> Buttons = {RafraichirListeSalons,
                                          RejoindreSalon,
                                          CreerSalonPublic,
                                          CreerSalonPv,
                                          RejoindreSalonPv,
                                          RafraichirConnectes,
                                          DialoguerConnecte,
                                          RejoindreConnecte,
                                          ProfilConnecte,
                                          Console,
                                          EcrireMessage,
                                          EnregistrerInfos,
                                          NettoyerInfos,
                                          Deconnexion,
                                          Reconnexion,
                                          AutoAway,
                                          Notifs,
                                          Heure,
                                          Brouillon,
                                          ToujoursVisible,
                                          NouveauTheme,
                                          ChangerPolice,
                                          ReglerSons,
                                          Envoyer,
                                          BoutonRepondeur,
                                          RefuserPV,
                                          Enregistrer,
                                          Nettoyer,
                                          DialoguerU,
                                          IgnorerU,
                                          Profil,
                                          Alarme,
                                          ModerU,
                                          FctSalonU,
                                          ExpulserSalon,
                                          BannirSalon,
                                          DialoguerA,
                                          IgnorerA,
                                          InfosCompte,
                                          SuperIgnorer,
                                          ModerA,
                                          FctSalonA,
                                          Expulser,
                                          Bannir,
                                          ExpulserPlus,
                                          BannirPlus,
                                          TerminerPv,
                                          IgnorerPv,
                                          ProfilPv};
    for (QToolButton *Button : Buttons)
        Button->setAutoRaise(Flat);
}

// The toggle has already moved when this runs.
void TChat::BrouillonClick()
{
    // Only switching the mode on asks for confirmation; switching it off takes effect without a
    // question.
    if (!Brouillon->isChecked())
        return;
    const int Answer = MessageBox(
        this,
        QStringLiteral("Cette option permet de désactiver l'affichage des dégradés et des "
                       "différents styles d'écriture, afin d'accélérer l'affichage. Voulez-vous "
                       "l'activer ?"),
        QStringLiteral("Mode Brouillon"), MB_YESNO | MB_ICONQUESTION);
    // Only an explicit "no" takes the toggle back; any other answer leaves it checked.
    if (Answer == IDNO)
        Brouillon->setChecked(false);
}

void TChat::ToujoursVisibleClick()
{
    // Changing the flags of a shown window hides it: show it again.
    const bool WasVisible = isVisible();
    // The visibility has to be read before this call, because afterwards isVisible() would answer
    // false even for a window that was on screen.
    setWindowFlag(Qt::WindowStaysOnTopHint, ToujoursVisible->isChecked());
    // A window that was hidden stays hidden, so changing the option never brings it up by itself.
    if (WasVisible)
        show();
}

// Only the font's name is taken, for the next start; no pane changes now.
void TChat::ChangerPoliceClick()
{
    // Taken before the preselection below, so that cancelling puts the shared dialog back exactly
    // as it was found.
    const QFont Before = ChangementPolice->currentFont();
    // A name chosen earlier is preselected. Only the family is replaced, so the size and style the
    // dialog already had are kept; an empty FontName leaves the dialog's current face in place.
    if (!FontName.isEmpty()) {
        QFont Font = Before;
        Font.setFamily(FontName);
        ChangementPolice->setCurrentFont(Font);
    }
    // Cancelling undoes both the preselection and whatever the user tried in the dialog, and
    // FontName keeps its former value.
    if (ShowModal(ChangementPolice) != mrOk) {
        ChangementPolice->setCurrentFont(Before);
        return;
    }
    // Only the family name is kept: a choice of, say, Arial 14 bold stores just "Arial".
    FontName = ChangementPolice->currentFont().family();
    MessageBox(this,
               QStringLiteral(
                   "Les changements ne prendront effet qu'au prochain redémarrage de Parlenox."),
               QStringLiteral("Information"), MB_OK);
}

void TChat::ReglerSonsClick()
{
    // The dialog has no parent, so this method must delete it. QPointer turns null if the dialog
    // is destroyed while it is open, and deleting a null pointer does nothing, so it cannot be
    // deleted twice.
    QPointer<TReglagesSons> Reglages = new TReglagesSons;
    ShowModal(Reglages);
    delete Reglages.data();
}

void TChat::EnregistrerClick()
{
    TTabSheet *Page = Onglets->ActivePage();
    TPNXRichEdit *Pane = nullptr;
    QString Title;
    if (Page == OngletOptions) {
        Pane = Infos;
        Title = QStringLiteral("Sauvegarder des informations");
    } else if (Page == OngletSalon) {
        Pane = Salon;
        Title = QStringLiteral("Sauvegarder le salon");
    } else {
        Pane = FindPvEdit(Onglets->Caption(Page));
        Title = QStringLiteral("Sauvegarder le dialogue privé avec ") + Onglets->Caption(Page);
    }
    if (!Pane)
        return;

    TFileDialog Dialog(this, PlainWindowTitle(Title));
    Dialog.setAcceptMode(QFileDialog::AcceptSave);
    Dialog.setFileMode(QFileDialog::AnyFile);
    Dialog.setNameFilters({RtfFilter, TextFilter});
    Dialog.selectNameFilter(RtfFilter);
    Dialog.setDefaultSuffix(QStringLiteral("rtf"));
    // A name typed without an extension takes the one of the chosen kind.
    connect(&Dialog, &QFileDialog::filterSelected, &Dialog, [&Dialog](const QString &Filter) {
        Dialog.setDefaultSuffix(Filter == TextFilter ? QStringLiteral("txt")
                                                     : QStringLiteral("rtf"));
    });
    if (ShowModal(&Dialog) != mrOk)
        return;
    const QStringList Files = Dialog.selectedFiles();
    if (Files.isEmpty())
        return;

    const QString Path = Files.first();
    const QByteArray Bytes = Dialog.selectedNameFilter() == TextFilter
                                 ? Pane->PlainText().toUtf8()
                                 : LinesToRtf(Pane->Lines(), Pane->font());
    SaveConversation(this, Path, Bytes);
}

// Empties the room pane when the room tab is active, and otherwise the private pane found by the
// tab's caption. If no pane has that caption, nothing happens.
void TChat::NettoyerClick()
{
    TTabSheet *Page = Onglets->ActivePage();
    TPNXRichEdit *Pane = Page == OngletSalon ? Salon : FindPvEdit(Onglets->Caption(Page));
    if (Pane)
        Pane->Clear();
}

// The information pane has its own button and handler, so this does not depend on the active tab.
void TChat::NettoyerInfosClick()
{
    Infos->Clear();
}
