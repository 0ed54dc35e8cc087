/*
 * Waits by running a local event loop that tests the condition each time the dispatcher is about
 * to sleep, and leaves it on success or at the deadline.
 */
#include "WaitFor.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

bool waitUntil(const std::function<bool()> &condition, int timeout)
{
    if (condition())
        return true;
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] {
                         if (condition())
                             loop.quit();
                     });
    deadline.start(timeout);
    loop.exec();
    // Asked once more, so a condition met just as the time runs out still counts.
    return condition();
}
