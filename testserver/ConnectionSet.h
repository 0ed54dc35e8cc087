#pragma once

#include <QHash>
#include <list>

class Connection;

// Connections in the order they were added, each removed in constant time: a flood of short
// connections costs the same for each, however many are open.
class ConnectionSet
{
public:
    using const_iterator = std::list<Connection *>::const_iterator;

    void add(Connection *c)
    {
        if (!m_at.contains(c))
            m_at.insert(c, m_order.insert(m_order.end(), c));
    }
    void remove(Connection *c)
    {
        if (const auto at = m_at.find(c); at != m_at.end()) {
            m_order.erase(at.value());
            m_at.erase(at);
        }
    }
    const_iterator begin() const { return m_order.cbegin(); }
    const_iterator end() const { return m_order.cend(); }

private:
    std::list<Connection *> m_order;
    QHash<Connection *, std::list<Connection *>::iterator> m_at;
};
