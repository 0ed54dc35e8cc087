// The answer to a profile query: the profile window for a known nick, the message for an unknown
// one, and closing the window.
#include "TalkFixture.h"

#include "Modal.h"
#include "PNXSocket.h"
#include "U_ASVProfil.h"
#include "U_Chat.h"

#include <QMessageBox>
#include <QPointer>
#include <QScrollBar>
#include <QTest>

namespace {

// Each test queues a handler in F->Answers, then calls Answer(), which asks for a profile and
// feeds the server's line. That line opens a modal window, and the handler runs while the window
// is up, copying what it shows into the test's locals. The comparisons come after Answer() returns
// and use those copies, since the profile window no longer exists by then. The handler must
// therefore be queued before the line is fed, and cleanup() checks that no queued handler was left
// unused.
const QString NoProfile = QStringLiteral("Cette personne n'a pas rempli son profil.");

// What the profile window showed while it was open.
struct Seen
{
    // ClassName and Owner are filled for whatever window comes up; the other fields keep their
    // defaults unless it is a TASVProfil.
    QString ClassName;
    QString Title;
    QString Nick;
    QColor NickColour;
    QColor NickBackground;
    QString Description;
    QColor Band;
    QColor BandText;
    // Read from a rendering of the label, since a widget can have a background colour in its
    // palette without painting it.
    QColor BandPainted;
    QString Profile;
    bool ReadOnly = false;
    bool PlainLabels = false;
    bool IsGlobal = false;
    QWidget *Owner = nullptr;
};

// The handler keeps references to S and Window, so both must outlive the call to Answer() that
// triggers it.
ModalAnswerer::Answer Record(Seen &S, QPointer<QWidget> &Window)
{
    return [&S, &Window](QWidget *W) {
        Window = W;
        S.ClassName = QString::fromLatin1(W->metaObject()->className());
        S.Owner = W->parentWidget();
        auto *P = qobject_cast<TASVProfil *>(W);
        // With another window the handler still ends its run, and the test then fails on
        // ClassName, which names the window that came instead.
        if (!P)
            return int(mrCancel);
        S.Title = P->windowTitle();
        S.Nick = P->Pseudo->text();
        S.NickColour = P->Pseudo->palette().color(QPalette::WindowText);
        S.NickBackground = P->Pseudo->palette().color(QPalette::Window);
        S.Description = P->ASV->text();
        S.Band = P->ASV->palette().color(QPalette::Window);
        S.BandText = P->ASV->palette().color(QPalette::WindowText);
        S.BandPainted = P->ASV->grab().toImage().pixelColor(1, 1);
        S.Profile = P->Profil->toPlainText();
        S.ReadOnly = P->Profil->isReadOnly();
        S.PlainLabels =
            P->Pseudo->textFormat() == Qt::PlainText && P->ASV->textFormat() == Qt::PlainText;
        S.IsGlobal = ASVProfil == P;
        return int(mrOk);
    };
}

// Asks for Nick's profile and gives the client the server's answer.
void Answer(const QString &Nick, const QString &Line)
{
    // The query has to go first: it raises AwaitingInfo, which the INFO line must lower again. A
    // failed check leaves only this helper, and the calling test goes on to its own comparisons.
    ChatLink->QueryASVProfile(Nick);
    QVERIFY(ChatLink->AwaitingInfo);
    TalkFixture::Feed(Line);
    QVERIFY(!ChatLink->AwaitingInfo);
}

} // namespace

class TestProfile : public TalkTestCase
{
    Q_OBJECT

private slots:
    void init() { F->Reset(); }
    // A handler still pending means that the window a test expected never opened.
    void cleanup() { QCOMPARE(F->Answers.pending(), 0); }

    void knownNick_data();
    void knownNick();
    void unknownNick_data();
    void unknownNick();
    void closing_data();
    void closing();
    void longProfileScrolls();
};

void TestProfile::knownNick_data()
{
    // Each line has six tab-separated fields, empty ones included. The description joins category,
    // age and town with commas: "30", "A" and "Lyon" give "Administrateur, 30, Lyon". An age of 0
    // and an empty town are left out together with their comma.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("profile");
    const QColor Red(0xFF, 0x00, 0x00);
    const QColor Yellow(0xFF, 0xFF, 0x00);
    QTest::newRow("administrator") << "INFO\tBob\t30\tA\tLyon\tSalut à tous"
                                   << "Bob"
                                   << "Administrateur, 30, Lyon" << Red << "Salut à tous";
    QTest::newRow("any A category") << "INFO\tZz\t22\tAx\t\t"
                                    << "Zz"
                                    << "Administrateur, 22" << Red << NoProfile;
    QTest::newRow("woman, no age or town") << "INFO\tEve\t0\tF\t\t"
                                           << "Eve"
                                           << "F" << QColor(0xFF, 0x00, 0xFF) << NoProfile;
    QTest::newRow("moderator") << "INFO\tMo\t0\tM\tPau\t"
                               << "Mo"
                               << "Modérateur, Pau" << QColor(0x00, 0xA0, 0x40) << NoProfile;
    // Only the age "0" is dropped. An empty age keeps its place, hence the two commas in a row.
    QTest::newRow("empty age") << "INFO\tHu\t\tH\tNice\tx"
                               << "Hu"
                               << "H, , Nice" << QColor(0x00, 0x00, 0xFF) << "x";
    QTest::newRow("busy shows age and town") << "INFO\tOc\t25\tO\tMetz\t"
                                             << "Oc"
                                             << "O, 25, Metz" << Yellow << NoProfile;
    // With no category, age or town the description is empty, and the colour is the same yellow as
    // for category O.
    QTest::newRow("empty category") << "INFO\tNn\t0\t\t\t"
                                    << "Nn"
                                    << "" << Yellow << NoProfile;
    QTest::newRow("markup stays text") << "INFO\t<b>X</b>\t0\tH\t<i>T</i>\t<u>p</u>"
                                       << "<b>X</b>"
                                       << "H, <i>T</i>" << QColor(0x00, 0x00, 0xFF) << "<u>p</u>";
}

void TestProfile::knownNick()
{
    QFETCH(QString, line);
    QFETCH(QString, nick);
    QFETCH(QString, description);
    QFETCH(QColor, colour);
    QFETCH(QString, profile);
    Seen S;
    QPointer<QWidget> Window;
    F->Answers.expect(Record(S, Window));
    Answer(nick, line);
    QCOMPARE(S.ClassName, QStringLiteral("TASVProfil"));
    QCOMPARE(S.Title, QStringLiteral("Consultation de profil"));
    QCOMPARE(S.Owner, static_cast<QWidget *>(Chat));
    QVERIFY(S.IsGlobal);
    QCOMPARE(S.Nick, nick);
    QCOMPARE(S.NickColour, colour);
    QCOMPARE(S.NickBackground, QColor(Qt::white));
    QCOMPARE(S.Description, description);
    QCOMPARE(S.Band, colour);
    QCOMPARE(S.BandText, QColor(Qt::white));
    QCOMPARE(S.BandPainted, colour);
    QCOMPARE(S.Profile, profile);
    QVERIFY(S.ReadOnly);
    QVERIFY(S.PlainLabels);
    // Freed once closed.
    QVERIFY(Window.isNull());
    // The global pointer must be cleared along with the window, so that nothing reaches a closed
    // profile through it.
    QVERIFY(ASVProfil.isNull());
}

void TestProfile::unknownNick_data()
{
    QTest::addColumn<QString>("line");
    // Fewer than six fields means an unknown nick, even when age, category and town are there, as
    // in the second row.
    QTest::newRow("nick alone") << "INFO\tZed";
    QTest::newRow("five fields") << "INFO\tZed\t30\tH\tLyon";
}

void TestProfile::unknownNick()
{
    QFETCH(QString, line);
    QStringList Buttons;
    F->Answers.expect([&Buttons](QWidget *Window) {
        Buttons = ModalAnswerer::buttonTexts(Window);
        return int(mrOk);
    });
    const int Shown = F->Answers.shown().size();
    // The query says "zed" and the line "Zed"; the message must use the spelling of the line.
    Answer(QStringLiteral("zed"), line);
    QCOMPARE(F->Answers.shown().size(), Shown + 1);
    const ModalAnswerer::Shown &Box = F->Answers.shown().last();
    QCOMPARE(Box.className, QStringLiteral("QMessageBox"));
    QCOMPARE(Box.title, QStringLiteral("Information"));
    QCOMPARE(Box.text, QStringLiteral("Le compte Zed n'existe pas."));
    QCOMPARE(Buttons, QStringList{"OK"});
}

// "Fermer", Enter and Escape all close the window with OK.
void TestProfile::closing_data()
{
    QTest::addColumn<int>("key");
    // 0 stands for a click on the button rather than a key.
    QTest::newRow("Fermer") << 0;
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Escape") << int(Qt::Key_Escape);
}

void TestProfile::closing()
{
    QFETCH(int, key);
    int Result = mrNone;
    bool Closed = false;
    F->Answers.expect([&](QWidget *Window) {
        auto *P = qobject_cast<TASVProfil *>(Window);
        if (!P)
            return int(mrCancel);
        // Without this the Closed check would prove nothing, as a window never shown is not
        // visible either.
        P->show();
        if (key == 0)
            P->Fermer->click();
        else
            QTest::keyClick(P, Qt::Key(key));
        // Escape on a plain QDialog rejects it, so getting mrOk here shows that the window handles
        // that key its own way.
        Result = P->result();
        Closed = !P->isVisible();
        return Result;
    });
    Answer(QStringLiteral("Bob"), QStringLiteral("INFO\tBob\t30\tH\tLyon\t"));
    QVERIFY(Closed);
    QCOMPARE(Result, int(mrOk));
}

void TestProfile::longProfileScrolls()
{
    QStringList Lines;
    for (int I = 0; I < 30; ++I)
        Lines << QStringLiteral("ligne %1").arg(I);
    int Maximum = 0;
    F->Answers.expect([&Maximum](QWidget *Window) {
        auto *P = qobject_cast<TASVProfil *>(Window);
        if (!P)
            return int(mrCancel);
        P->show();
        // Read after show(), when the text has been laid out at the window's real size; a maximum
        // above 0 means that the thirty lines do not fit.
        Maximum = P->Profil->verticalScrollBar()->maximum();
        return int(mrOk);
    });
    Answer(QStringLiteral("Bob"),
           QStringLiteral("INFO\tBob\t30\tH\tLyon\t") + Lines.join(QLatin1Char('\n')));
    QVERIFY(Maximum > 0);
}

QTEST_MAIN(TestProfile)
#include "tst_profile.moc"
