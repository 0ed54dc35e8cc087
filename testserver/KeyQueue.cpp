/*
 * Runs derivations on a thread pool while the bookkeeping stays on this object's own thread.
 * derive() queues a request under its peer address, startNext() hands it to a worker, and
 * finished(), posted back as a queued call, delivers the key and starts the next one. drop()
 * erases a request that still waits and flags one that a worker already has.
 */
#include "KeyQueue.h"

#include "Accounts.h"
#include "Connection.h"

KeyQueue::KeyQueue(QObject *parent) : QObject(parent) {}

KeyQueue::~KeyQueue()
{
    m_pool.waitForDone(); // what they post here is dropped with this object
}

void KeyQueue::derive(Connection *c, const QByteArray &password, const QByteArray &salt, Done done)
{
    const QHostAddress from = c->peerAddress();
    Address &address = m_addresses[from];
    address.waiting.push_back(Request{c, password, salt, std::move(done)});
    m_waiting.insert(c, std::prev(address.waiting.end()));
    startNext(from);
}

void KeyQueue::drop(Connection *c)
{
    if (const auto waiting = m_waiting.find(c); waiting != m_waiting.end()) {
        const QHostAddress from = c->peerAddress();
        m_addresses[from].waiting.erase(waiting.value());
        m_waiting.erase(waiting);
        startNext(from); // forgets the address when nothing is left of it
    }
    if (const auto working = m_working.find(c); working != m_working.end()) {
        // A worker that has not read the flag yet skips the derivation; a later one still posts
        // its key, which finished() discards.
        working.value()->store(true);
        m_working.erase(working);
    }
}

void KeyQueue::startNext(const QHostAddress &from)
{
    const auto found = m_addresses.find(from);
    if (found == m_addresses.end())
        return;
    Address &address = found.value();
    // With PerAddress at 2, the third of three requests from one address waits until finished()
    // brings working down to 1.
    while (address.working < PerAddress && !address.waiting.empty()) {
        Request request = std::move(address.waiting.front());
        address.waiting.pop_front();
        m_waiting.remove(request.c);
        const auto cancelled = std::make_shared<std::atomic<bool>>(false);
        m_working.insert(request.c, cancelled);
        ++address.working;
        m_pool.start([this, from, cancelled, request = std::move(request)] {
            QByteArray key;
            if (!cancelled->load()) {
                key = Accounts::deriveKey(request.password, request.salt);
                ++m_derived;
            }
            QMetaObject::invokeMethod(
                this,
                [this, from, cancelled, key, request] { finished(from, cancelled, key, request); },
                Qt::QueuedConnection);
        });
    }
    if (address.working == 0 && address.waiting.empty())
        m_addresses.erase(found);
}

void KeyQueue::finished(const QHostAddress &from, const Cancelled &cancelled, const QByteArray &key,
                        const Request &request)
{
    // A cancelled request gives its place back too, or the address would stay at its limit.
    --m_addresses[from].working;
    if (!cancelled->load()) {
        // Removed before done runs, so that done may ask for another key for the same connection.
        m_working.remove(request.c);
        request.done(key);
    }
    startNext(from);
}
