/*
 * Turns an address into a web URL and passes it to the installed hook, or to the desktop when no
 * hook is set; both public routines share one filter, so a refused address reaches neither.
 */
#include "Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace {

TShellHook &shellHook()
{
    static TShellHook hook;
    return hook;
}

bool StartsWithNoCase(const QString &Text, const char *Prefix)
{
    return Text.startsWith(QLatin1String(Prefix), Qt::CaseInsensitive);
}

} // namespace

void SetShellHook(TShellHook hook)
{
    shellHook() = std::move(hook);
}

QUrl WebAddressUrl(const QString &Address)
{
    QString Text = Address.trimmed();
    if (StartsWithNoCase(Text, "www."))
        Text.prepend(QLatin1String("http://"));
    else if (!StartsWithNoCase(Text, "http://") && !StartsWithNoCase(Text, "https://"))
        return {};
    const QUrl Url(Text, QUrl::TolerantMode);
    if (!Url.isValid() || Url.host().isEmpty())
        return {};
    return Url;
}

bool OpenWebAddress(const QString &Address)
{
    const QUrl Url = WebAddressUrl(Address);
    if (!Url.isValid())
        return false;
    if (shellHook()) {
        shellHook()(Url);
        return true;
    }
    return QDesktopServices::openUrl(Url);
}
