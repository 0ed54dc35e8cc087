/*
 * Turns the events of the protocol layer into text that a test can compare as a list. The
 * overrides pass their arguments as strings to record(), which appends one line to the event list
 * and then runs the test's callback, if there is one. The pending flags inherited from the base
 * class can be set and read back as letters, so a test can put the link into a waiting state, make
 * a request and check what is still due.
 */
#pragma once

#include "PNXSocketAbstract.h"

#include <QStringList>
#include <functional>

// The protocol layer with every event written down as "Name(arg|arg)", in the order raised.
class RecordingLink : public TPNXSocketAbstract
{
public:
    using TPNXSocketAbstract::TPNXSocketAbstract;

    // Grows until the test clears it. Typical entries are "ConnectedListEnd" and
    // "ASVReceived(30|H|Paris)".
    QStringList events;
    // Runs after each event is recorded, for tests that act from inside an event.
    std::function<void(const QString &event)> onEvent;

    // Pending flags in the order the internal-error dialog shows them.
    QString flags() const
    {
        // The order is always A, E, I, whatever order they were set in: an ACK and an INFO both
        // due give "AI", and nothing due gives an empty string.
        return QString(AwaitingAck ? "A" : "") + (Enumerating ? "E" : "") +
               (AwaitingInfo ? "I" : "");
    }
    void setFlags(const QString &letters)
    {
        AwaitingAck = letters.contains(u'A');
        Enumerating = letters.contains(u'E');
        AwaitingInfo = letters.contains(u'I');
    }

    void ConnectionError(const QString &Msg) override { record("ConnectionError", {Msg}); }
    void Disconnected() override { record("Disconnected"); }
    void ProtocolAccepted() override { record("ProtocolAccepted"); }
    void VersionReceived(const QString &Version) override { record("VersionReceived", {Version}); }
    void UserCountReceived(const QString &Number) override
    {
        record("UserCountReceived", {Number});
    }
    void RegisterAccepted() override { record("RegisterAccepted"); }
    void RegisterRefused(const QString &Reason) override { record("RegisterRefused", {Reason}); }
    void LoginAccepted() override { record("LoginAccepted"); }
    void LoginRefused(const QString &Reason) override { record("LoginRefused", {Reason}); }
    void AccountReceived(QChar Category, bool HasProfile, bool CanChangeNick) override
    {
        // The category character becomes a one-letter string and the booleans become words, as in
        // "AccountReceived(H|true|false)".
        record("AccountReceived", {Category, yesNo(HasProfile), yesNo(CanChangeNick)});
    }
    void ASVReceived(const QString &Age, const QString &Sex, const QString &Town) override
    {
        record("ASVReceived", {Age, Sex, Town});
    }
    void ProfileReceived(const QString &Profile) override { record("ProfileReceived", {Profile}); }
    void ASVSaved() override { record("ASVSaved"); }
    void ProfileSaved() override { record("ProfileSaved"); }
    void NickChanged() override { record("NickChanged"); }
    void NickRefused(const QString &Reason) override { record("NickRefused", {Reason}); }
    void PasswordChanged() override { record("PasswordChanged"); }
    void PasswordRefused(const QString &Reason) override { record("PasswordRefused", {Reason}); }
    void RoomJoined(const QString &Room) override { record("RoomJoined", {Room}); }
    void UserEntered(const QString &Nick, const QString &Status, const QString &Age,
                     const QString &Category, const QString &Town) override
    {
        record("UserEntered", {Nick, Status, Age, Category, Town});
    }
    void UserStatusChanged(const QString &Nick, const QString &Status) override
    {
        record("UserStatusChanged", {Nick, Status});
    }
    void UserLeft(const QString &Nick) override { record("UserLeft", {Nick}); }
    void RoomMessage(const QString &Nick, const QString &Category, const QString &StyleCode,
                     const QString &Text) override
    {
        record("RoomMessage", {Nick, Category, StyleCode, Text});
    }
    void PrivateMessage(const QString &Partner, const QString &Sender, const QString &Category,
                        const QString &StyleCode, const QString &Text) override
    {
        record("PrivateMessage", {Partner, Sender, Category, StyleCode, Text});
    }
    void ServerMessage(const QString &Text) override { record("ServerMessage", {Text}); }
    void PrivateServerMessage(const QString &Partner, const QString &Text) override
    {
        record("PrivateServerMessage", {Partner, Text});
    }
    void ASVProfileReceived(const QString &Nick, const QString &Age, const QString &Category,
                            const QString &Town, const QString &Profile) override
    {
        record("ASVProfileReceived", {Nick, Age, Category, Town, Profile});
    }
    void ASVProfileUnknown(const QString &Nick) override { record("ASVProfileUnknown", {Nick}); }
    void ConnectedListItem(const QString &Nick, const QString &Age, const QString &Category,
                           const QString &Town, const QString &Room) override
    {
        record("ConnectedListItem", {Nick, Age, Category, Town, Room});
    }
    void ConnectedListEnd() override { record("ConnectedListEnd"); }
    void RoomListItem(const QString &Room, const QString &Info) override
    {
        record("RoomListItem", {Room, Info});
    }
    void RoomListEnd() override { record("RoomListEnd"); }
    void ClosedByServer() override { record("ClosedByServer"); }
    // Raised when a guarded request is refused because an earlier answer is still due. Requests
    // refused for another reason do not raise it, which lets tests tell the two apart.
    void RequestPending() override { record("RequestPending"); }

private:
    static QString yesNo(bool value) { return value ? "true" : "false"; }

    void record(const char *name, const QStringList &args = {})
    {
        // The parentheses depend on the number of arguments, not on their content: one empty
        // reason gives "LoginRefused()", while an event without arguments is its bare name.
        const QString event = args.isEmpty()
                                  ? QString::fromLatin1(name)
                                  : QString::fromLatin1(name) + u'(' + args.join(u'|') + u')';
        // Appended before the callback runs, so the callback finds its own event at the end of the
        // list, and events it causes in turn come after it. The text is a local copy, so the
        // callback may even clear the list.
        events.append(event);
        // Calling an empty std::function throws, and most tests set no callback.
        if (onEvent)
            onEvent(event);
    }
};
