// Private dialogues, ignoring, and refusing new dialogues.
#include "Accounts.h"
#include "Connection.h"
#include "TestServer.h"

namespace {

void renameIn(QSet<QByteArray> &nicks, const QByteArray &from, const QByteArray &to)
{
    // The new nick is added only where the old one stood; without the test, each set would gain a
    // nick it never held.
    if (nicks.remove(from))
        nicks.insert(to);
}

} // namespace

void TestServer::onWritePv(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    const QByteArray partnerNick = line.arg(1), style = line.arg(2), text = line.arg(3);
    Connection *partner = online(partnerNick);
    // A hidden partner gets the same answer as one who is offline.
    if (!partner || !canSee(c, partner)) {
        c->send({"MSGPV", partnerNick, partnerNick + Ansi(" n'est pas connecté.")});
        return;
    }
    if (partner == c) {
        c->send({"MSGPV", partnerNick, Ansi("Vous ne pouvez pas dialoguer avec vous-même.")});
        return;
    }
    // Refusing private dialogues refuses new ones; a dialogue already open goes on.
    if (partner->refusesPv && !partner->dialogues.contains(c->nick())) {
        c->send({"MSGPV", partnerNick, partnerNick + Ansi(" refuse les dialogues privés.")});
        return;
    }
    const QByteArray category = categoryOf(c);
    // The sender's side is opened and his line echoed before the ignore test. A sender who is
    // ignored thus sees his line as usual, and the partner's side stays closed.
    c->dialogues.insert(partnerNick);
    c->send({"RCV-WRITEPV", partnerNick, c->nick(), category, style, text});
    if (partner->ignored.contains(c->nick()))
        return;
    partner->dialogues.insert(c->nick());
    partner->send({"RCV-WRITEPV", c->nick(), c->nick(), category, style, text});
    // The answering machine answers each correspondent once per absence.
    if (partner->away && !partner->toldAwayText.contains(c->nick())) {
        // The nick is noted before the answer goes out, so the next lines get none until onAway
        // clears the set.
        partner->toldAwayText.insert(c->nick());
        const QByteArray says =
            partner->awayText.isEmpty() ? QByteArray(".") : Ansi(" : ") + partner->awayText;
        c->send({"MSGPV", partnerNick, partnerNick + Ansi(" est absent") + says});
    }
}

void TestServer::onClosePv(Connection *c, const Line &line)
{
    if (requireLogin(c))
        c->dialogues.remove(line.arg(1));
}

void TestServer::onIgnore(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    const QByteArray nick = line.arg(1);
    if (nick == c->nick()) {
        notice(c, Ansi("Vous ne pouvez pas vous ignorer vous-même."));
        return;
    }
    if (!m_accounts->find(nick)) {
        notice(c, Ansi("Le compte ") + nick + Ansi(" n'existe pas."));
        return;
    }
    // The same line ignores and stops ignoring. The nick needs an account but need not be online.
    const bool ignoring = !c->ignored.contains(nick);
    if (ignoring)
        c->ignored.insert(nick);
    else
        c->ignored.remove(nick);
    // A member this client can see shows the full status; anyone else just ignored or not.
    QByteArray status = ignoring ? "I" : "N";
    if (const Connection *member = online(nick); member && canSee(c, member))
        status = statusFor(c, member);
    c->send({"CHG", nick, status});
}

void TestServer::onPv(Connection *c, const Line &line)
{
    if (!requireLogin(c))
        return;
    const QByteArray value = line.arg(1);
    if (value == "0" || value == "1")
        c->refusesPv = value == "0";
    else
        notice(c, Ansi("Valeur invalide pour PV : ") + value + Ansi(" (0 ou 1)."));
}

void TestServer::renameEverywhere(const QByteArray &from, const QByteArray &to)
{
    // These sets hold nicks, not pointers, so a rename must go through each connection. Otherwise
    // an ignored member would be heard again under the new nick, and an open dialogue would count
    // as new.
    for (Connection *c : std::as_const(m_connections)) {
        renameIn(c->ignored, from, to);
        renameIn(c->dialogues, from, to);
        renameIn(c->toldAwayText, from, to);
    }
}
