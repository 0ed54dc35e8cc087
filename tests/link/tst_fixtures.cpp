// The shared fixtures' answer to a modal window no test expected: the test fails at once, with
// or without an answerer installed, instead of waiting for a person until the runner gives up.
#include <QProcess>
#include <QTest>

class TestFixtures : public QObject
{
    Q_OBJECT

private slots:
    void unexpectedWindowFails_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<bool>("passes");
        QTest::newRow("no answerer") << "none" << false;
        QTest::newRow("nothing queued") << "empty" << false;
        QTest::newRow("answered") << "answered" << true;
    }

    void unexpectedWindowFails()
    {
        QFETCH(QString, mode);
        QFETCH(bool, passes);
        QProcess Probe;
        Probe.setProcessChannelMode(QProcess::MergedChannels);
        Probe.start(QStringLiteral(PNX_MODALPROBE), {mode});
        QVERIFY(Probe.waitForStarted());
        const bool Finished = Probe.waitForFinished(20000);
        if (!Finished)
            Probe.kill();
        QVERIFY2(Finished, "the probe waited for a person");
        const QByteArray Output = Probe.readAll();
        QCOMPARE(Probe.exitStatus(), QProcess::NormalExit);
        QCOMPARE(Probe.exitCode() == 0, passes);
        QCOMPARE(
            Output.contains("unexpected modal window QMessageBox \"Avertissement\": Attention"),
            !passes);
    }
};

QTEST_MAIN(TestFixtures)
#include "tst_fixtures.moc"
