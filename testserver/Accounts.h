#pragma once

#include <QByteArray>
#include <QString>
#include <map>
#include <memory>

// One account of the service, kept in memory for the life of the process.
struct Account
{
    QByteArray nick;
    char category = 'X'; // A, M, or H/F/X for an ordinary member (then it follows the sex)
    bool hasPersonalSpace = true;
    bool mayChangeNick = true;
    QByteArray age = "0";
    QByteArray sex = "X";
    QByteArray town;
    QByteArray profile;
    QByteArray salt;
    QByteArray passwordKey;

    bool isAdmin() const { return category == 'A'; }
    // The category other people see: staff keep their letter, everybody else shows their sex.
    QByteArray shownCategory() const;
};

class Accounts
{
public:
    // Reads the TAB-separated accounts file; on failure *error names the line and the fault.
    bool load(const QString &path, QString *error);

    Account *find(const QByteArray &nick) const;
    Account *create(const QByteArray &nick, const QByteArray &salt, const QByteArray &key);
    // Moves the account to its new nick; the Account object itself stays where it is.
    void rename(Account *account, const QByteArray &newNick);

    static QByteArray newSalt();
    // The salted key of a password (PBKDF2): slow on purpose, and safe on any thread.
    static QByteArray deriveKey(const QByteArray &password, const QByteArray &salt);
    static void setKey(Account *account, const QByteArray &salt, const QByteArray &key);
    // True when the key, derived with the account's salt, is the account's own.
    static bool keyMatches(const Account &account, const QByteArray &key);

    // The rules announced by the sign-up window: 3 to 32 characters, letters, digits, - _ ' .
    static bool isValidNick(const QByteArray &nick);
    // 3 to 32 characters, anything printable but accented letters.
    static bool isValidPassword(const QByteArray &password);
    static bool isValidAge(const QByteArray &age);
    static bool isValidSex(const QByteArray &sex);
    static bool fitsTown(const QByteArray &town);
    static bool fitsProfile(const QByteArray &profile);

private:
    bool addFromFileLine(const QByteArray &text, QString *error);
    Account *insert(std::unique_ptr<Account> account);

    std::map<QByteArray, std::unique_ptr<Account>> m_accounts;
};
