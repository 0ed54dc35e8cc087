#pragma once

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <list>
#include <memory>

class Connection;

// Password keys, derived on worker threads and shared fairly between the addresses clients come
// from: each address has at most PerAddress keys with the workers at a time, and its other
// requests wait here, in order, costing nothing. A request whose connection ends is dropped, and
// never derived unless a worker had already begun it. One connection asks for one key at a time.
class KeyQueue : public QObject
{
    Q_OBJECT

public:
    static constexpr int PerAddress = 2;
    using Done = std::function<void(const QByteArray &key)>;

    explicit KeyQueue(QObject *parent = nullptr);
    ~KeyQueue() override;

    // Derives the key of password with salt for c, then calls done on this thread; never once c
    // has been dropped.
    void derive(Connection *c, const QByteArray &password, const QByteArray &salt, Done done);
    // c has ended: its request goes, and done is not called.
    void drop(Connection *c);
    // Keys the workers have derived so far.
    quint64 derived() const { return m_derived.load(); }

private:
    struct Request
    {
        Connection *c;
        QByteArray password;
        QByteArray salt;
        Done done;
    };
    using Cancelled = std::shared_ptr<std::atomic<bool>>;
    struct Address
    {
        std::list<Request> waiting;
        int working = 0; // handed to the workers, not yet back
    };

    void startNext(const QHostAddress &from);
    void finished(const QHostAddress &from, const Cancelled &cancelled, const QByteArray &key,
                  const Request &request);

    std::atomic<quint64> m_derived = 0;
    QHash<QHostAddress, Address> m_addresses;
    QHash<Connection *, std::list<Request>::iterator> m_waiting;
    QHash<Connection *, Cancelled> m_working;
    QThreadPool m_pool; // last: its workers are gone before the rest
};
