// pnx-testserver: a stand-in for the Bavardia chat server, on loopback, for tests and local trials.
#include "Accounts.h"
#include "TestServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

namespace {

// Reads the command line, loads the accounts and runs the server in Qt's event loop.
// parseArguments either fills a Settings or leaves an error text that main prints. The exit status
// is 2 for a bad option value or accounts file and 1 when the address cannot be listened on. The
// line on standard output comes only after listening has begun, so a script can wait for it before
// it connects.
const char *const Description =
    "A stand-in for the Bavardia chat server on loopback, speaking the client's line protocol.\n"
    "Accounts, rooms and connections live in memory only.\n"
    "\n"
    "Accounts file (--accounts): one account per line, fields separated by TAB, in the\n"
    "8-bit Windows-1252 code page; empty lines and lines starting with # are skipped:\n"
    "  nick  password  category  personal-space  may-change-nick  [age  sex  town  profile]\n"
    "  category:        one letter: A administrator, M moderator, or H, F, X for an\n"
    "                   ordinary member (whose category then follows the sex)\n"
    "  personal-space:  1 when the account has age, sex, town and profile, else 0\n"
    "  may-change-nick: 1 when the account may change its nick, else 0\n"
    "  age:             up to 3 digits, 0 or empty when not given\n"
    "  sex:             H, F or X (default: the category when it is H or F, else X)\n"
    "  town, profile:   free text without TAB\n"
    "\n"
    "On start it prints one line, \"listening on ADDRESS:PORT\", to standard output.";

// Carries the checked options from parseArguments to main. An empty accountsFile means that no
// file is loaded.
struct Settings
{
    QHostAddress host;
    quint16 port = 1771;
    QString accountsFile;
    TestServer::Options options;
};

bool parseLoopback(const QString &text, QHostAddress *host)
{
    if (text == QLatin1String("localhost")) {
        *host = QHostAddress(QHostAddress::LocalHost);
        return true;
    }
    return host->setAddress(text) && host->isLoopback();
}

// On false, *error holds the message and *settings may be partly filled, so the caller must not go
// on with it.
bool parseArguments(const QCoreApplication &app, Settings *settings, QString *error)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromLatin1(Description));
    parser.addHelpOption();
    const QCommandLineOption port("port", "TCP port; 0 lets the system choose (default 1771).", "N",
                                  "1771");
    const QCommandLineOption host("host", "Loopback address to listen on (default 127.0.0.1).",
                                  "ADDRESS", "127.0.0.1");
    // Takes a value, unlike the usual option of this name: it sets what the server announces and
    // does not print a version and exit.
    const QCommandLineOption version(
        "version", "Program version announced for QUERY parlenox (default 2.7).", "V", "2.7");
    const QCommandLineOption accounts("accounts", "Accounts file to load (format above).", "FILE");
    const QCommandLineOption ping("ping-seconds",
                                  "Send PING to every client every N seconds "
                                  "(default 0: never).",
                                  "N", "0");
    parser.addOptions({port, host, version, accounts, ping});
    // process() ends the program itself for --help or an unknown option; only the values are left
    // to check below.
    parser.process(app);

    bool ok = false;
    // Bad text converts to 0, which is a valid choice here, so ok has to be tested as well. The
    // upper limit guards the cast below: 70000 would otherwise turn into port 4464.
    const uint portNumber = parser.value(port).toUInt(&ok);
    if (!ok || portNumber > 65535) {
        *error = QStringLiteral("--port: not a port number: ") + parser.value(port);
        return false;
    }
    settings->port = quint16(portNumber);
    if (!parseLoopback(parser.value(host), &settings->host)) {
        *error = QStringLiteral("--host: not a loopback address: ") + parser.value(host);
        return false;
    }
    settings->options.version = parser.value(version).toLatin1();
    // The flag is reused from the port check, and toInt sets it anew. 0 is accepted and turns the
    // pings off; "-5" converts well and is refused for its sign.
    settings->options.pingSeconds = parser.value(ping).toInt(&ok);
    if (!ok || settings->options.pingSeconds < 0) {
        *error = QStringLiteral("--ping-seconds: not a number of seconds: ") + parser.value(ping);
        return false;
    }
    settings->accountsFile = parser.value(accounts);
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    // The glib event loop takes longer to drop a socket the more sockets it watches: under a
    // flood of connections every one that ends would slow the next. Qt's own loop does not.
    qputenv("QT_NO_GLIB", "1");
    // The event loop is chosen when the application object is built, so the variable above has to
    // be set before this.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("pnx-testserver"));

    Settings settings;
    QString error;
    if (!parseArguments(app, &settings, &error)) {
        std::fprintf(stderr, "pnx-testserver: %s\n", qPrintable(error));
        return 2;
    }
    // Declared before the server, which holds a pointer to it, and so destroyed after it.
    Accounts accounts;
    // Without --accounts the load is skipped, and clients can still sign up once the server runs.
    if (!settings.accountsFile.isEmpty() && !accounts.load(settings.accountsFile, &error)) {
        std::fprintf(stderr, "pnx-testserver: %s\n", qPrintable(error));
        return 2;
    }
    TestServer server(&accounts, settings.options);
    if (!server.listen(settings.host, settings.port)) {
        std::fprintf(stderr, "pnx-testserver: cannot listen on %s:%u: %s\n",
                     qPrintable(settings.host.toString()), settings.port,
                     qPrintable(server.errorString()));
        return 1;
    }
    // Tests that pass --port 0 read the port from this line.
    std::printf("listening on %s:%u\n", qPrintable(server.address().toString()), server.port());
    // Output to a pipe is buffered, and exec() does not return while the server runs. Without the
    // flush, a waiting test might not see the line.
    std::fflush(stdout);
    return app.exec();
}
