// Handshake, sign-up, login and the personal space.
#include "Accounts.h"
#include "Connection.h"
#include "TestServer.h"

namespace {

// Answers the requests a client makes about itself, from the version handshake through sign-up,
// login and account settings to quitting. Handlers take their fields from the Line and answer with
// ACK, INFO, or a NAK that carries the reason, while unknown subjects get a notice. Sign-up, login
// and a password change end in a callback given to deriveKey, so their answer goes out only once
// the key is there. Login puts the account on the connection, and the setters use that account
// without testing it, because onSet checks the login before it calls them.
QByteArray flag(bool on)
{
    return on ? "1" : "0";
}

QByteArray invalidNickReason()
{
    return Ansi("Pseudo invalide : il doit faire entre 3 et 32 caractères et ne comporter que "
                "des lettres, des chiffres et les caractères - _ ' et .");
}

QByteArray invalidPasswordReason()
{
    return Ansi("Mot de passe invalide : il doit faire entre 3 et 32 caractères, sans lettres "
                "accentuées.");
}

QByteArray alreadyLoggedInReason()
{
    return Ansi("Vous êtes déjà identifié.");
}

QByteArray nickTakenReason()
{
    return Ansi("Ce pseudo est déjà pris.");
}

// One reason for an unknown nick and a wrong password, so a refusal does not tell which exist.
QByteArray wrongLoginReason()
{
    return Ansi("Pseudo inconnu ou mot de passe incorrect.");
}

} // namespace

void TestServer::onProtocol(Connection *c, const Line &line)
{
    // The bytes must match exactly: "2.10" or a missing field is refused like any other version.
    if (line.arg(1) == "2.1") {
        c->send({"ACK"});
        return;
    }
    c->send({"NAK", Ansi("Version du protocole non prise en charge : ") + line.arg(1) +
                        Ansi(" (2.1 attendue).")});
    c->close();
}

// Subjects are case-sensitive, so "asv" counts as unknown and gets a notice without an INFO. The
// first two subjects are answered before login too; the login test for the other three is in
// queryAccount.
void TestServer::onQuery(Connection *c, const Line &line)
{
    const QByteArray subject = line.arg(1);
    if (subject == "parlenox")
        c->send({"INFO", m_options.version});
    else if (subject == "users")
        c->send({"INFO", QByteArray::number(visibleLoggedIn())});
    else if (subject == "ACCOUNT" || subject == "ASV" || subject == "PROFILE")
        queryAccount(c, subject);
    else
        notice(c, Ansi("Sujet inconnu : ") + subject);
}

void TestServer::queryAccount(Connection *c, const QByteArray &subject)
{
    if (!c->isLoggedIn()) {
        // The client waits for an INFO whatever happens; an empty one ends its wait.
        notice(c, Ansi("Vous devez d'abord vous identifier."));
        c->send({"INFO"});
        return;
    }
    // The final else below answers with the profile for whatever is neither ACCOUNT nor ASV. A
    // subject newly passed on by onQuery therefore needs its own branch here.
    const Account *a = c->account;
    if (subject == "ACCOUNT")
        c->send({"INFO", a->shownCategory(), flag(a->hasPersonalSpace), flag(a->mayChangeNick)});
    else if (subject == "ASV")
        c->send({"INFO", a->age, a->sex, a->town});
    else
        c->send({"INFO", a->profile});
}

// Checks what can be refused at once before paying for a key. Success creates the account but does
// not log the client in: c->account stays as it was, and a login has to follow.
void TestServer::onRegister(Connection *c, const Line &line)
{
    const QByteArray nick = line.arg(1), password = line.arg(2);
    if (c->isLoggedIn())
        c->send({"NAK", alreadyLoggedInReason()});
    else if (!Accounts::isValidNick(nick))
        c->send({"NAK", invalidNickReason()});
    else if (!Accounts::isValidPassword(password))
        c->send({"NAK", invalidPasswordReason()});
    else if (m_accounts->find(nick))
        c->send({"NAK", nickTakenReason()});
    else {
        // The callback keeps this salt because the account must be stored with the very salt its
        // key was derived from; with another one, no later login would match.
        const QByteArray salt = Accounts::newSalt();
        deriveKey(c, password, salt, [this, c, nick, salt](const QByteArray &key) {
            if (m_accounts->find(nick)) { // signed up by another client meanwhile
                c->send({"NAK", nickTakenReason()});
                return;
            }
            m_accounts->create(nick, salt, key);
            c->send({"ACK"});
        });
    }
}

void TestServer::onLogin(Connection *c, const Line &line)
{
    const QByteArray nick = line.arg(1), password = line.arg(2);
    if (c->isLoggedIn()) {
        c->send({"NAK", alreadyLoggedInReason()});
        return;
    }
    // An unknown nick costs the same key as a wrong password: the time of the answer does not
    // tell which nicks exist.
    Account *account = m_accounts->find(nick);
    // m_nobody lends its salt when the nick is unknown, so there is something to derive from and
    // compare with. The null account is kept apart to refuse the login afterwards.
    const Account *checked = account ? account : &m_nobody;
    deriveKey(c, password, checked->salt, [this, c, account, checked](const QByteArray &key) {
        // The comparison stands first so that it also runs for an unknown nick. The null test then
        // ends that case here, which lets the branches below use account freely.
        if (!Accounts::keyMatches(*checked, key) || !account)
            c->send({"NAK", wrongLoginReason()});
        else if (const QByteArray refused = refusedLogin(c, account); !refused.isEmpty())
            c->send({"NAK", refused});
        else if (online(account->nick))
            c->send({"NAK", Ansi("Ce pseudo est encore connecté. Réessayez dans quelques "
                                 "instants.")});
        else {
            c->account = account;
            m_loggedIn.add(c);
            c->send({"ACK"});
        }
    });
}

// Field 1 picks the setter and the whole line is passed on, so a setter's own values start at
// field 2. An unknown subject is reported before the login is looked at.
void TestServer::onSet(Connection *c, const Line &line)
{
    const QByteArray subject = line.arg(1);
    using Setter = void (TestServer::*)(Connection *, const Line &);
    static const QHash<QByteArray, Setter> setters = {
        {"ASV", &TestServer::setAsv},
        {"PROFILE", &TestServer::setProfile},
        {"NICK", &TestServer::setNick},
        {"PASS", &TestServer::setPassword},
    };
    // A subject missing from the table gives a null member pointer, which the next test catches.
    const Setter setter = setters.value(subject);
    if (!setter)
        notice(c, Ansi("Réglage inconnu : ") + subject);
    else if (!c->isLoggedIn())
        c->send({"NAK", Ansi("Vous devez d'abord vous identifier.")});
    else
        (this->*setter)(c, line);
}

// The fields are all checked before the first is stored, so a refused line leaves the account
// unchanged.
void TestServer::setAsv(Connection *c, const Line &line)
{
    const QByteArray age = line.arg(2), sex = line.arg(3), town = line.arg(4);
    Account *a = c->account;
    if (!a->hasPersonalSpace)
        c->send({"NAK", Ansi("Votre compte n'a pas d'espace personnel.")});
    else if (!Accounts::isValidAge(age))
        c->send({"NAK", Ansi("Âge invalide : trois chiffres au plus.")});
    else if (!Accounts::isValidSex(sex))
        c->send({"NAK", Ansi("Sexe invalide : H, F ou X.")});
    else if (!Accounts::fitsTown(town))
        c->send({"NAK", Ansi("Ville trop longue : 32 caractères au plus.")});
    else {
        // An empty age becomes "0", so that "not given" has one form in later answers.
        a->age = age.isEmpty() ? QByteArray("0") : age;
        a->sex = sex;
        a->town = town;
        c->send({"ACK"});
    }
}

void TestServer::setProfile(Connection *c, const Line &line)
{
    const QByteArray profile = line.arg(2);
    if (!c->account->hasPersonalSpace)
        c->send({"NAK", Ansi("Votre compte n'a pas d'espace personnel.")});
    else if (!Accounts::fitsProfile(profile))
        c->send({"NAK", Ansi("Profil trop long : 512 caractères au plus.")});
    else {
        c->account->profile = profile;
        c->send({"ACK"});
    }
}

// Refusals come first, then the order matters: ACK to the client, DEL with the old nick, the
// rename, and last the lines that announce the new nick.
void TestServer::setNick(Connection *c, const Line &line)
{
    const QByteArray newNick = line.arg(2);
    // Taken before the rename, since the DEL lines and renameEverywhere need the nick that
    // c->nick() will no longer give.
    const QByteArray oldNick = c->nick();
    if (!c->account->mayChangeNick) {
        c->send({"NAK", Ansi("Votre compte ne permet pas de changer de pseudo.")});
        return;
    }
    // Without this early ACK, the search below would find the client's own account and refuse its
    // nick as taken.
    if (newNick == oldNick) {
        c->send({"ACK"});
        return;
    }
    if (!Accounts::isValidNick(newNick)) {
        c->send({"NAK", invalidNickReason()});
        return;
    }
    if (m_accounts->find(newNick)) {
        c->send({"NAK", nickTakenReason()});
        return;
    }
    c->send({"ACK"});
    // The room sees the old nick leave and the new one arrive.
    const QList<Connection *> viewers = viewersInRoom(c, true);
    for (Connection *viewer : viewers)
        viewer->send({"DEL", oldNick});
    // newLine describes the connection as it is when called, so the rename must come before the
    // loop that uses it. The viewers were listed once above, so those who got the DEL also get the
    // new line.
    m_accounts->rename(c->account, newNick);
    renameEverywhere(oldNick, newNick);
    for (Connection *viewer : viewers)
        viewer->send(newLine(viewer, c));
}

void TestServer::setPassword(Connection *c, const Line &line)
{
    const QByteArray password = line.arg(2);
    if (password.isEmpty())
        c->send({"NAK", Ansi("Le mot de passe ne peut pas être vide.")});
    else if (!Accounts::isValidPassword(password))
        c->send({"NAK", invalidPasswordReason()});
    else {
        // A new password gets a new salt, and setKey replaces both together. Until the callback
        // runs, the old pair stays in force.
        const QByteArray salt = Accounts::newSalt();
        deriveKey(c, password, salt, [c, salt](const QByteArray &key) {
            Accounts::setKey(c->account, salt, key);
            c->send({"ACK"});
        });
    }
}

// An existing account gives five fields, with the nick as the account holds it. An account that is
// not online is still answered, from its stored data.
void TestServer::onAsvProfile(Connection *c, const Line &line)
{
    const QByteArray nick = line.arg(1);
    const Account *a = m_accounts->find(nick);
    if (!a) {
        c->send({"INFO", nick}); // the short answer: no such account
        return;
    }
    // A connected member's category comes from the connection, as the room sees it; otherwise the
    // account's own is shown.
    const Connection *member = online(nick);
    const QByteArray category = member ? categoryOf(member) : a->shownCategory();
    c->send({"INFO", a->nick, a->age, category, a->town, a->profile});
}

void TestServer::onQuit(Connection *c, const Line &)
{
    // The room is left first, so the others get their DEL before the connection closes.
    leaveRoom(c);
    c->close();
}

void TestServer::onPong(Connection *, const Line &)
{
    // The client's keep-alive needs no answer.
}
