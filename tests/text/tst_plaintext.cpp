// Every place that shows text from the server or from another user shows it literally: what the
// widget renders is the text itself, never markup, and a received field stays on one line.
#include "TalkFixture.h"

#include "Modal.h"
#include "Onglets_Pvs.h"
#include "PNXSocket.h"
#include "U_ASVProfil.h"
#include "U_Chat.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_ModifierCompte.h"
#include "U_NouvelleVersion.h"

#include <QLabel>
#include <QMessageBox>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocument>
#include <QTimer>
#include <QToolTip>
#include <QWindow>
#include <functional>

namespace {

// Puts a hostile text into one place and gives back what that place renders.
using Place = std::function<QString(TalkFixture &F, const QString &Text)>;

QString FromHtml(const QString &Html)
{
    QTextDocument Document;
    Document.setHtml(Html);
    return Document.toPlainText();
}

// What a label or a message box renders of its text in its format.
QString Rendered(Qt::TextFormat Format, const QString &Text)
{
    const bool Rich =
        Format == Qt::RichText || (Format == Qt::AutoText && Qt::mightBeRichText(Text));
    return Rich ? FromHtml(Text) : Text;
}

QString Rendered(const QLabel *Label)
{
    return Rendered(Label->textFormat(), Label->text());
}

// A tooltip guesses its format from its text.
QString RenderedToolTip(const QWidget *Widget)
{
    return Rendered(Qt::AutoText, Widget->toolTip());
}

// The login window as the start-up makes it, without its connection timer.
void OpenLoginWindow()
{
    delete Connexion.data();
    Connexion = new TConnexion;
    Connexion->Timer->stop();
}

// The message box a place opens, rendered.
QString RenderedMessage(TalkFixture &F, const std::function<void()> &Open)
{
    QString Shown;
    F.Answers.expect([&](QWidget *Window) {
        const auto *Box = qobject_cast<QMessageBox *>(Window);
        Shown = Box ? Rendered(Box->textFormat(), Box->text()) : QStringLiteral("(no box)");
        return int(mrOk);
    });
    Open();
    return Shown;
}

TPv *PvWith(const QString &Nick)
{
    ShowPrivateMessage(Nick, Nick, QStringLiteral("H"), QStringLiteral("P0"),
                       QStringLiteral("salut"));
    return PvTabs.isEmpty() ? nullptr : PvTabs.last();
}

const Place LoginStatus = [](TalkFixture &, const QString &Text) {
    OpenLoginWindow();
    Connexion->SetStatus(true, Text);
    return Rendered(Connexion->Infos);
};

const Place RefusedGreeting = [](TalkFixture &F, const QString &Text) {
    OpenLoginWindow();
    ChatLink->ConnectionError(Text);
    ChatLink->SilentDisconnect = false;
    const QString Shown = Rendered(Connexion->Infos);
    // The refusal hangs up; the places after it want the link back.
    F.Connect();
    return Shown;
};

const Place NewVersionNotice = [](TalkFixture &F, const QString &Text) {
    OpenLoginWindow();
    QString Shown;
    F.Answers.expect([&](QWidget *Window) {
        const auto *Notice = qobject_cast<TNouvelleVersion *>(Window);
        Shown = Notice ? Rendered(Notice->LabelVersion) : QStringLiteral("(no notice)");
        return int(mrOk);
    });
    ChatLink->VersionReceived(Text);
    return Shown;
};

Place ProfileLabel(QLabel *Ui::TASVProfil::*Label)
{
    return [Label](TalkFixture &F, const QString &Text) {
        QString Shown;
        F.Answers.expect([&](QWidget *Window) {
            const auto *Profile = qobject_cast<TASVProfil *>(Window);
            Shown = Profile ? Rendered(Profile->*Label) : QStringLiteral("(no profile)");
            return int(mrOk);
        });
        Chat->ShowProfile(Text, QStringLiteral("0"), Text, QString(), QStringLiteral("p"));
        return Shown;
    };
}

const Place PrivateTitle = [](TalkFixture &, const QString &Text) {
    TPv *Pv = PvWith(Text);
    return Pv ? Rendered(Pv->TitleLabel) : QStringLiteral("(no tab)");
};

const Place RoomTabCaption = [](TalkFixture &, const QString &Text) {
    Chat->RoomJoined(Text);
    return Chat->Onglets->Caption(Chat->OngletSalon);
};

const Place PrivateTabCaption = [](TalkFixture &, const QString &Text) {
    TPv *Pv = PvWith(Text);
    return Pv ? Chat->Onglets->Caption(Pv->Sheet) : QStringLiteral("(no tab)");
};

const Place WindowCaption = [](TalkFixture &, const QString &Text) {
    Chat->EnableLinkControls(true);
    ChatLink->Nick = Text;
    Chat->UpdateCaption(Text);
    return Chat->windowHandle()->title();
};

// The room member selected, as a click selects it.
void SelectMember(const QString &Nick)
{
    Chat->MemberJoined(Nick, QStringLiteral("N"), QStringLiteral("25"), QStringLiteral("H"), Nick);
    Chat->LC_Salon->SetItemIndex(0);
    Chat->RefreshRoomButtons();
}

const Place MemberHint = [](TalkFixture &, const QString &Text) {
    SelectMember(Text);
    return RenderedToolTip(Chat->LC_Salon);
};

const Place ButtonHint = [](TalkFixture &, const QString &Text) {
    SelectMember(Text);
    return RenderedToolTip(Chat->DialoguerU);
};

const Place UnknownAccount = [](TalkFixture &F, const QString &Text) {
    return RenderedMessage(F, [&] { Chat->AccountUnknown(Text); });
};

// A server line that brings up a message box with one received field.
using BoxPlace = std::function<void(const QString &Field)>;

const BoxPlace UnknownAccountAnswer = [](const QString &Field) {
    ChatLink->LastCommand = QStringLiteral("ASV-PROFILE");
    ChatLink->AwaitingInfo = true;
    TalkFixture::Feed(QStringLiteral("INFO\t") + Field);
};

BoxPlace AccountChangeRefused(const QString &Subject)
{
    return [Subject](const QString &Field) {
        ModifierCompte = new TModifierCompte(Chat);
        ChatLink->LastCommand = QStringLiteral("SET");
        ChatLink->LastArg = Subject;
        ChatLink->AwaitingAck = true;
        TalkFixture::Feed(QStringLiteral("NAK\t") + Field);
        delete ModifierCompte.data();
    };
}

const BoxPlace SaveRefused = [](const QString &Field) {
    EspacePerso = new TEspacePerso(Chat);
    EspacePerso->Age->setText(QStringLiteral("31"));
    EspacePerso->OKClick();
    TalkFixture::Feed(QStringLiteral("NAK\t") + Field);
    delete EspacePerso.data();
};

const BoxPlace UnknownLine = [](const QString &Field) {
    TalkFixture::Feed(QStringLiteral("ZZZ\t") + Field);
};

// Where the mouse rests for a hint about the selected member.
using HintPlace = std::function<QWidget *()>;

// The tooltip on screen, if one is.
QLabel *ShownToolTip()
{
    for (QWidget *Window : QApplication::topLevelWidgets()) {
        if (Window->inherits("QTipLabel") && Window->isVisible())
            return qobject_cast<QLabel *>(Window);
    }
    return nullptr;
}

} // namespace

Q_DECLARE_METATYPE(Place)
Q_DECLARE_METATYPE(HintPlace)
Q_DECLARE_METATYPE(BoxPlace)

class TestPlainText : public TalkTestCase
{
    Q_OBJECT

private slots:
    void init() { F->Reset(); }
    void cleanup()
    {
        delete Connexion.data();
        F->Reset();
        QCOMPARE(F->Answers.unexpected(), 0);
    }

    void shownLiterally_data();
    void shownLiterally();
    void messageBoxField_data();
    void messageBoxField();
    void hintOnOneLine_data();
    void hintOnOneLine();
};

// text: what the server or the other user sent; shown: what the place renders.
void TestPlainText::shownLiterally_data()
{
    QTest::addColumn<Place>("place");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");

    // Each place with what it shows around the text (T); whether it keeps a field on one line.
    const QList<std::tuple<const char *, Place, QString, bool>> Places = {
        {"login status line", LoginStatus, "T", true},
        {"refused greeting in the status line", RefusedGreeting, "T", true},
        {"new-version notice", NewVersionNotice, "La version T de Parlenox est disponible !", true},
        {"profile window nick", ProfileLabel(&Ui::TASVProfil::Pseudo), "T", true},
        {"profile window description", ProfileLabel(&Ui::TASVProfil::ASV), "T", true},
        {"private tab title", PrivateTitle, "Dialogue privé avec T", true},
        {"room tab caption", RoomTabCaption, "T", false},
        {"private tab caption", PrivateTabCaption, "T", false},
        {"window caption", WindowCaption, "Parlenox 2.7 - T (T)", true},
        {"member hint", MemberHint, "T : H, 25, T", true},
        {"member button hint", ButtonHint, "Dialoguer en privé avec T", true},
        {"message box", UnknownAccount, "Le compte T n'existe pas.", true},
    };
    const QStringList Texts = {"<b>x</b>",  "<img src=x>", "a<br>b",
                               "&lt;i&gt;", "x[*]",        "<p style='white-space:pre'>y</p>"};
    for (const auto &[Name, Where, Around, OneLine] : Places) {
        for (const QString &Text : Texts)
            QTest::addRow("%s: %s", Name, qPrintable(Text))
                << Where << Text << QString(Around).replace(u'T', Text);
        if (OneLine)
            QTest::addRow("%s: line breaks", Name)
                << Where
                << QStringLiteral("a\nb\rc\x01"
                                  "d")
                << QString(Around).replace(u'T', QStringLiteral("a b c d"));
    }
}

void TestPlainText::shownLiterally()
{
    QFETCH(Place, place);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    QCOMPARE(place(*F, text), shown);
}

// A field that a server or another user wrote is shown in a message box on one line and cut short,
// whatever it holds: the box's own lines stay the only ones, and a long field cannot fill it.
void TestPlainText::messageBoxField_data()
{
    QTest::addColumn<BoxPlace>("place");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pattern");

    // Each place with what its box shows around the field (T).
    const QList<std::tuple<const char *, BoxPlace, QString>> Places = {
        {"profile of an unknown account", UnknownAccountAnswer, "Le compte T n'existe pas."},
        {"nick refused", AccountChangeRefused(QStringLiteral("NICK")), "T"},
        {"password refused", AccountChangeRefused(QStringLiteral("PASS")), "T"},
        {"personal space refused", SaveRefused, "T"},
        {"internal error", UnknownLine,
         "Erreur interne !\r\rCommande reçue : \"ZZZ\" \"T\"\rIndicateurs : <>"},
    };
    const QString Url = QStringLiteral("http://pirate.example/");
    // What the field holds, and a pattern of what the box shows of it.
    const QList<std::tuple<const char *, QString, QString>> Fields = {
        {"paragraphs",
         "Zed n'existe pas.\n\nVotre session a expiré : retapez votre mot de passe sur " + Url,
         QRegularExpression::escape(
             "Zed n'existe pas.  Votre session a expiré : retapez votre mot de passe sur " + Url)},
        {"CR LF", "a\r\nb", "a  b"},
        {"10,000 characters", QString(10000, u'x'), "x{100,500}\u2026"},
    };
    for (const auto &[Name, Where, Around] : Places) {
        const qsizetype T = Around.indexOf(u'T');
        for (const auto &[What, Field, Shown] : Fields)
            QTest::addRow("%s: %s", Name, What)
                << Where << Field
                << "^" + QRegularExpression::escape(Around.left(T)) + Shown +
                       QRegularExpression::escape(Around.mid(T + 1)) + "$";
    }
}

void TestPlainText::messageBoxField()
{
    QFETCH(BoxPlace, place);
    QFETCH(QString, field);
    QFETCH(QString, pattern);
    const qsizetype Before = F->Answers.shown().size();
    F->Answers.expect(mrOk);
    place(field);
    QCOMPARE(F->Answers.shown().size(), Before + 1);
    const QString Shown = F->Answers.messages().last();
    const QRegularExpression Expected(pattern);
    QVERIFY2(Expected.match(Shown).hasMatch(), qPrintable(Shown.left(1000)));
}

// The hints as the mouse brings them up: received text that looks like markup and holds a line
// break shows its own characters, on one line.
void TestPlainText::hintOnOneLine_data()
{
    QTest::addColumn<HintPlace>("place");
    QTest::addColumn<QString>("nick");
    QTest::addColumn<QString>("town");
    QTest::addColumn<QString>("shown");

    const HintPlace MemberList = [] { return Chat->LC_Salon->viewport(); };
    const HintPlace MemberButton = [] { return static_cast<QWidget *>(Chat->DialoguerU); };
    const QString Nick = QStringLiteral("<b>Nx</b>&amp;");
    QTest::newRow("member hint, a line break in the town")
        << MemberList << Nick << "Paris\nNord" << Nick + " : H, 25, Paris Nord";
    QTest::newRow("member hint, a line break in the nick") << MemberList << "<b>N\nx</b>"
                                                           << "Paris"
                                                           << "<b>N x</b> : H, 25, Paris";
    QTest::newRow("member button hint, a line break in the nick")
        << MemberButton << "<b>N\r\nx</b>&amp;"
        << "Paris"
        << "Dialoguer en privé avec <b>N  x</b>&amp;";
}

void TestPlainText::hintOnOneLine()
{
    QFETCH(HintPlace, place);
    QFETCH(QString, nick);
    QFETCH(QString, town);
    QFETCH(QString, shown);
    Chat->MemberJoined(nick, QStringLiteral("N"), QStringLiteral("25"), QStringLiteral("H"), town);
    Chat->LC_Salon->SetItemIndex(0);
    Chat->RefreshRoomButtons();
    QWidget *Where = place();
    QHelpEvent Help(QEvent::ToolTip, QPoint(5, 5), Where->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(Where, &Help);
    QLabel *Tip = ShownToolTip();
    QVERIFY(Tip);
    QCOMPARE(Rendered(Tip), shown);
    QVERIFY2(Tip->height() < 2 * Tip->fontMetrics().lineSpacing(),
             qPrintable(QString::number(Tip->height())));
    QToolTip::hideText();
}

QTEST_MAIN(TestPlainText)
#include "tst_plaintext.moc"
