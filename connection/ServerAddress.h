#pragma once

#include <QString>

// Endpoint of the next connection: the default chat server, or the relay of the "Proxy" setting.
void GetServerAddress(QString &Host, int &Port);
