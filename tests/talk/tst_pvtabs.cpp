// Private-dialogue pages and the marks on the tabs: pages made in the background, lines and
// notices, drawing the marks, closing, ignoring, and fitting the panes to the window.
#include "TalkFixture.h"

#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXRichEdit.h"
#include "PNXSocket.h"
#include "U_Chat.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QTest>

namespace {

// Fills that DrawTab must give marked tabs. They differ from each other and from the canvas brush,
// so taking the wrong branch cannot compare equal.
const QColor ImportantColour(0xFF, 0xD0, 0x00);
const QColor NewColour(0x00, 0xE0, 0x00);
// A brush colour unlike both marks and unlike the white canvas: reading it behind a caption shows
// that the tab was filled with the painter's own brush, not left unpainted.
const QColor Background(0x12, 0x34, 0x56);
const QColor Red(0xFF, 0x00, 0x00);

// Draws tab Index alone on a plain canvas and gives the colour behind its caption.
QColor TabColour(int Index, bool Active, QColor *TextColour = nullptr)
{
    QImage Image(120, 25, QImage::Format_RGB32);
    Image.fill(Qt::white);
    {
        // The inner scope destroys the painter, which ends the painting before any pixel is read
        // back.
        QPainter Canvas(&Image);
        QFont Font = Chat->Onglets->font();
        // With smoothing off, caption pixels hold the exact pen colour instead of blends with the
        // fill, so the scan below can compare them exactly.
        Font.setStyleStrategy(QFont::NoAntialias);
        Canvas.setFont(Font);
        Canvas.setBrush(Background);
        Canvas.setPen(Qt::black);
        DrawTab(Canvas, QRect(0, 0, 120, 25), Index, Active);
    }
    if (TextColour) {
        *TextColour = Background;
        // Any pixel unlike the one at (1, 1) is taken for caption text, and the last one found
        // wins. If nothing was written the result stays Background, which no caller expects as a
        // text colour.
        for (int X = 0; X < Image.width(); ++X)
            for (int Y = 0; Y < Image.height(); ++Y)
                if (QColor(Image.pixel(X, Y)) != QColor(Image.pixel(1, 1)))
                    *TextColour = QColor(Image.pixel(X, Y));
    }
    // The corner pixel lies inside the tab but clear of the caption, so it stands for the fill.
    return QColor(Image.pixel(1, 1));
}

int IndexOf(TTabSheet *Page)
{
    return Chat->Onglets->indexOf(Page);
}

// Searches private pages alone, so a partner called "Options" is not confused with the fixed page
// of that caption. The comparison respects case, and the result is null when no page matches.
TPv *PvOf(const QString &Nick)
{
    for (TPv *Pv : PvTabs)
        if (Chat->Onglets->Caption(Pv->Sheet) == Nick)
            return Pv;
    return nullptr;
}

} // namespace

// Feeds server lines or works the controls, then checks the outcome in PvTabs, in the two mark
// sets ImportantTabs and NewTabs, and in the pane of the page concerned. The window is shared by
// the tests, so each one counts on Reset for a start with the room shown, no private page, no mark
// and no recorded sound. The own nick is "Al" throughout, which decides whether a line counts as
// the user's own.
class TestPvTabs : public TalkTestCase
{
    Q_OBJECT

private slots:
    void init() { F->Reset(); }

    void backgroundPage();
    void ownLineCopy_data();
    void ownLineCopy();
    void notice();
    void importantIsNeverLowered();
    void activePageIsNeverMarked();
    void twoPagesForBobAndbob();
    void partnerNamedLikeAFixedPage();
    void tabColours_data();
    void tabColours();
    void drawnSelectedClearsMark();
    void closeAndReopen();
    void closedPageLeavesTheMarks();
    void ignoreAndProfile();
    void buttonsMeetTheGuard();
    void panesFollowTheWindow();
    void missingFields();
};

void TestPvTabs::backgroundPage()
{
    // After the command come the partner, who picks the page, then the sender, a letter, the style
    // code and the text. Partner and sender are the same when the partner writes.
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tsalut"));
    QCOMPARE(PvTabs.size(), 1);
    TPv *Pv = PvTabs.first();
    // A new page goes after the existing ones and does not take the selection from the room.
    QCOMPARE(IndexOf(Pv->Sheet), Chat->Onglets->count() - 1);
    QCOMPARE(Chat->Onglets->Caption(Pv->Sheet), QStringLiteral("Bob"));
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    QCOMPARE(Pv->TitleLabel->text(), QStringLiteral("Dialogue privé avec Bob"));
    QCOMPARE(LastLine(Pv->RichEdit), QStringLiteral("Bob> salut"));
    QVERIFY(!LastBold(Pv->RichEdit));
    // Read-only: what is typed into it goes nowhere.
    QTest::keyClicks(Pv->RichEdit, QStringLiteral("abc"));
    QCOMPARE(LineCount(Pv->RichEdit), 1);
    QCOMPARE(LastLine(Pv->RichEdit), QStringLiteral("Bob> salut"));
    QCOMPARE(Pv->RichEdit->font(), Chat->Salon->font());
    // Sound 2 goes with a line written by the partner; the user's own copy is silent, as
    // ownLineCopy checks.
    QCOMPARE(F->Sounds, QList<int>{2});
    QVERIFY(ImportantTabs.contains(Pv->Sheet));
    QCOMPARE(TabColour(IndexOf(Pv->Sheet), false), ImportantColour);
    // Looking up a page that exists returns its pane and must not add a second page, hence the
    // count that follows.
    QCOMPARE(FindPvEdit(QStringLiteral("Bob")), Pv->RichEdit);
    QCOMPARE(PvTabs.size(), 1);
}

void TestPvTabs::ownLineCopy_data()
{
    QTest::addColumn<bool>("shown");
    QTest::newRow("page in the background") << false;
    QTest::newRow("page shown") << true;
}

void TestPvTabs::ownLineCopy()
{
    QFETCH(bool, shown);
    // Opening the page first makes it the active one. Otherwise the line itself has to create the
    // page in the background.
    if (shown)
        OpenPvTab(QStringLiteral("Bob"));
    // The page is Bob's but the sender is Al, so this is the server's copy of what the user wrote:
    // bold and without a sound.
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tAl\tH\tP0\tcoucou"));
    TPv *Pv = PvOf(QStringLiteral("Bob"));
    QVERIFY(Pv);
    QCOMPARE(LastLine(Pv->RichEdit), QStringLiteral("Al> coucou"));
    QVERIFY(LastBold(Pv->RichEdit));
    QVERIFY(F->Sounds.isEmpty());
    // An own line gives the weaker mark, and only to a page that is not on show.
    QCOMPARE(NewTabs.contains(Pv->Sheet), !shown);
    QVERIFY(!ImportantTabs.contains(Pv->Sheet));
    // Drawn as unselected in both rows, so that Background comes from the missing mark and not
    // from the way a selected tab is drawn.
    QCOMPARE(TabColour(IndexOf(Pv->Sheet), false), shown ? Background : NewColour);
}

void TestPvTabs::notice()
{
    F->Feed(QStringLiteral("MSGPV\tBob\tBob refuse les dialogues privés"));
    TPv *Pv = PvOf(QStringLiteral("Bob"));
    QVERIFY(Pv);
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    // A notice is written as it stands, without a "Bob> " prefix, even though Bob picks the page.
    QCOMPARE(LastLine(Pv->RichEdit), QStringLiteral("Bob refuse les dialogues privés"));
    QCOMPARE(LastColour(Pv->RichEdit), Red);
    QVERIFY(LastBold(Pv->RichEdit));
    // A notice ranks as important like a partner's line, but plays nothing.
    QVERIFY(ImportantTabs.contains(Pv->Sheet));
    QVERIFY(F->Sounds.isEmpty());
}

void TestPvTabs::importantIsNeverLowered()
{
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tsalut"));
    // Alone, an own copy would mark the page as new. Here the page is already important and has to
    // stay so.
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tAl\tH\tP0\tre"));
    F->Feed(QStringLiteral("RCV-WRITE\tCarla\tF\tP0\tbonjour"));
    Chat->ShowTab(Chat->OngletOptions);
    // The room is no longer shown and this line contains the own nick, so the room becomes
    // important. The next line does not name Al and would only rank as new.
    F->Feed(QStringLiteral("RCV-WRITE\tCarla\tF\tP0\tça va Al ?"));
    F->Feed(QStringLiteral("RCV-WRITE\tCarla\tF\tP0\tet toi"));
    TPv *Pv = PvOf(QStringLiteral("Bob"));
    QVERIFY(ImportantTabs.contains(Pv->Sheet));
    QVERIFY(ImportantTabs.contains(Chat->OngletSalon));
    // A page belongs to one set at most; an empty NewTabs shows that the weaker mark was not added
    // beside the stronger one.
    QVERIFY(NewTabs.isEmpty());
    QCOMPARE(TabColour(IndexOf(Pv->Sheet), false), ImportantColour);
}

void TestPvTabs::activePageIsNeverMarked()
{
    OpenPvTab(QStringLiteral("Bob"));
    TPv *Pv = PvOf(QStringLiteral("Bob"));
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tsalut"));
    // The marking functions are called directly to show that they refuse the active page
    // themselves, whoever calls them.
    MarkTabNew(Pv->Sheet);
    MarkTabImportant(Pv->Sheet);
    QVERIFY(!NewTabs.contains(Pv->Sheet));
    QVERIFY(!ImportantTabs.contains(Pv->Sheet));
    // Being on show spares the page a mark, not the partner's sound.
    QCOMPARE(F->Sounds, QList<int>{2});
}

void TestPvTabs::twoPagesForBobAndbob()
{
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tun"));
    F->Feed(QStringLiteral("RCV-WRITEPV\tbob\tbob\tH\tP0\tdeux"));
    // Goes back to the first page: "Bob" ends with two lines and "bob" with one, because nicks
    // that differ in case are different partners.
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\ttrois"));
    QCOMPARE(PvTabs.size(), 2);
    QCOMPARE(LineCount(PvOf(QStringLiteral("Bob"))->RichEdit), 2);
    QCOMPARE(LastLine(PvOf(QStringLiteral("bob"))->RichEdit), QStringLiteral("bob> deux"));
}

void TestPvTabs::partnerNamedLikeAFixedPage()
{
    // Emptied first, so that the zero checked below proves the private lines did not land in this
    // pane.
    Chat->Infos->Clear();
    // Renames the room's tab to "Accueil", so both partners below share their nick with the
    // caption of a fixed page.
    F->Feed(QStringLiteral("JOINED\tAccueil"));
    F->Feed(QStringLiteral("RCV-WRITEPV\tOptions\tOptions\tH\tP0\tje suis là"));
    F->Feed(QStringLiteral("RCV-WRITEPV\tAccueil\tAccueil\tH\tP0\tmoi aussi"));
    // Four fixed pages and two private ones.
    QCOMPARE(Chat->Onglets->count(), 6);
    TPv *Pv = PvOf(QStringLiteral("Options"));
    QVERIFY(Pv);
    QVERIFY(Pv->Sheet != Chat->OngletOptions);
    QCOMPARE(LastLine(Pv->RichEdit), QStringLiteral("Options> je suis là"));
    QCOMPARE(Chat->Infos->LineCount(), 0);

    // Has to select the private page already there, not the fixed page with the same caption, and
    // not make another.
    OpenPvTab(QStringLiteral("Options"));
    QCOMPARE(Chat->Onglets->ActivePage(), Pv->Sheet);
    QVERIFY(Chat->PanneauFctPv->isVisible());
    QCOMPARE(F->SentBy([] { QTest::mouseClick(Chat->TerminerPv, Qt::LeftButton); }),
             QByteArrayList{"CLOSEPV\tOptions"});
    QCOMPARE(PvTabs.size(), 1);
    // Closing by caption alone could have removed this page; it is still there at its usual place.
    QCOMPARE(IndexOf(Chat->OngletOptions), 2);
    QCOMPARE(Chat->Onglets->Caption(Chat->OngletOptions), QStringLiteral("Options"));
    QVERIFY(PvOf(QStringLiteral("Accueil")));
}

void TestPvTabs::tabColours_data()
{
    QTest::addColumn<QString>("mark");
    QTest::addColumn<bool>("active");
    QTest::addColumn<QColor>("colour");
    QTest::newRow("none") << "" << false << Background;
    QTest::newRow("new") << "new" << false << NewColour;
    QTest::newRow("important") << "important" << false << ImportantColour;
    // The mark is still in the set while the tab is drawn, yet a selected tab keeps the plain
    // fill.
    QTest::newRow("selected, marked") << "important" << true << Background;
}

void TestPvTabs::tabColours()
{
    QFETCH(QString, mark);
    QFETCH(bool, active);
    QFETCH(QColor, colour);
    // Marks are refused on the active page, so another one has to be shown before the room can be
    // marked.
    Chat->ShowTab(Chat->OngletOptions);
    if (mark == QLatin1String("new"))
        MarkTabNew(Chat->OngletSalon);
    else if (mark == QLatin1String("important"))
        MarkTabImportant(Chat->OngletSalon);
    QColor Text;
    QCOMPARE(TabColour(IndexOf(Chat->OngletSalon), active, &Text), colour);
    QCOMPARE(Text, active ? QColor(0x00, 0x00, 0xFF) : QColor(Qt::black));
}

void TestPvTabs::drawnSelectedClearsMark()
{
    Chat->ShowTab(Chat->OngletOptions);
    MarkTabImportant(Chat->OngletSalon);
    MarkTabNew(Chat->OngletListeSalons);
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tsalut"));
    TPv *Pv = PvOf(QStringLiteral("Bob"));

    // Drawing the selected tab while a page is being closed clears nothing.
    ClosingPv = true;
    // The colour is ignored. The call is made for the side effect of DrawTab, which otherwise
    // drops the mark of a tab drawn as selected.
    TabColour(IndexOf(Chat->OngletSalon), true);
    ClosingPv = false;
    QVERIFY(ImportantTabs.contains(Chat->OngletSalon));

    // The page control draws its tabs: the selected one loses its mark, the others keep theirs.
    Chat->Onglets->SetActivePage(Chat->OngletSalon);
    // grab() paints the tab bar at once into a pixmap, so the marks can be checked without waiting
    // for a paint event.
    Chat->Onglets->Tabs()->grab();
    QVERIFY(!ImportantTabs.contains(Chat->OngletSalon));
    QVERIFY(NewTabs.contains(Chat->OngletListeSalons));
    QVERIFY(ImportantTabs.contains(Pv->Sheet));
}

void TestPvTabs::closeAndReopen()
{
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tun"));
    OpenPvTab(QStringLiteral("Bob"));
    // Text left unsent in the line is dropped when the private page closes.
    Chat->LigneSaisie->setText(QStringLiteral("pas envoyé"));
    QCOMPARE(F->SentBy([] { QTest::mouseClick(Chat->TerminerPv, Qt::LeftButton); }),
             QByteArrayList{"CLOSEPV\tBob"});
    QVERIFY(PvTabs.isEmpty());
    QCOMPARE(Chat->Onglets->count(), 4);
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
    QVERIFY(!Chat->PanneauFctPv->isVisible());
    QVERIFY(Chat->LigneSaisie->text().isEmpty());

    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tdeux"));
    QCOMPARE(PvTabs.size(), 1);
    // One line, not two: the new page does not bring back the text of the closed one.
    QCOMPARE(LineCount(PvTabs.first()->RichEdit), 1);
    QCOMPARE(LastLine(PvTabs.first()->RichEdit), QStringLiteral("Bob> deux"));
}

void TestPvTabs::closedPageLeavesTheMarks()
{
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tun"));
    F->Feed(QStringLiteral("RCV-WRITEPV\tCarla\tAl\tF\tP0\tdeux"));
    // Bob's page is important and Carla's is new, so each set has an entry to remove. After
    // closing, the pointers are compared and not followed.
    const TTabSheet *Bob = PvOf(QStringLiteral("Bob"))->Sheet;
    const TTabSheet *Carla = PvOf(QStringLiteral("Carla"))->Sheet;
    ClosePvTab(QStringLiteral("Bob"));
    ClosePvTab(QStringLiteral("Carla"));
    QVERIFY(!ImportantTabs.contains(Bob));
    QVERIFY(!NewTabs.contains(Carla));
    // Were the flag left set, drawing a selected tab would no longer clear its mark.
    QVERIFY(!ClosingPv);
}

void TestPvTabs::ignoreAndProfile()
{
    OpenPvTab(QStringLiteral("Bob"));
    QCOMPARE(F->SentBy([] { QTest::mouseClick(Chat->ProfilPv, Qt::LeftButton); }),
             QByteArrayList{"ASV-PROFILE\tBob"});
    QCOMPARE(Chat->Onglets->ActivePage(), PvOf(QStringLiteral("Bob"))->Sheet);
    // This flag makes buttonsMeetTheGuard refuse the same click, so it is cleared by hand to let
    // the ignore through.
    ChatLink->AwaitingInfo = false;
    // Ignoring sends its own command first and then ends the dialogue, in that order.
    QCOMPARE(F->SentBy([] { QTest::mouseClick(Chat->IgnorerPv, Qt::LeftButton); }),
             (QByteArrayList{"IGNORE\tBob", "CLOSEPV\tBob"}));
    QVERIFY(PvTabs.isEmpty());
}

void TestPvTabs::buttonsMeetTheGuard()
{
    OpenPvTab(QStringLiteral("Bob"));
    ChatLink->AwaitingInfo = true;
    // One box for the refused IGNORE and one for the refused CLOSEPV. The page goes away all the
    // same, although nothing was sent.
    F->Answers.expect(mrOk);
    F->Answers.expect(mrOk);
    QCOMPARE(F->SentBy([] { QTest::mouseClick(Chat->IgnorerPv, Qt::LeftButton); }),
             QByteArrayList{});
    QCOMPARE(F->Answers.pending(), 0);
    QVERIFY(PvTabs.isEmpty());
}

void TestPvTabs::panesFollowTheWindow()
{
    F->Feed(QStringLiteral("RCV-WRITEPV\tCarla\tCarla\tF\tP0\tun"));
    OpenPvTab(QStringLiteral("Bob"));
    // Enough lines to overflow the pane; without a scroll range, being at the end would prove
    // nothing.
    for (int I = 0; I < 60; ++I)
        F->Feed(QStringLiteral("RCV-WRITEPV\tBob\tBob\tH\tP0\tligne %1").arg(I));
    QScrollBar *Shown = PvOf(QStringLiteral("Bob"))->RichEdit->verticalScrollBar();
    QTRY_VERIFY(Shown->maximum() > 0);
    // Scrolled back to the top, so the pane has to be brought to its end by the resize itself.
    Shown->setValue(0);
    const QSize Before = Chat->size();
    const int SalonHeight = Chat->Salon->height();
    Chat->resize(Before + QSize(200, 150));
    for (TPv *Pv : PvTabs) {
        QCOMPARE(Pv->Sheet->size(), Chat->Onglets->currentWidget()->size());
        // A page 400 wide gives a pane 384 wide, with 8 free on each side. The height is that of
        // the room's pane.
        QCOMPARE(Pv->RichEdit->geometry(),
                 QRect(8, 22, Pv->Sheet->width() - 16, Chat->Salon->height()));
        QScrollBar *Bar = Pv->RichEdit->verticalScrollBar();
        QTRY_COMPARE(Bar->value(), Bar->maximum());
    }
    // The room's pane, on a page not shown, has followed the window too.
    QCOMPARE(Chat->Salon->height(), SalonHeight + 150);
    // The window outlives this test, so its size is put back.
    Chat->resize(Before);
}

void TestPvTabs::missingFields()
{
    F->Feed(QStringLiteral("RCV-WRITEPV\tBob"));
    QCOMPARE(PvTabs.size(), 1);
    // Missing fields read as empty: no sender and no text leave just the separator.
    QCOMPARE(LastLine(PvOf(QStringLiteral("Bob"))->RichEdit), QStringLiteral("> "));
    F->Feed(QStringLiteral("MSGPV\tBob"));
    QCOMPARE(PvTabs.size(), 1);
    QCOMPARE(Chat->Onglets->ActivePage(), Chat->OngletSalon);
}

QTEST_MAIN(TestPvTabs)
#include "tst_pvtabs.moc"
