/*
 * Drives a sorted list of user and room entries through free functions that take the list as an
 * argument. An entry is a single string whose first character is a group digit, so plain text
 * order puts groups first and nicks within them. Tests add entries out of order, read them back
 * through SplitEntry and compare the nicks with the order expected. The drawing tests paint into
 * an image and look for pixels of an exact colour. They share the List pointer, which init() fills
 * and cleanup() frees around each test and each data row.
 */
#include "Colours.h"
#include "Fonts.h"
#include "ListeConnectes.h"

#include <QImage>
#include <QPainter>
#include <QTest>

// User and room entries: their texts, order, hints and drawing.
class TestListeConnectes : public QObject
{
    Q_OBJECT

    TSortedListBox *List = nullptr;

    // Reads the nicks from top to bottom. SplitEntry drops the group digit, so the tests that
    // compare orders also depend on splitEntry() holding.
    QStringList Nicks()
    {
        QStringList Result;
        for (int I = 0; I < List->Count(); ++I) {
            QString Nick, Status, Age, Category, Town, Room;
            SplitEntry(List->ItemText(I), Nick, Status, Age, Category, Town, Room);
            Result << Nick;
        }
        return Result;
    }

    // Paints item Index as the list would, into an image of the item's size.
    QImage Render(int Index, TOwnerDrawState State, bool Room = false)
    {
        // A colour neither the list's background nor the selection's: whatever is not painted
        // over shows.
        QImage Image(300, TSortedListBox::ItemHeight, QImage::Format_RGB32);
        Image.fill(Qt::cyan);
        QPainter Canvas(&Image);
        // A painter on an image starts with the application's font. The list's font is needed here
        // because the tests measure their text limits with that one.
        Canvas.setFont(List->font());
        const QRect Rect(0, 0, Image.width(), Image.height());
        if (Room)
            DrawRoomEntry(List, Index, &Canvas, Rect, State);
        else
            DrawEntry(List, Index, &Canvas, Rect, State);
        return Image;
    }

    // Columns of Image that hold a pixel of exactly Colour.
    static QList<int> ColumnsOf(const QImage &Image, TColor Colour)
    {
        QList<int> Columns;
        // QColor::rgb() has full alpha, as do pixels read from a Format_RGB32 image, so the two
        // can be compared as whole numbers.
        const QRgb Wanted = ToQColor(Colour).rgb();
        for (int X = 0; X < Image.width(); ++X)
            for (int Y = 0; Y < Image.height(); ++Y)
                if (Image.pixel(X, Y) == Wanted) {
                    Columns << X;
                    // One match is enough for a column. The result is therefore ascending and
                    // without duplicates, and first() and last() are the leftmost and rightmost
                    // inked columns.
                    break;
                }
        return Columns;
    }

private slots:
    void initTestCase() { SubstituteMissingFonts(); }

    void init()
    {
        // A new list for each test and data row, so indexes start at 0 and no selection or hint is
        // carried over.
        List = new TSortedListBox;
        QFont Font(QStringLiteral("Verdana"));
        // A size in pixels does not depend on the resolution of the device, so widths measured for
        // the list also hold in the image.
        Font.setPixelSize(11);
        // Smoothed glyph edges would mix ink with background. ColumnsOf() matches exact colours
        // and needs unmixed pixels.
        Font.setStyleStrategy(QFont::NoAntialias);
        List->setFont(Font);
        // A background of its own, told apart from the image's and the selection's.
        QPalette Palette = List->palette();
        Palette.setColor(QPalette::Base, QColor(0xF0, 0xE8, 0xD8));
        List->setPalette(Palette);
    }

    // Runs after a failed test too, so a check that returns early leaves no list behind.
    void cleanup()
    {
        delete List;
        List = nullptr;
    }

    void makeEntry_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QString>("digit");
        QTest::newRow("admin") << "N"
                               << "A"
                               << "1";
        QTest::newRow("busy admin") << "O"
                                    << "A"
                                    << "1";
        QTest::newRow("moderator") << "N"
                                   << "M"
                                   << "2";
        // The status outweighs the category here: an administrator with status V goes to group 3
        // instead of 1, and one with status i goes to group 7 further down.
        QTest::newRow("invisible admin") << "V"
                                         << "A"
                                         << "3";
        QTest::newRow("super-invisible") << "v"
                                         << "H"
                                         << "3";
        QTest::newRow("unknown category") << "N"
                                          << "Z"
                                          << "3";
        // An empty category shares group 3 with the unknown ones; it must not be taken for a match
        // with A or F.
        QTest::newRow("empty category") << "N"
                                        << ""
                                        << "3";
        QTest::newRow("woman") << "N"
                               << "F"
                               << "4";
        QTest::newRow("man") << "O"
                             << "H"
                             << "5";
        QTest::newRow("not stated") << "N"
                                    << "X"
                                    << "6";
        QTest::newRow("ignored moderator") << "I"
                                           << "M"
                                           << "7";
        QTest::newRow("super-ignored") << "i"
                                       << "A"
                                       << "7";
        // A category of two letters gets the digit its first letter has alone: AM gives 1 as A
        // does, and HX gives 5 as H does.
        QTest::newRow("two letters in AM") << "N"
                                           << "AM"
                                           << "1";
        QTest::newRow("two letters in FHX") << "N"
                                            << "HX"
                                            << "5";
    }

    void makeEntry()
    {
        QFETCH(QString, status);
        QFETCH(QString, category);
        QFETCH(QString, digit);
        const QString Entry = MakeEntry(QStringLiteral("bob"), status, QStringLiteral("25"),
                                        category, QStringLiteral("Lyon"), QStringLiteral("Salle"));
        // The digit stands directly before the nick with no TAB between them. Five TABs then
        // separate the six fields, for example "5bob", "O", "25", "H", "Lyon" and "Salle" for a
        // man with status O.
        QCOMPARE(Entry, digit + QStringLiteral("bob\t") + status + QStringLiteral("\t25\t") +
                            category + QStringLiteral("\tLyon\tSalle"));
    }

    void splitEntry()
    {
        QString Nick, Status, Age, Category, Town, Room;
        // The room is the last field and takes all that follows the fifth TAB, so "a\tb" comes
        // back whole although it holds a TAB itself.
        SplitEntry(MakeEntry("Zoé", "N", "0", "F", "", "a\tb"), Nick, Status, Age, Category, Town,
                   Room);
        QCOMPARE(QStringList({Nick, Status, Age, Category, Town, Room}),
                 QStringList({"Zoé", "N", "0", "F", "", "a\tb"}));
        // Too few TABs: the missing fields are empty and the rest stays whole.
        SplitEntry(QStringLiteral("5bob\tN"), Nick, Status, Age, Category, Town, Room);
        // The nick ends at the single TAB. No further TAB is found, so what is left, "N", lands in
        // the room and not in the status. The variables still held the first entry's values, which
        // shows that the missing fields are really emptied.
        QCOMPARE(QStringList({Nick, Status, Age, Category, Town, Room}),
                 QStringList({"bob", "", "", "", "", "N"}));
    }

    // A room entry has no group digit. The text after the TAB is stored ready to draw, with its
    // leading space and brackets, and SplitRoomEntry gives it back in that form.
    void roomEntry()
    {
        QCOMPARE(MakeRoomEntry("Accueil", "12 personnes"),
                 QStringLiteral("Accueil\t [12 personnes]"));
        QString Name, Rest;
        SplitRoomEntry(MakeRoomEntry("Accueil", ""), Name, Rest);
        QCOMPARE(Name, QStringLiteral("Accueil"));
        // An empty second text still yields the brackets.
        QCOMPARE(Rest, QStringLiteral(" []"));
        // Without a TAB the whole text counts as the rest and the name is empty, the reverse of
        // what might be expected.
        SplitRoomEntry(QStringLiteral("sans tab"), Name, Rest);
        QCOMPARE(Name, QString());
        QCOMPARE(Rest, QStringLiteral("sans tab"));
    }

    void groupsAndNicksInOrder()
    {
        AddEntry(List, "zorro", "I", "0", "M", "", "");
        AddEntry(List, "Yann", "N", "0", "H", "", "");
        AddEntry(List, "bea", "N", "0", "F", "", "");
        AddEntry(List, "Xavier", "N", "0", "X", "", "");
        AddEntry(List, "marc", "N", "0", "M", "", "");
        AddEntry(List, "chef", "V", "0", "A", "", "");
        AddEntry(List, "Zed", "O", "0", "A", "", "");
        AddEntry(List, "alice", "N", "0", "A", "", "");
        AddEntry(List, "Élodie", "N", "0", "F", "", "");
        AddEntry(List, "anne", "N", "0", "F", "", "");
        AddEntry(List, "bob", "N", "0", "H", "", "");
        AddEntry(List, "bobby", "N", "0", "H", "", "");
        // The groups run 1 to 7: alice and Zed, marc, chef, then the women, the men, Xavier and
        // zorro. Within a group case does not count, so alice comes before Zed and bob before
        // Yann. A nick that begins another comes first, as bob before bobby.
        QCOMPARE(Nicks(), QStringList({"alice", "Zed", "marc", "chef", "anne", "bea", "Élodie",
                                       "bob", "bobby", "Yann", "Xavier", "zorro"}));
    }

    void nicksDifferingInCase()
    {
        AddEntry(List, "bob", "N", "0", "H", "", "");
        AddEntry(List, "Alain", "N", "0", "H", "", "");
        AddEntry(List, "Bob", "N", "0", "H", "", "");
        AddEntry(List, "carl", "N", "0", "H", "", "");
        // Nicks equal but for case stay next to each other, the capital first, whichever was added
        // first.
        QCOMPARE(Nicks(), QStringList({"Alain", "Bob", "bob", "carl"}));
        // Removal compares case exactly, so Bob, which stands just above, is left alone. The
        // category of the removed entry is returned.
        QCOMPARE(RemoveEntry(List, "bob"), QStringLiteral("H"));
        QCOMPARE(Nicks(), QStringList({"Alain", "Bob", "carl"}));
    }

    // AddEntry does not look for an entry of the same nick; a caller that wants one entry per nick
    // has to remove the old one first.
    void addingTwiceListsTwice()
    {
        AddEntry(List, "bob", "N", "0", "H", "", "");
        AddEntry(List, "bob", "N", "0", "H", "", "");
        QCOMPARE(Nicks(), QStringList({"bob", "bob"}));
    }

    void removeEntry()
    {
        AddEntry(List, "bob", "N", "30", "H", "Paris", "");
        AddEntry(List, "zoe", "N", "20", "F", "", "");
        // An empty result means that nothing was removed. "BOB" counts as absent as well, and the
        // count stays at 2.
        QCOMPARE(RemoveEntry(List, "absent"), QString());
        QCOMPARE(RemoveEntry(List, "BOB"), QString());
        QCOMPARE(List->Count(), 2);
        QCOMPARE(RemoveEntry(List, "zoe"), QStringLiteral("F"));
        QCOMPARE(Nicks(), QStringList({"bob"}));
    }

    void replaceStatusMovesTheEntry()
    {
        AddEntry(List, "marc", "N", "40", "M", "Nice", "Salle");
        AddEntry(List, "zoe", "N", "0", "F", "", "");
        QCOMPARE(Nicks(), QStringList({"marc", "zoe"}));
        ReplaceStatus(List, "marc", "I");
        QCOMPARE(Nicks(), QStringList({"zoe", "marc"}));
        // The age, category, town and room are carried over; the digit and the status are what
        // differ.
        QCOMPARE(List->ItemText(1), MakeEntry("marc", "I", "40", "M", "Nice", "Salle"));
        ReplaceStatus(List, "marc", "N");
        QCOMPARE(Nicks(), QStringList({"marc", "zoe"}));
        // An unknown nick must not be added as a new entry.
        ReplaceStatus(List, "absent", "I");
        QCOMPARE(Nicks(), QStringList({"marc", "zoe"}));
    }

    void replacedEntryIsNotSelected()
    {
        AddEntry(List, "marc", "N", "40", "M", "Nice", "");
        AddEntry(List, "zoe", "N", "0", "F", "", "");
        List->SetItemIndex(0);
        // O leaves marc in group 2 and at index 0, yet the selection is lost. Code that needs it
        // afterwards must select the entry again.
        ReplaceStatus(List, "marc", "O");
        QCOMPARE(List->ItemIndex(), -1);
        QCOMPARE(GetSelectedNick(List), QString());
    }

    void selectedFields()
    {
        AddEntry(List, "bob", "O", "30", "H", "Paris", "Accueil");
        // With nothing selected the getters return an empty string, so callers need not test the
        // index first.
        QCOMPARE(GetSelectedNick(List), QString());
        QCOMPARE(GetSelectedRoom(List), QString());
        List->SetItemIndex(0);
        QCOMPARE(GetSelectedNick(List), QStringLiteral("bob"));
        QCOMPARE(GetSelectedStatus(List), QStringLiteral("O"));
        QCOMPARE(GetSelectedCategory(List), QStringLiteral("H"));
        QCOMPARE(GetSelectedRoom(List), QStringLiteral("Accueil"));
        // Removing the selected entry must not pass the selection on to another one.
        RemoveEntry(List, "bob");
        QCOMPARE(GetSelectedNick(List), QString());
    }

    void entryHint_data()
    {
        QTest::addColumn<QStringList>("fields");
        QTest::addColumn<QString>("hint");
        // The parts come as status, category, age and town. Status N adds no word, and a category
        // without a word of its own, such as H, is shown as its letter.
        QTest::newRow("busy admin") << QStringList{"Zed", "O", "33", "A", "Lyon"}
                                    << "Zed : Occupé, Administrateur, 33, Lyon";
        QTest::newRow("invisible admin") << QStringList{"chef", "V", "40", "A", "Paris"}
                                         << "chef : Administrateur invisible, 40, Paris";
        QTest::newRow("super-invisible")
            << QStringList{"x", "v", "0", "M", ""} << "x : Modérateur super-invisible";
        QTest::newRow("ignored moderator")
            << QStringList{"marc", "I", "0", "M", "Nice"} << "marc : Ignoré, Modérateur, Nice";
        QTest::newRow("super-ignored man")
            << QStringList{"paul", "i", "25", "H", "Metz"} << "paul : Super-Ignoré, H, 25, Metz";
        // Age "0" stands for no age and is left out, as is an empty town.
        QTest::newRow("no age no town") << QStringList{"eve", "N", "0", "F", ""} << "eve : F";
        QTest::newRow("category O") << QStringList{"o", "N", "20", "O", "Pau"} << "o : O";
        QTest::newRow("category I") << QStringList{"i", "N", "20", "I", "Pau"} << "i : I";
        QTest::newRow("unknown category") << QStringList{"k", "N", "19", "Zz", ""} << "k : Zz, 19";
    }

    void entryHint()
    {
        QFETCH(QStringList, fields);
        QFETCH(QString, hint);
        // The fields are in the order of EntryHint's parameters, with the age before the category,
        // and each row must hold five of them.
        QCOMPARE(EntryHint(fields[0], fields[1], fields[2], fields[3], fields[4]), hint);
    }

    void updateHint()
    {
        AddEntry(List, "bob", "N", "30", "H", "Paris", "");
        // A leftover hint, to show that UpdateHint clears it when nothing is selected.
        List->SetHint(QStringLiteral("ancien"));
        UpdateHint(List);
        QCOMPARE(List->Hint(), QString());
        List->SetItemIndex(0);
        UpdateHint(List);
        QCOMPARE(List->Hint(), QStringLiteral("bob : H, 30, Paris"));
        QCOMPARE(List->toolTip(), List->Hint());
    }

    void drawEntry_data()
    {
        QTest::addColumn<QString>("room");
        QTest::addColumn<QString>("roomText");
        QTest::addColumn<TColor>("roomColour");
        // A room of "!" is replaced by a fixed text in red. Colours are written with blue in the
        // high byte and red in the low one, so 0x0000FF is red.
        QTest::newRow("private room") << "!"
                                      << " - (en privé)" << TColor(0x0000FF);
        QTest::newRow("public room") << "Accueil"
                                     << " - Accueil" << TColor(0x000000);
        // Black is listed here as the colour that must be missing from the image.
        QTest::newRow("no room") << ""
                                 << "" << TColor(0x000000);
    }

    void drawEntry()
    {
        QFETCH(QString, room);
        QFETCH(QString, roomText);
        QFETCH(TColor, roomColour);
        AddEntry(List, "Mimi", "N", "0", "F", "", room);
        const QFontMetrics Metrics(List->font());
        // The text starts 4 pixels from the left edge, so this is the first column after the nick.
        const int NickEnd = 4 + Metrics.horizontalAdvance(QStringLiteral("Mimi"));

        for (const TOwnerDrawState State : {TOwnerDrawState(), TOwnerDrawState(odSelected)}) {
            const QImage Image = Render(0, State);
            const QColor Background =
                (State & odSelected) ? ToQColor(0xFFC0C0) : List->palette().color(QPalette::Base);
            // Two opposite corners hold the background, which shows that the fill covers the item
            // from edge to edge and leaves no cyan there.
            QCOMPARE(Image.pixelColor(1, 1), Background);
            QCOMPARE(Image.pixelColor(Image.width() - 1, Image.height() - 1), Background);

            // The nick of a woman is drawn in magenta, selected or not.
            const QList<int> Nick = ColumnsOf(Image, 0xFF00FF);
            QVERIFY(!Nick.isEmpty());
            QVERIFY(Nick.first() >= 4 && Nick.last() < NickEnd);

            const QList<int> Room = ColumnsOf(Image, roomColour);
            if (roomText.isEmpty()) {
                // Without a room not even the separator " - " may be drawn.
                QVERIFY(Room.isEmpty());
                continue;
            }
            // The room text starts right after the nick: its first ink lies past " - "'s space.
            QVERIFY(!Room.isEmpty());
            QVERIFY(Room.first() >= NickEnd + Metrics.horizontalAdvance(u' '));
            QVERIFY(Room.last() < NickEnd + Metrics.horizontalAdvance(roomText));
        }
    }

    void drawEntryInStatusColour()
    {
        AddEntry(List, "chef", "V", "0", "A", "", "");
        const QImage Image = Render(0, odSelected);
        // Status V gives the nick a dark red instead of plain red. The room is empty, so any plain
        // red would have to come from the nick.
        QVERIFY(!ColumnsOf(Image, 0x000070).isEmpty());
        QVERIFY(ColumnsOf(Image, 0x0000FF).isEmpty());
    }

    void drawRoomEntry()
    {
        // Added without AddEntry, since a room entry has no digit or user fields. Its rest is then
        // " []", drawn in red right after the black name.
        List->Add(MakeRoomEntry("Accueil", ""));
        const QFontMetrics Metrics(List->font());
        const int NameEnd = 4 + Metrics.horizontalAdvance(QStringLiteral("Accueil"));
        const QImage Unselected = Render(0, TOwnerDrawState(), true);
        QCOMPARE(Unselected.pixelColor(1, 1), List->palette().color(QPalette::Base));
        QCOMPARE(Unselected.pixelColor(Unselected.width() - 1, Unselected.height() - 1),
                 List->palette().color(QPalette::Base));
        const QImage Image = Render(0, odSelected, true);
        QCOMPARE(Image.pixelColor(1, 1), ToQColor(0xFFC0C0));
        const QList<int> Name = ColumnsOf(Image, 0x000000);
        const QList<int> Rest = ColumnsOf(Image, 0x0000FF);
        QVERIFY(!Name.isEmpty() && Name.first() >= 4 && Name.last() < NameEnd);
        QVERIFY(!Rest.isEmpty() && Rest.first() >= NameEnd &&
                Rest.last() < NameEnd + Metrics.horizontalAdvance(QStringLiteral(" []")));
    }

    void listPaintsThroughTheDrawingRoutine()
    {
        AddEntry(List, "Mimi", "N", "0", "F", "", "!");
        AddEntry(List, "alice", "N", "0", "A", "", "");
        // Checks the real path: the list emits OnDrawItem while painting and DrawEntry does the
        // work, where the other tests call it directly.
        connect(List, &TSortedListBox::OnDrawItem, List, &DrawEntry);
        List->resize(200, 100);
        // alice is in group 1 and Mimi in group 4, so index 1 is Mimi although she was added
        // first.
        List->SetItemIndex(1);
        List->show();
        QVERIFY(QTest::qWaitForWindowExposed(List));
        const QImage Image = List->viewport()->grab().toImage();
        QCOMPARE(List->visualItemRect(List->item(0)).height(), TSortedListBox::ItemHeight);
        // One pixel into the second row, which is the selected one; the first row keeps the list's
        // own background.
        QCOMPARE(Image.pixelColor(1, TSortedListBox::ItemHeight + 1), ToQColor(0xFFC0C0));
        QCOMPARE(Image.pixelColor(1, 1), List->palette().color(QPalette::Base));
        bool RedInk = false;
        // Just the first row is searched. Its red is the ink of alice's nick; the red of Mimi's
        // private room lies in the row below and cannot satisfy the check.
        for (int X = 0; X < Image.width() && !RedInk; ++X)
            for (int Y = 0; Y < TSortedListBox::ItemHeight; ++Y)
                RedInk = RedInk || Image.pixelColor(X, Y) == ToQColor(0x0000FF);
        QVERIFY(RedInk);
    }
};

QTEST_MAIN(TestListeConnectes)
#include "test_listeconnectes.moc"
