#pragma once

#include "RecordingLink.h"
#include "ScriptedServer.h"
#include "TempSettings.h"
#include "WaitFor.h"

#include <QTest>

// How a failed comparison shows an argument of Send: its text, or NoArg.
template <> inline char *QTest::toString(const TArg &Arg)
{
    return Arg ? QTest::toString(*Arg) : qstrdup("NoArg");
}
Q_DECLARE_METATYPE(TArg)

// The protocol layer over the real transport, pointed by the "Proxy" setting at a scripted server.
struct LiveLink
{
    TempSettings settings;
    ScriptedServer server;
    RecordingLink link;

    // Connects; true once both ends see the connection.
    bool open()
    {
        settings.set(QStringLiteral("Proxy"), server.endpoint());
        link.Connect();
        return server.waitForClient() && waitUntil([this] { return link.Connected; });
    }

    // Connects and goes through the greeting; then nothing is due, and events and lines are fresh.
    bool greet()
    {
        if (!open() || !server.sendLine("ACK") || !server.waitForLine(1) ||
            server.line(0) != "PROTOCOL\t2.1" || !server.sendLine("ACK"))
            return false;
        if (!waitUntil([this] { return link.events.contains("ProtocolAccepted"); }))
            return false;
        link.events.clear();
        server.clear();
        return true;
    }
};
