#pragma once

#include <QString>
#include <functional>

class QUrl;

// Hands a web address to the desktop's browser. Only web addresses are ever opened: "http://" and
// "https://" addresses as they stand, and an address beginning with "www." as "http://" followed by
// it. Anything else (a file, another scheme, a malformed address) is not opened. Returns whether
// the address was handed on; whether a browser then shows it is not known here.
bool OpenWebAddress(const QString &Address);

// The address as it would be opened; an empty, invalid QUrl when it is not a web address.
QUrl WebAddressUrl(const QString &Address);

// Tests see the address instead of a browser starting.
using TShellHook = std::function<void(const QUrl &Url)>;
void SetShellHook(TShellHook hook);
