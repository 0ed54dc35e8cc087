// The input panel: sending room and private lines with their style, "/me " actions and the
// slash commands.
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QSignalBlocker>

namespace {

// Style letters in the order of the Style list.
const QString StyleLetters = QStringLiteral("PMHV+-C");
constexpr int CommentStyle = 6;
constexpr int ColourCount = 16;

} // namespace

void TChat::BindTalkEvents()
{
    connect(LC_Salon, &TSortedListBox::OnDrawItem, this, &TChat::LC_SalonDrawItem);
    connect(Envoyer, &QToolButton::clicked, this, &TChat::EnvoyerClick);
    connect(LigneSaisie, &QLineEdit::returnPressed, this, &TChat::LigneSaisieKeyPress);
    connect(Couleur, &QComboBox::activated, this, &TChat::CouleurStyleChange);
    connect(Style, &QComboBox::activated, this, &TChat::CouleurStyleChange);
    connect(TerminerPv, &QToolButton::clicked, this, &TChat::TerminerPvClick);
    connect(IgnorerPv, &QToolButton::clicked, this, &TChat::IgnorerPvClick);
    connect(ProfilPv, &QToolButton::clicked, this, &TChat::ProfilPvClick);
}

void TChat::EnvoyerClick()
{
    if (LigneSaisie->text().isEmpty())
        return;
    QString Line = LigneSaisie->text();
    bool Action = false;
    if (Line.size() >= 5 && Line.startsWith(QStringLiteral("/me "))) {
        Line.remove(0, 4);
        Action = true;
    }
    bool Done = false;
    if (Line.startsWith(QLatin1Char('/'))) {
        Done = ExecuteCommand(Line);
    } else {
        const QString Code = StyleCode(Action);
        if (Onglets->ActivePage() == OngletSalon)
            Done = ChatLink->Write(Code, Line);
        else
            Done = ChatLink->WritePV(Onglets->Caption(Onglets->ActivePage()), Code, Line);
    }
    // A line refused or dropped stays, to be sent again once the server can take it.
    if (Done)
        LigneSaisie->clear();
    if (Onglets->ActivePage() == OngletSalon)
        LigneSaisie->setFocus();
}

// With the link down Envoyer is disabled, and Enter does no more than the button would.
void TChat::LigneSaisieKeyPress()
{
    if (Envoyer->isEnabled())
        EnvoyerClick();
}

void TChat::CouleurStyleChange()
{
    LigneSaisie->setFocus();
}

QString TChat::StyleCode(bool Action) const
{
    // A list without a selection (a stored index outside it) counts as its first item.
    const int StyleIndex = Style->currentIndex();
    const int ColourIndex = Couleur->currentIndex();
    QChar Letter = StyleLetters.at(0);
    if (Action)
        Letter = QLatin1Char('C');
    else if (StyleIndex >= 0 && StyleIndex < StyleLetters.size())
        Letter = StyleLetters.at(StyleIndex);
    QChar Colour = QLatin1Char('0');
    if (Action || StyleIndex >= CommentStyle)
        Colour = QLatin1Char('?');
    else if (ColourIndex >= 0 && ColourIndex < ColourCount)
        Colour = QString::number(ColourIndex, 16).toUpper().at(0);
    return QString(Letter) + Colour;
}

bool TChat::ExecuteCommand(QString Line)
{
    Line.remove(0, 1);
    QString Word = Line;
    TArg Arg1 = NoArg;
    TArg Arg2 = NoArg;
    const int Space = Line.indexOf(QLatin1Char(' '));
    if (Space >= 0) {
        Word = Line.left(Space);
        const QString Rest = Line.mid(Space + 1);
        const int Colon = Rest.indexOf(QLatin1Char(':'));
        Arg1 = Colon < 0 ? Rest : Rest.left(Colon);
        if (Colon >= 0)
            Arg2 = Rest.mid(Colon + 1);
    }
    Word = UpperCase(Word);

    // Commands the client does not pass on, and arguments it refuses, are done with.
    if (Word == QStringLiteral("ENUM-C") || Word == QStringLiteral("ENUM-S"))
        return true;
    if (Word == QStringLiteral("PROFILE") || Word == QStringLiteral("ASV-PROFILE"))
        return ChatLink->QueryASVProfile(Arg1);
    if (Word == QStringLiteral("AWAY"))
        return Arg1 ? ChatLink->SetAway(*Arg1, true) : ChatLink->ClearAway();
    if (Word == QStringLiteral("PV")) {
        if (Arg1 != QStringLiteral("0") && Arg1 != QStringLiteral("1"))
            return true;
        // Set from code: the button's own handler must not send a second line.
        const QSignalBlocker Blocker(RefuserPV);
        RefuserPV->setChecked(Arg1 == QStringLiteral("0"));
    } else if (Word == QStringLiteral("VISIBLE")) {
        bool Converted = false;
        int Level = Arg1.value_or(QString()).toInt(&Converted);
        if (!Converted)
            Level = Visibilite->currentIndex() - 1;
        if (Level < -1 || Level > 2)
            return true;
        const QSignalBlocker Blocker(Visibilite);
        Visibilite->setCurrentIndex(Level + 1);
    }
    return ChatLink->Send(Word, Arg1, Arg2);
}
