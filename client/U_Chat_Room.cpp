// The room tab: its member list and counters, its lines, and the server's notices.
#include "ListeConnectes.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "Texte.h"
#include "U_Chat.h"
#include "U_ReglagesSons.h"

namespace {

constexpr TColor Orange = 0x00A0F0;

// The notice that names the joined room, and the room's tab caption, from the room as the server
// names it ("!" in front for a private room).
void DescribeJoinedRoom(const QString &Room, QString &Notice, QString &Caption)
{
    Notice = QStringLiteral("Vous avez rejoint le salon ");
    Caption = Room;
    if (Caption.startsWith(QLatin1Char('!'))) {
        Caption.remove(0, 1);
        Notice += QStringLiteral("privé \"") + Caption + QLatin1Char('"');
        Caption += QStringLiteral(" [Salon privé]");
    } else {
        Notice += QLatin1Char('"') + Caption + QLatin1Char('"');
    }
}

// The own nick occurs in the line, only a to z compared without letter case. An own nick that is
// still empty names nobody.
bool NamesOwnNick(const QString &Text)
{
    const QString &Own = ChatLink->Nick;
    return !Own.isEmpty() && TChat::UpperCase(Text).contains(TChat::UpperCase(Own));
}

} // namespace

QString TChat::UpperCase(const QString &Text)
{
    QString Result = Text;
    for (QChar &C : Result)
        if (C >= QLatin1Char('a') && C <= QLatin1Char('z'))
            C = QChar(C.unicode() - 'a' + 'A');
    return Result;
}

void TChat::RoomJoined(const QString &Room)
{
    LC_Salon->Clear();
    RoomCount = 0;
    RoomMen = 0;
    RoomWomen = 0;
    QString Notice;
    QString Caption;
    DescribeJoinedRoom(Room, Notice, Caption);
    AddInfoLine(Salon, Notice, clGreen, false);
    Onglets->SetCaption(OngletSalon, Caption);
    ShowTab(OngletSalon);
    JustJoined = true;
}

void TChat::MemberJoined(const QString &Nick, const QString &Status, const QString &Age,
                         const QString &Category, const QString &Town)
{
    AddEntry(LC_Salon, Nick, Status, Age, Category, Town, QString());
    RefreshRoomButtons();
    ++RoomCount;
    if (Category == QLatin1String("H"))
        ++RoomMen;
    if (Category == QLatin1String("F"))
        ++RoomWomen;
    UpdateRoomCount();
    if (Notifs->isChecked() && !JustJoined && Nick != ChatLink->Nick) {
        PlaySoundEvent(SoundArrival);
        AddInfoLine(Salon, Nick + QStringLiteral(" a rejoint le salon."), clGreen, false);
    }
}

void TChat::MemberChanged(const QString &Nick, const QString &Status)
{
    ReplaceStatus(LC_Salon, Nick, Status);
    RefreshRoomButtons();
}

void TChat::MemberLeft(const QString &Nick)
{
    JustJoined = false;
    const int Before = LC_Salon->Count();
    const QString Category = RemoveEntry(LC_Salon, Nick);
    RefreshRoomButtons();
    // Someone who was not listed leaves the counters alone, so that they keep matching the list.
    if (LC_Salon->Count() < Before) {
        --RoomCount;
        if (Category == QLatin1String("H"))
            --RoomMen;
        if (Category == QLatin1String("F"))
            --RoomWomen;
    }
    UpdateRoomCount();
    if (Notifs->isChecked() && Nick != ChatLink->Nick)
        AddInfoLine(Salon, Nick + QStringLiteral(" a quitté le salon."), clGreen, false);
}

void TChat::UpdateRoomCount()
{
    NbConnectes->setText(QString::number(RoomCount) + QStringLiteral(" présent") +
                         (RoomCount > 1 ? QStringLiteral("s") : QString()) + QStringLiteral(" (") +
                         QString::number(RoomWomen) + QStringLiteral(" F, ") +
                         QString::number(RoomMen) + QStringLiteral(" H)"));
}

void TChat::RoomMessage(const QString &Sender, const QString &Category, const QString &StyleCode,
                        const QString &Text)
{
    JustJoined = false;
    const bool Own = Sender == ChatLink->Nick;
    const bool Highlighted = Own || NamesOwnNick(Text);
    AddChatLine(Salon, Sender, Category, StyleCode, Text, Highlighted);
    if (Highlighted) {
        MarkTabImportant(OngletSalon);
        if (!Own)
            PlaySoundEvent(SoundRoomMention);
    } else {
        MarkTabNew(OngletSalon);
        PlaySoundEvent(SoundRoomLine);
    }
}

void TChat::InfoMessage(const QString &Text)
{
    // A text shorter than 8 characters is its own first 8 characters.
    const QString Head = Text.left(8);
    TColor Colour = clRed;
    bool Bold = false;
    int Sound = -1;
    if (Head == QStringLiteral("Alerte !") ||
        Text.contains(QStringLiteral("signale un problème"))) {
        Colour = Orange;
        Bold = true;
        Sound = SoundAdminAlert;
    } else if (Text.contains(QLatin1Char('>'))) {
        Colour = Head == QStringLiteral("[Admins]") ? clBlue : clGreen;
        Sound = SoundAdminMessage;
    } else if (Text.contains(QStringLiteral("a été éjecté")) ||
               Text.contains(QStringLiteral("a été super-"))) {
        Bold = Text.contains(QStringLiteral("Vous"));
        Sound = SoundKick;
    }
    if (Sound >= 0)
        PlaySoundEvent(Sound);
    AddInfoLine(Infos, Text, Colour, Bold);
    MarkTabImportant(OngletOptions);
}

void TChat::LC_SalonClick()
{
    // Arrow keys walk the list; a click sends the user back to typing.
    if (!LC_Salon->MovedByKeyboard())
        LigneSaisie->setFocus();
    RefreshRoomButtons();
    if (LC_Salon->ItemIndex() < 0)
        return;
    // Only an empty line or one that holds an address ("nick> ") is replaced.
    const QString Line = LigneSaisie->text();
    const bool Addressable =
        Line.isEmpty() || (Line.size() >= 2 && Line.at(Line.size() - 2) == QLatin1Char('>'));
    if (!Addressable)
        return;
    LigneSaisie->setText(GetSelectedNick(LC_Salon) + QStringLiteral("> "));
    LigneSaisie->end(false);
}

void TChat::LC_SalonDrawItem(TSortedListBox *Control, int Index, QPainter *Canvas,
                             const QRect &Rect, TOwnerDrawState State)
{
    Q_UNUSED(Control);
    DrawEntry(LC_Salon, Index, Canvas, Rect, State);
}
