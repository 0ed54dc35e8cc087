// The settings store over the INI file, and the server endpoint it gives with "Proxy".
#include "PNXOptions.h"
#include "ProfileFile.h"
#include "ServerAddress.h"
#include "TempSettings.h"

#include <QStandardPaths>
#include <QTest>

class TestSettings : public QObject
{
    Q_OBJECT

private slots:
    void read_data();
    void read();
    void write_data();
    void write();
    void everyByteSurvives();
    void outsideTheCodePage_data();
    void outsideTheCodePage();
    void nothingIsCached();
    void fileInConfigurationFolder();
    void proxy_data();
    void proxy();
};

void TestSettings::read_data()
{
    QTest::addColumn<QByteArray>("file"); // null: no file at all
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("defaultValue");
    QTest::addColumn<QString>("expected");

    const QByteArray longValue(300, 'a');
    QTest::newRow("no file") << QByteArray() << "Police"
                             << "Verdana"
                             << "Verdana";
    QTest::newRow("other section only") << QByteArray("[Autre]\r\nPolice=Arial\r\n") << "Police"
                                        << "Verdana"
                                        << "Verdana";
    QTest::newRow("key absent") << QByteArray("[Parlenox]\r\nSon=1\r\n") << "Police"
                                << "Verdana"
                                << "Verdana";
    QTest::newRow("empty value is present") << QByteArray("[Parlenox]\r\nPolice=\r\n") << "Police"
                                            << "Verdana"
                                            << "";
    QTest::newRow("empty default") << QByteArray("[Parlenox]\r\n") << "Proxy"
                                   << ""
                                   << "";
    QTest::newRow("letter case ignored") << QByteArray("[PARLENOX]\r\npolice=Arial\r\n") << "Police"
                                         << "Verdana"
                                         << "Arial";
    QTest::newRow("key with byte 0xE8") << QByteArray("[Parlenox]\r\nTh\xe8me=0\r\n") << "Thème"
                                        << "1"
                                        << "0";
    QTest::newRow("Windows-1252 value")
        << QByteArray("[Parlenox]\r\nPolice=Caf\xe9 \x80\r\n") << "Police"
        << ""
        << "Café €";
    QTest::newRow("300 characters read as 255")
        << QByteArray("[Parlenox]\r\nSon_00=" + longValue + "\r\n") << "Son_00"
        << "" << QString(255, u'a');
    QTest::newRow("spaces kept") << QByteArray("[Parlenox]\r\nProxy= relais:80 \r\n") << "Proxy"
                                 << ""
                                 << " relais:80 ";
    QTest::newRow("LF line ends") << QByteArray("[Parlenox]\nStyle=3\nCouleur=4\n") << "Couleur"
                                  << "0"
                                  << "4";
    QTest::newRow("comment skipped")
        << QByteArray("[Parlenox]\r\n;Style=9\r\nStyle=3\r\n") << "Style"
        << "0"
        << "3";
    QTest::newRow("first of two sections")
        << QByteArray("[Parlenox]\r\nStyle=1\r\n[Parlenox]\r\nStyle=2\r\n") << "Style"
        << "0"
        << "1";
    QTest::newRow("key of the next section not taken")
        << QByteArray("[Parlenox]\r\nSon=1\r\n[Autre]\r\nStyle=5\r\n") << "Style"
        << "0"
        << "0";
}

void TestSettings::read()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, key);
    QFETCH(QString, defaultValue);
    QFETCH(QString, expected);
    TempSettings settings;
    if (!file.isNull())
        settings.writeRaw(file);
    QCOMPARE(ReadSetting(key, defaultValue), expected);
}

void TestSettings::write_data()
{
    QTest::addColumn<QByteArray>("before"); // null: no file yet
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("after");

    QTest::newRow("file and section created")
        << QByteArray() << "Police"
        << "Arial" << QByteArray("[Parlenox]\r\nPolice=Arial\r\n");
    QTest::newRow("empty value keeps the key")
        << QByteArray("[Parlenox]\r\nPolice=Arial\r\n") << "Police"
        << "" << QByteArray("[Parlenox]\r\nPolice=\r\n");
    QTest::newRow("key with byte 0xE8") << QByteArray() << "Thème"
                                        << "1" << QByteArray("[Parlenox]\r\nTh\xe8me=1\r\n");
    QTest::newRow("Windows-1252 value")
        << QByteArray() << "Police"
        << "Café €" << QByteArray("[Parlenox]\r\nPolice=Caf\xe9 \x80\r\n");
    QTest::newRow("replaced in place, letter case ignored")
        << QByteArray("[parlenox]\r\nPOLICE=Old\r\nSon=1\r\n") << "Police"
        << "New" << QByteArray("[parlenox]\r\nPolice=New\r\nSon=1\r\n");
    QTest::newRow("added to its section, the rest kept")
        << QByteArray(
               "; "
               "réglages\r\n[Autre]\r\nStyle=9\r\n\r\n[Parlenox]\r\nSon=1\r\n\r\n[Fin]\r\nX=2\r\n")
        << "Style"
        << "3"
        << QByteArray(
               "; réglages\r\n[Autre]\r\nStyle=9\r\n\r\n[Parlenox]\r\nSon=1\r\nStyle=3\r\n\r\n"
               "[Fin]\r\nX=2\r\n");
    QTest::newRow("section appended")
        << QByteArray("[Autre]\nX=1\n") << "Son"
        << "0" << QByteArray("[Autre]\r\nX=1\r\n\r\n[Parlenox]\r\nSon=0\r\n");
    QTest::newRow("value cut at CR LF")
        << QByteArray() << "Police"
        << "Arial\r\n[Piège]\r\nSon=1" << QByteArray("[Parlenox]\r\nPolice=Arial\r\n");
    QTest::newRow("value cut at LF")
        << QByteArray() << "Proxy"
        << "relais\nSon=1" << QByteArray("[Parlenox]\r\nProxy=relais\r\n");
    QTest::newRow("value cut at CR")
        << QByteArray() << "Proxy"
        << "relais\rSon=1" << QByteArray("[Parlenox]\r\nProxy=relais\r\n");
    QTest::newRow("value starting with a line break")
        << QByteArray() << "Son_00"
        << "\n/tmp/a.wav" << QByteArray("[Parlenox]\r\nSon_00=\r\n");
}

void TestSettings::write()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, after);
    TempSettings settings;
    if (!before.isNull())
        settings.writeRaw(before);
    WriteSetting(key, value);
    QCOMPARE(settings.rawBytes(), after);
}

// Every character a byte of the file can hold comes back unchanged, and lies on disk as its byte.
void TestSettings::everyByteSurvives()
{
    TempSettings settings;
    QByteArray bytes;
    for (int b = 1; b < 256; ++b) {
        if (b != '\r' && b != '\n')
            bytes.append(char(b));
    }
    settings.writeRaw("[Parlenox]\r\nSon_01=" + bytes + "\r\n");
    const QString read = ReadSetting("Son_01", QString());
    QCOMPARE(read.size(), bytes.size());
    WriteSetting("Son_02", read);
    QCOMPARE(ReadSetting("Son_02", QString()), read);
    QVERIFY(settings.rawBytes().contains("Son_02=" + bytes + "\r\n"));
}

// A character the file cannot hold is stored as "?", as the Windows settings functions store it,
// and reads back as "?"; the rest of the value is kept.
void TestSettings::outsideTheCodePage_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("readBack");

    QTest::newRow("font name") << "Police" << QString::fromUtf16(u"Łódź Sans")
                               << QByteArray("Police=?\xf3"
                                             "d? Sans")
                               << QString::fromUtf16(u"?ód? Sans");
    QTest::newRow("sound path with an emoji")
        << "Son_03" << QString::fromUtf16(u"/sons/f\u00eate\U0001F389.wav")
        << QByteArray("Son_03=/sons/f\xeate?.wav") << QString::fromUtf16(u"/sons/f\u00eate?.wav");
}

void TestSettings::outsideTheCodePage()
{
    QFETCH(QString, key);
    QFETCH(QString, value);
    QFETCH(QByteArray, stored);
    QFETCH(QString, readBack);
    TempSettings settings;
    WriteSetting(key, value);
    QCOMPARE(settings.rawBytes(), "[Parlenox]\r\n" + stored + "\r\n");
    QVERIFY(!settings.rawBytes().contains('\x1a'));
    QCOMPARE(ReadSetting(key, "absent"), readBack);
}

void TestSettings::nothingIsCached()
{
    TempSettings settings;
    WriteSetting("Son", "1");
    QCOMPARE(ReadSetting("Son", "0"), QString("1"));
    settings.writeRaw("[Parlenox]\r\nSon=0\r\n");
    QCOMPARE(ReadSetting("Son", "1"), QString("0"));
}

void TestSettings::fileInConfigurationFolder()
{
    QCOMPARE(ProfileFilePath("Quenterra.ini"),
             QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                 "/Quenterra.ini");
    TempSettings settings;
    QCOMPARE(ProfileFilePath("Quenterra.ini"), settings.folder() + "/Quenterra.ini");
}

void TestSettings::proxy_data()
{
    QTest::addColumn<QString>("proxy"); // null: key absent
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    const QString standard = QStringLiteral(PNX_DEFAULT_HOST);
    QTest::newRow("absent") << QString() << standard << 1771;
    QTest::newRow("empty") << "" << standard << 1771;
    QTest::newRow("host alone") << "relais.example"
                                << "relais.example" << 1771;
    QTest::newRow("host and port") << "relais.example:80"
                                   << "relais.example" << 80;
    QTest::newRow("colon, nothing after") << "relais.example:"
                                          << "relais.example" << 1771;
    QTest::newRow("colon and letters") << "relais.example:http"
                                       << "relais.example" << 1771;
    QTest::newRow("two colons") << "relais:8:0"
                                << "relais" << 1771;
    QTest::newRow("sign alone") << "relais:-"
                                << "relais" << 1771;
    QTest::newRow("no host") << ":80"
                             << "" << 80;
    QTest::newRow("negative port kept") << "relais:-5"
                                        << "relais" << -5;
    QTest::newRow("spaces of the host kept") << " relais :81"
                                             << " relais " << 81;
}

void TestSettings::proxy()
{
    QFETCH(QString, proxy);
    QFETCH(QString, host);
    QFETCH(int, port);
    TempSettings settings;
    if (!proxy.isNull())
        settings.set("Proxy", proxy);
    QString gotHost = "unset";
    int gotPort = 0;
    GetServerAddress(gotHost, gotPort);
    QCOMPARE(gotHost, host);
    QCOMPARE(gotPort, port);
}

QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
