#pragma once

#include <QString>
#include <QTextBrowser>
#include <QTextCursor>

// A read-only conversation view. Nothing in it is a link unless the program marks it with
// SetSelLink; releasing the left button over a marked range raises OnLinkClicked with the range's
// text.
class TPNXRichEdit : public QTextBrowser
{
    Q_OBJECT

public:
    explicit TPNXRichEdit(QWidget *AOwner = nullptr);

    // Marks the current selection (textCursor()) as a link; its font, size and colour stay.
    void SetSelLink();
    // The same for a selection of the caller's, without moving the view's own cursor.
    static void SetSelLink(QTextCursor &Selection);

    // Brings the view to the bottom of its content and keeps it there while a pending layout
    // grows the content, until the user scrolls away.
    void ScrollToBottom();

    // The marked range that holds document position Pos, empty when Pos is not in a link.
    QString LinkTextAt(int Pos) const;

signals:
    void OnLinkClicked(QObject *Sender, const QString &LinkClicked);
    void OnMouseEnter(QObject *Sender);
    void OnMouseLeave(QObject *Sender);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool FollowEnd = false;
};
