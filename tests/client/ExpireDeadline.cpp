/*
 * Makes the running deadline fire through the event loop at once, then puts back the interval that
 * start(0) overwrote.
 */
#include "ExpireDeadline.h"

#include "PNXSocket.h"
#include "WaitFor.h"

#include <QTimer>

bool ExpireDeadline()
{
    if (!ChatLink->Deadline->isActive())
        return false;
    const int Interval = ChatLink->Deadline->interval();
    ChatLink->Deadline->start(0);
    const bool Fired = waitUntil([] { return !ChatLink->Deadline->isActive(); });
    ChatLink->Deadline->setInterval(Interval);
    return Fired;
}
