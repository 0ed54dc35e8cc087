/*
 * Stands in for the user at modal windows. The constructor installs a hook that records each
 * window, then hands it to the next queued answer, to the fallback if none is left, or to refuse,
 * which fails the test. The destructor leaves refuse installed, so a window opened later still
 * fails.
 */
#include "ModalAnswerer.h"

#include "Modal.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>

ModalAnswerer::ModalAnswerer()
{
    SetModalHook([this](QWidget *window) { return answer(window); });
}

ModalAnswerer::~ModalAnswerer()
{
    SetModalHook(&ModalAnswerer::refuse);
}

void ModalAnswerer::expect(Answer answer)
{
    m_answers.append(std::move(answer));
}

void ModalAnswerer::expect(int result)
{
    expect([result](QWidget *) { return result; });
}

QStringList ModalAnswerer::messages() const
{
    QStringList texts;
    for (const Shown &window : m_shown) {
        if (window.className == QLatin1String("QMessageBox"))
            texts.append(window.text);
    }
    return texts;
}

QString ModalAnswerer::messageText(QWidget *window)
{
    auto *box = qobject_cast<QMessageBox *>(window);
    return box ? box->text() : QString();
}

bool ModalAnswerer::clickButton(QWidget *window, const QString &text)
{
    for (QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        // Shortcut marks are ignored on both sides, so "Oui" finds a button labelled "&Oui".
        if (button->text().remove(u'&') == QString(text).remove(u'&')) {
            button->click();
            return true;
        }
    }
    return false;
}

QStringList ModalAnswerer::buttonTexts(QWidget *window)
{
    QStringList texts;
    if (auto *box = qobject_cast<QMessageBox *>(window)) {
        for (QAbstractButton *button : box->buttons())
            texts.append(button->text());
    }
    return texts;
}

int ModalAnswerer::answer(QWidget *window)
{
    // Recorded before it is answered, so an answer can already find its own window in the list.
    m_shown.append({QString::fromLatin1(window->metaObject()->className()), window->windowTitle(),
                    messageText(window)});
    // Taken before it runs, so that a window opened inside an answer gets the next one.
    if (!m_answers.isEmpty())
        return m_answers.takeFirst()(window);
    if (m_fallback)
        return m_fallback(window);
    ++m_unexpected;
    return refuse(window);
}

int ModalAnswerer::refuse(QWidget *window)
{
    const QByteArray what =
        (QString::fromLatin1(window->metaObject()->className()) + QLatin1String(" \"") +
         window->windowTitle() + QLatin1String("\": ") + messageText(window))
            .toUtf8();
    // qFail records the failure and returns, so mrCancel is still needed to let the calling code
    // finish.
    QTest::qFail(("unexpected modal window " + what).constData(), __FILE__, __LINE__);
    return mrCancel;
}
