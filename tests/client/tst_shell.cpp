// Only web addresses ever reach the browser, "www." ones as http.
#include "Shell.h"

#include <QTest>
#include <QUrl>

// Passes a table of addresses to OpenWebAddress and checks both its return value and the URL it
// hands on. A hook takes the place of the real browser, so nothing is opened during the test.
class TestShell : public QObject
{
    Q_OBJECT

private slots:
    void webAddresses_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("opened"); // empty: not opened
        QTest::newRow("http") << "http://www.bavardia.fr/index.php?page=telecharger"
                              << "http://www.bavardia.fr/index.php?page=telecharger";
        QTest::newRow("https") << "https://exemple.fr/a"
                               << "https://exemple.fr/a";
        QTest::newRow("www") << "www.exemple.fr/chat"
                             << "http://www.exemple.fr/chat";
        // QUrl turns the scheme into lower case when it parses an address, so this one is accepted
        // as http.
        QTest::newRow("upper case scheme") << "HTTP://exemple.fr"
                                           << "http://exemple.fr";
        QTest::newRow("file") << "file:///etc/passwd" << QString();
        QTest::newRow("local path") << "/usr/bin/xterm" << QString();
        QTest::newRow("other scheme") << "javascript:alert(1)" << QString();
        QTest::newRow("no host") << "http://" << QString();
        QTest::newRow("empty") << QString() << QString();
    }

    void webAddresses()
    {
        QFETCH(QString, address);
        QFETCH(QString, opened);
        QList<QUrl> urls;
        SetShellHook([&](const QUrl &Url) { urls.append(Url); });
        const bool handed = OpenWebAddress(address);
        // The hook holds a reference to the local list, so it is removed before the checks: a
        // failing QCOMPARE returns at once and would leave it pointing at a list that is gone.
        SetShellHook(nullptr);
        QCOMPARE(handed, !opened.isEmpty());
        if (opened.isEmpty())
            QVERIFY(urls.isEmpty());
        else
            QCOMPARE(urls, QList<QUrl>{QUrl(opened)});
    }
};

QTEST_MAIN(TestShell)
#include "tst_shell.moc"
