// The away state and the requests that count as the user's activity.
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QSignalBlocker>

namespace {

constexpr int SuperInvisibleIndex = 0;
constexpr int InvisibleIndex = 1;

// Away, an invisible account hides even from the staff; back, it is plain invisible again. Set
// from code, the list's own handler must not send a second line.
bool SwitchVisibility(int From, int To)
{
    if (Chat->Visibilite->currentIndex() != From)
        return false;
    const QSignalBlocker Blocker(Chat->Visibilite);
    Chat->Visibilite->setCurrentIndex(To);
    return true;
}

} // namespace

// A loss before the JOINED must not cost the room asked for (the starting room, say).
bool TPNXSocket::Enter(const QString &Room)
{
    const bool Sent = TPNXSocketAbstract::Enter(Room);
    if (Sent)
        CurrentRoom = OneLineField(Room);
    IdleTicks = 0;
    return Sent;
}

bool TPNXSocket::Write(const QString &StyleCode, const QString &Text)
{
    return EndAwayOnActivity() && TPNXSocketAbstract::Write(StyleCode, Text);
}

bool TPNXSocket::WritePV(const QString &Partner, const QString &StyleCode, const QString &Text)
{
    return EndAwayOnActivity() && TPNXSocketAbstract::WritePV(Partner, StyleCode, Text);
}

// Before a line of the user's own: an away state not meant to survive talking ends, and the idle
// count starts again, but only on a live link: down, it may be counting to the next attempt.
// False when the end of the away state was refused: the line would be refused too, and one
// warning is enough.
bool TPNXSocket::EndAwayOnActivity()
{
    if (Chat && Chat->BoutonRepondeur->isChecked() && !KeepWhileTalking && !ClearAway() &&
        Connected)
        return false;
    if (Connected)
        IdleTicks = 0;
    return true;
}

// Down, the local state follows and the restore after the reconnection tells the server. Refused
// while an answer is due, nothing changes: the button goes back to what the server was told.
bool TPNXSocket::SetAway(const QString &Text, bool KeepWhileTalking)
{
    const bool Sent = TPNXSocketAbstract::SetAway(Text, KeepWhileTalking);
    if (!Sent && Connected) {
        if (Chat)
            Chat->BoutonRepondeur->setChecked(Away);
        return false;
    }
    Away = true;
    AwayText = Text;
    this->KeepWhileTalking = KeepWhileTalking;
    if (!Chat)
        return Sent;
    Chat->BoutonRepondeur->setChecked(true);
    Chat->UpdateCaption(Text);
    if (AccountCategory != QLatin1Char('X') &&
        SwitchVisibility(InvisibleIndex, SuperInvisibleIndex))
        SetVisible(-1);
    return Sent;
}

bool TPNXSocket::ClearAway()
{
    const bool Sent = TPNXSocketAbstract::ClearAway();
    if (!Sent && Connected) {
        if (Chat)
            Chat->BoutonRepondeur->setChecked(Away);
        return false;
    }
    Away = false;
    AwayText.clear();
    if (!Chat)
        return Sent;
    Chat->BoutonRepondeur->setChecked(false);
    Chat->UpdateCaption(QString());
    if (AccountCategory != QLatin1Char('X') &&
        SwitchVisibility(SuperInvisibleIndex, InvisibleIndex))
        SetVisible(0);
    return Sent;
}
