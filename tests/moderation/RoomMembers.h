#pragma once

#include "ListeConnectes.h"
#include "TalkFixture.h"
#include "U_Chat.h"

// The room both test groups work in; the user is "Al". Bob is a man, Cid a woman the user
// ignores, Dan a room moderator, Eve an administrator, Fay a super-ignored member.
inline void FillRoom()
{
    for (const char *Line :
         {"NEW\tAl\tN\t20\tX\t", "NEW\tBob\tN\t25\tH\tParis", "NEW\tCid\tI\t30\tF\tLyon",
          "NEW\tDan\tN\t40\tM\t", "NEW\tEve\tN\t35\tA\t", "NEW\tFay\ti\t22\tH\tNice"})
        TalkFixture::Feed(QString::fromLatin1(Line));
}

// Selects the member of that nick; an empty nick selects nobody.
inline void Select(const QString &Nick)
{
    TSortedListBox *List = Chat->LC_Salon;
    int Row = -1;
    for (int I = 0; I < List->Count() && !Nick.isEmpty(); ++I) {
        QString N, Status, Age, Category, Town, Room;
        SplitEntry(List->ItemText(I), N, Status, Age, Category, Town, Room);
        if (N == Nick)
            Row = I;
    }
    List->SetItemIndex(Row);
}
