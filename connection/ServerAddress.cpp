/*
 * Takes the built-in host and port, then lets a "Proxy" setting replace the host and, after a
 * colon, the port.
 */
#include "ServerAddress.h"

#include "PNXOptions.h"

namespace {
constexpr int DefaultPort = 1771;
} // namespace

void GetServerAddress(QString &Host, int &Port)
{
    Host = QStringLiteral(PNX_DEFAULT_HOST);
    Port = DefaultPort;
    const QString Proxy = ReadSetting(QStringLiteral("Proxy"), QString());
    if (Proxy.isEmpty())
        return;
    const qsizetype Colon = Proxy.indexOf(u':');
    if (Colon < 0) {
        Host = Proxy;
        return;
    }
    Host = Proxy.left(Colon);
    bool Converted = false;
    // For "relay:abc" the conversion fails and the default port stays.
    const int Number = Proxy.mid(Colon + 1).toInt(&Converted);
    if (Converted)
        Port = Number;
}
