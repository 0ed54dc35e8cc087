// A password goes out as typed or not at all: the login, sign-up and account-change windows refuse
// one that the wire would change, say why, and send nothing; any other goes out whole.
#include "ClientTestKit.h"
#include "Modal.h"
#include "ModalAnswerer.h"
#include "PNXSocket.h"
#include "U_Connexion.h"
#include "U_EspacePerso.h"
#include "U_Inscription.h"
#include "U_ModifierCompte.h"

#include <QTest>

namespace {
// The value is a column of both data tables and picks the branch in enter(), so a new window needs
// a value here, a case there and rows in the tables.
enum Window
{
    Login,
    SignUp,
    AccountChange
};
}
// This specialises a Qt template, so it stands at global scope, outside the unnamed namespace;
// addColumn and QFETCH need it.
Q_DECLARE_METATYPE(Window)

class TestPassword : public QObject, private ScriptedStage
{
    Q_OBJECT

    // Connected and welcomed: the client has sent the handshake's three lines.
    void reachWelcome()
    {
        script->handshake();
        Connexion = new TConnexion;
        EspacePerso = new TEspacePerso;
        Connexion->TimerTimer();
        QVERIFY(script->greet());
        QTRY_VERIFY(Connexion->Entrer->isEnabled());
        QVERIFY(WaitForClientLines(*server));
        // Counted only after the wait, so that a late handshake line cannot pass for something the
        // window sent.
        handshakeLines = server->lines().size();
    }

    // Types Password (and its confirmation) into the window and confirms; the window's own
    // QLineEdit is returned so the test can see it emptied.
    QLineEdit *enter(Window Which, const QString &Password)
    {
        // Needs reachWelcome() first: it creates the Connexion and EspacePerso that the other two
        // windows are built on.
        switch (Which) {
        case Login:
            Connexion->Pseudo->setText(QStringLiteral("bob"));
            Connexion->Passe->setText(Password);
            Connexion->EntrerClick();
            return Connexion->Passe;
        case SignUp:
            Inscription = new TInscription(Connexion);
            Inscription->Pseudo->setText(QStringLiteral("bob"));
            Inscription->Passe->setText(Password);
            // Same text as the password, so a mismatch cannot be the reason for a refusal.
            Inscription->Confirmation->setText(Password);
            Inscription->OKClick();
            return Inscription->Passe;
        case AccountChange:
            ModifierCompte = new TModifierCompte(EspacePerso);
            ModifierCompte->ChangerPasse->setChecked(true);
            ModifierCompte->Passe->setText(Password);
            ModifierCompte->Confirmation->setText(Password);
            ModifierCompte->OKClick();
            return ModifierCompte->Passe;
        }
        return nullptr;
    }

    int handshakeLines = 0;

private slots:
    // QtTest runs this pair around every data row, so each password gets a newly started stage.
    void init() { start(); }
    void cleanup() { stop(); }

    void refused_data();
    void refused();
    void sentWhole_data();
    void sentWhole();
};

void TestPassword::refused_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("password");
    // Two kinds of text: control characters, and characters outside Windows-1252. The NUL row
    // gives its length, 3 + 1 + 5 = 9, because fromUtf16 would otherwise stop at the NUL and leave
    // just "mot".
    const QList<QPair<const char *, QString>> Passwords = {
        {"TAB", QStringLiteral("mot\tpasse")},
        {"CR LF and a command", QStringLiteral("x\r\nQUIT")},
        {"LF", QStringLiteral("x\n")},
        {"lone CR", QStringLiteral("\rx")},
        {"NUL", QString::fromUtf16(u"mot\0passe", 9)},
        {"letter outside the code page", QStringLiteral("Łukasz")},
        {"emoji", QString::fromUtf16(u"clé\U0001F511")},
    };
    for (const auto &[Name, Password] : Passwords) {
        QTest::addRow("login, %s", Name) << Login << Password;
        QTest::addRow("sign-up, %s", Name) << SignUp << Password;
        QTest::addRow("account change, %s", Name) << AccountChange << Password;
    }
}

void TestPassword::refused()
{
    QFETCH(Window, window);
    QFETCH(QString, password);
    reachWelcome();
    ModalAnswerer Answers;
    // Queued before enter(), because the message box opens during the click inside it.
    Answers.expect(mrOk);
    QLineEdit *Edit = enter(window, password);
    QCOMPARE(Answers.messages(), QStringList{PasswordNotSendable});
    QCOMPARE(Answers.shown().first().title, QStringLiteral("Erreur"));
    QVERIFY(Edit->text().isEmpty());
    // Gives a line that was wrongly sent the time to arrive before the count is compared.
    QVERIFY(WaitForClientLines(*server));
    QCOMPARE(server->lines().size(), handshakeLines);
    // The window stays open for another try.
    QCOMPARE(qobject_cast<QDialog *>(Edit->window())->result(), int(mrNone));
}

void TestPassword::sentWhole_data()
{
    QTest::addColumn<Window>("window");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QByteArray>("line");
    const QString Password = QStringLiteral("é è ; \"x\" €!");
    // The euro sign tells the code page from Latin-1: it is the single byte 0x80 here and has no
    // place in Latin-1. The spaces, semicolon and quotes must arrive unescaped.
    const QByteArray Bytes = "\xe9 \xe8 ; \"x\" \x80!";
    QTest::newRow("login") << Login << Password << "LOGIN\tbob\t" + Bytes;
    QTest::newRow("sign-up") << SignUp << Password << "REGISTER\tbob\t" + Bytes;
    QTest::newRow("account change") << AccountChange << Password << "SET\tPASS\t" + Bytes;
}

void TestPassword::sentWhole()
{
    QFETCH(Window, window);
    QFETCH(QString, password);
    QFETCH(QByteArray, line);
    reachWelcome();
    // No answer is queued, since no box should open; the last check of the test relies on this
    // object's record.
    ModalAnswerer Answers;
    enter(window, password);
    QVERIFY(WaitForLine(*server, line));
    QVERIFY(Answers.shown().isEmpty());
}

QTEST_MAIN(TestPassword)
#include "tst_password.moc"
