// The dialogs' borders: a title bar with the close box alone (the version notice with no button
// at all), never a minimise or maximise button, a fixed size, the client area the layout gives.
#include "TempSettings.h"
#include "U_ASVProfil.h"
#include "U_Connexion.h"
#include "U_EcrireOptions.h"
#include "U_EspacePerso.h"
#include "U_Inscription.h"
#include "U_ModifierCompte.h"
#include "U_NouvelleVersion.h"
#include "U_Options.h"
#include "U_ReglagesSons.h"
#include "U_Repondeur.h"

#include <QTest>
#include <functional>
#include <memory>

using Make = std::function<QDialog *()>;
// Makes the factory type known to Qt's meta-type system, which addColumn and QFETCH need to carry
// a function through the data table. Rows hold factories rather than dialogs, so a window is built
// only when its own row runs.
Q_DECLARE_METATYPE(Make)

class TestDialogs : public QObject
{
    Q_OBJECT

    TempSettings Settings;

private slots:
    // Each row gives a factory, whether a close box is due, and the exact client size in pixels. A
    // change to a dialog's layout must be matched here.
    void borders_data()
    {
        QTest::addColumn<Make>("make");
        QTest::addColumn<bool>("closeBox");
        QTest::addColumn<QSize>("size");
        QTest::newRow("login") << Make([] { return new TConnexion; }) << true << QSize(394, 232);
        QTest::newRow("sign-up") << Make([] { return new TInscription; }) << true
                                 << QSize(330, 331);
        QTest::newRow("relay") << Make([] { return new TOptions; }) << true << QSize(223, 128);
        QTest::newRow("new version")
            << Make([] { return new TNouvelleVersion; }) << false << QSize(444, 87);
        QTest::newRow("personal space")
            << Make([] { return new TEspacePerso; }) << true << QSize(337, 387);
        QTest::newRow("account change")
            << Make([] { return new TModifierCompte; }) << true << QSize(338, 235);
        QTest::newRow("answering machine")
            << Make([] { return new TRepondeur; }) << true << QSize(410, 161);
        QTest::newRow("profile") << Make([] { return new TASVProfil; }) << true << QSize(314, 168);
        QTest::newRow("staff message")
            << Make([] { return new TEcrireOptions; }) << true << QSize(300, 95);
        QTest::newRow("sounds") << Make([] { return new TReglagesSons; }) << true
                                << QSize(376, 179);
    }

    void borders()
    {
        QFETCH(Make, make);
        QFETCH(bool, closeBox);
        QFETCH(QSize, size);
        // The factory hands over a bare pointer. A failed check returns from the test at once, and
        // the unique_ptr still deletes the dialog then.
        const std::unique_ptr<QDialog> Dialog(make());
        const Qt::WindowFlags Flags = Dialog->windowFlags();
        // The window type shares its bits with other types, so the hints are masked off and the
        // rest compared whole.
        QCOMPARE(Flags & Qt::WindowType_Mask, Qt::Dialog);
        // Without this hint the platform may add its default buttons, whatever the other flags
        // say.
        QVERIFY(Flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(Flags.testFlag(Qt::WindowTitleHint));
        QCOMPARE(Flags.testFlag(Qt::WindowCloseButtonHint), closeBox);
        for (const Qt::WindowType Button :
             {Qt::WindowMinimizeButtonHint, Qt::WindowMaximizeButtonHint,
              Qt::WindowContextHelpButtonHint, Qt::WindowFullscreenButtonHint})
            QVERIFY(!Flags.testFlag(Button));
        Dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(Dialog.get()));
        // Measured once the window is exposed, when the layout has been applied. Equal minimum and
        // maximum sizes then prove that it cannot be resized: the login row needs 394 by 232 three
        // times.
        QCOMPARE(Dialog->size(), size);
        QCOMPARE(Dialog->minimumSize(), size);
        QCOMPARE(Dialog->maximumSize(), size);
    }
};

QTEST_MAIN(TestDialogs)
#include "tst_dialogs.moc"
