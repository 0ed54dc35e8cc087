#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QSet>

// What the staff have decided: who moderates which room, the rooms' modes and bans, the
// super-ignored members, and the bans and closings of accounts and addresses.
struct Moderation
{
    QHash<QByteArray, QByteArray> appointed; // nick -> the room it moderates
    QSet<QByteArray> lockedRooms;
    QSet<QByteArray> mutedRooms;
    QHash<QByteArray, QSet<QByteArray>> roomBans; // room -> nicks kept out
    QSet<QByteArray> superIgnored;                // nicks whose lines nobody gets
    QHash<QByteArray, QDateTime> accountBans;     // nick -> end of the ban
    QSet<QByteArray> closedAccounts;
    QHash<QString, QDateTime> addressBans; // peer address -> end of the ban
};
