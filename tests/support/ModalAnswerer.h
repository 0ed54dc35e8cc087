#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// Answers the program's modal windows for a test. Installed for the life of the object, it takes
// the queued answers in order: each sees the open window, may act on it (type, click) and returns
// the modal result. Every window shown is recorded. A window with no answer queued fails the
// test and is closed with mrCancel, so nothing waits for a person; answerAll() instead answers
// every window that comes when the queue is empty. Without an answerer, every test program
// refuses every modal window the same way (see ModalRefusal.cpp).
class ModalAnswerer
{
public:
    using Answer = std::function<int(QWidget *window)>;

    struct Shown
    {
        QString className; // e.g. "QMessageBox", "TProfil"
        QString title;
        QString text; // a message box's text; empty for other windows
    };

    ModalAnswerer();
    ~ModalAnswerer();
    ModalAnswerer(const ModalAnswerer &) = delete;
    ModalAnswerer &operator=(const ModalAnswerer &) = delete;

    void expect(Answer answer);
    // Expects a window and closes it with this result (mrOk, mrYes, ...).
    void expect(int result);
    void answerAll(Answer answer) { m_fallback = std::move(answer); }

    int pending() const { return int(m_answers.size()); }
    // Drops the answers still queued, so that a case that failed leaves none to the next.
    void forgetPending() { m_answers.clear(); }
    const QList<Shown> &shown() const { return m_shown; }
    // Texts of the message boxes shown, in order.
    QStringList messages() const;
    int unexpected() const { return m_unexpected; }

    // Helpers for answers.
    static QString messageText(QWidget *window);
    // Clicks the window's button with this text (accelerator "&" ignored); false if none.
    static bool clickButton(QWidget *window, const QString &text);
    // The button texts of a message box, in the order of its buttons.
    static QStringList buttonTexts(QWidget *window);

    // Fails the running test at once for a window it did not expect; the window closes with
    // mrCancel. The hook in force whenever no answerer is.
    static int refuse(QWidget *window);

private:
    int answer(QWidget *window);

    QList<Answer> m_answers;
    Answer m_fallback;
    QList<Shown> m_shown;
    int m_unexpected = 0;
};
