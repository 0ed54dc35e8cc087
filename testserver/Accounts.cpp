/*
 * Keeps the accounts in a map from nick to an Account it owns, filled from a TAB-separated file or
 * one at a time through create(). Both ways end in setKey() and insert(), so an account enters the
 * map with its salt and key already in place. Passwords are turned into salted keys by
 * deriveKey(), and keyMatches() compares keys, not passwords. The static checks at the end look
 * only at their argument; loading a file applies those for age and sex.
 */
#include "Accounts.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <cctype>

namespace {

// Changing either value changes every derived key, so both sides of a comparison must come from
// the same pair. Accounts read from the file get their keys anew at each load.
constexpr int KeyIterations = 4096;
constexpr int KeyLength = 32;
// Both limits count bytes.
constexpr int MaxTown = 32;
constexpr int MaxProfile = 512;

// Same time whatever the first differing byte, so a timing cannot tell a close guess.
bool sameBytes(const QByteArray &a, const QByteArray &b)
{
    // Unequal sizes end here, which also keeps b.at(i) within range below.
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    // A differing bit, once set in diff, stays set: 0x41 against 0x43 leaves 0x02, whatever the
    // later bytes hold.
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a.at(i) ^ b.at(i));
    return diff == 0;
}

bool parseFlag(const QByteArray &text, bool *flag)
{
    // Anything else, even an empty field or "01", is refused and leaves *flag as it was.
    if (text != "0" && text != "1")
        return false;
    *flag = text == "1";
    return true;
}

} // namespace

QByteArray Account::shownCategory() const
{
    // The sex may differ from the category letter: category H with sex F shows "F", while category
    // A shows "A".
    if (category == 'H' || category == 'F' || category == 'X')
        return sex;
    return QByteArray(1, category);
}

bool Accounts::load(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *error = path + QStringLiteral(": ") + file.errorString();
        return false;
    }
    int number = 0;
    // Loading stops at the first fault, and the accounts added before it stay in the map. Comments
    // and blank lines count too, so the number matches what an editor shows.
    while (!file.atEnd()) {
        ++number;
        QByteArray text = file.readLine();
        // LF goes first because in a CR LF ending the CR only becomes the last byte once the LF is
        // gone. The last line may have neither.
        if (text.endsWith('\n'))
            text.chop(1);
        if (text.endsWith('\r'))
            text.chop(1);
        if (text.isEmpty() || text.startsWith('#'))
            continue;
        QString fault;
        if (!addFromFileLine(text, &fault)) {
            *error = QStringLiteral("%1:%2: %3").arg(path).arg(number).arg(fault);
            return false;
        }
    }
    return true;
}

bool Accounts::addFromFileLine(const QByteArray &text, QString *error)
{
    // split() keeps empty fields, so an optional one can be left blank without shifting those
    // after it.
    const QList<QByteArray> f = text.split('\t');
    if (f.size() < 5 || f.size() > 9) {
        *error = QStringLiteral("expected 5 to 9 TAB-separated fields, found %1").arg(f.size());
        return false;
    }
    // The repeat must be caught before insert(), which would replace the earlier account and
    // destroy it.
    if (f[0].isEmpty() || find(f[0])) {
        *error = QStringLiteral("empty or repeated nick");
        return false;
    }
    if (f[1].isEmpty()) {
        *error = QStringLiteral("empty password");
        return false;
    }
    // The cast matters: isalpha() is undefined for the negative values an accented char can have.
    if (f[2].size() != 1 || !std::isalpha(static_cast<unsigned char>(f[2].at(0)))) {
        *error = QStringLiteral("the category must be one letter");
        return false;
    }
    auto account = std::make_unique<Account>();
    account->category = f[2].at(0);
    if (!parseFlag(f[3], &account->hasPersonalSpace) || !parseFlag(f[4], &account->mayChangeNick)) {
        *error = QStringLiteral("personal space and nick change are 0 or 1");
        return false;
    }
    // The category gives a first value that a filled seventh field then overrides. Category H with
    // that field blank ends as sex "H"; category A keeps the default "X".
    if (account->category == 'H' || account->category == 'F')
        account->sex = QByteArray(1, account->category);
    if (f.size() > 5 && !f[5].isEmpty())
        account->age = f[5];
    if (f.size() > 6 && !f[6].isEmpty())
        account->sex = f[6];
    if (f.size() > 7)
        account->town = f[7];
    if (f.size() > 8)
        account->profile = f[8];
    // Checked after the defaults are settled, so one test covers given and derived values alike.
    // On failure the account is freed without having reached the map.
    if (!isValidAge(account->age) || !isValidSex(account->sex)) {
        *error = QStringLiteral("the age is up to 3 digits, the sex H, F or X");
        return false;
    }
    account->nick = f[0];
    // Each account gets its own salt, so two accounts with the same password hold different keys.
    const QByteArray salt = newSalt();
    setKey(account.get(), salt, deriveKey(f[1], salt));
    insert(std::move(account));
    return true;
}

// The map keeps ownership of what is returned; null means no account has exactly these bytes as
// its nick.
Account *Accounts::find(const QByteArray &nick) const
{
    const auto it = m_accounts.find(nick);
    return it == m_accounts.end() ? nullptr : it->second.get();
}

// The caller brings a key already derived with this salt. The nick must be free, as nothing here
// checks it.
Account *Accounts::create(const QByteArray &nick, const QByteArray &salt, const QByteArray &key)
{
    auto account = std::make_unique<Account>();
    account->nick = nick;
    setKey(account.get(), salt, key);
    return insert(std::move(account));
}

Account *Accounts::insert(std::unique_ptr<Account> account)
{
    // Taken before the move, after which the unique_ptr is null.
    Account *inserted = account.get();
    const QByteArray nick = account->nick;
    m_accounts[nick] = std::move(account);
    return inserted;
}

void Accounts::rename(Account *account, const QByteArray &newNick)
{
    // Looks the account up by its old nick, so account->nick must not be changed before this call.
    // An account the map does not hold is left alone. The new nick must be free, or its present
    // owner would be destroyed.
    auto it = m_accounts.find(account->nick);
    if (it == m_accounts.end() || it->second.get() != account)
        return;
    // Moved out before the erase, which would otherwise delete the Account that callers still
    // point to.
    std::unique_ptr<Account> held = std::move(it->second);
    m_accounts.erase(it);
    held->nick = newNick;
    m_accounts[newNick] = std::move(held);
}

QByteArray Accounts::newSalt()
{
    QByteArray salt(16, '\0');
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return salt;
}

QByteArray Accounts::deriveKey(const QByteArray &password, const QByteArray &salt)
{
    // The 32 bytes asked for are exactly one SHA-256 block; a longer key would run all the
    // iterations again for each further block.
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password, salt,
                                              KeyIterations, KeyLength);
}

// Salt and key change together, since a key can only be checked against one derived with the same
// salt.
void Accounts::setKey(Account *account, const QByteArray &salt, const QByteArray &key)
{
    // Only a salted key is kept, never the password itself.
    account->salt = salt;
    account->passwordKey = key;
}

bool Accounts::keyMatches(const Account &account, const QByteArray &key)
{
    return sameBytes(key, account.passwordKey);
}

// Letters of the wire's code page, accented ones included ("Zoé" is a nick, "Zo é" is not).
static bool isAnsiLetter(char c)
{
    // Built on the first call, then indexed by byte value: 0xE9 gives "é", a letter. The cast
    // below keeps bytes above 0x7F from becoming negative indexes.
    static const QString codePage = [] {
        QByteArray all(256, Qt::Uninitialized);
        for (int b = 0; b < 256; ++b)
            all[b] = char(b);
        return QString(QStringDecoder("windows-1252").decode(all));
    }();
    return codePage.at(static_cast<unsigned char>(c)).isLetter();
}

bool Accounts::isValidNick(const QByteArray &nick)
{
    if (nick.size() < 3 || nick.size() > 32)
        return false;
    for (char c : nick) {
        const bool letter = isAnsiLetter(c);
        // Compared by range, so only the ASCII digits count.
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !digit && c != '-' && c != '_' && c != '\'' && c != '.')
            return false;
    }
    return true;
}

bool Accounts::isValidPassword(const QByteArray &password)
{
    if (password.size() < 3 || password.size() > 32)
        return false;
    for (char c : password) {
        const auto byte = static_cast<unsigned char>(c);
        // Space (0x20) is accepted; control characters, DEL (0x7F) and everything above it are
        // not.
        if (byte < 0x20 || byte >= 0x7F)
            return false;
    }
    return true;
}

bool Accounts::isValidAge(const QByteArray &age)
{
    // An empty age passes, and so does "007"; the value itself is not looked at.
    if (age.size() > 3)
        return false;
    for (char c : age) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

bool Accounts::fitsTown(const QByteArray &town)
{
    return town.size() <= MaxTown;
}

bool Accounts::fitsProfile(const QByteArray &profile)
{
    return profile.size() <= MaxProfile;
}

bool Accounts::isValidSex(const QByteArray &sex)
{
    // Exact and case-sensitive: "h" and an empty value are refused.
    return sex == "H" || sex == "F" || sex == "X";
}
