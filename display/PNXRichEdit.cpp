#include "PNXRichEdit.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>

TPNXRichEdit::TPNXRichEdit(QWidget *AOwner) : QTextBrowser(AOwner)
{
    setReadOnly(true);
    // Links are reported to the owner, never followed by the view itself.
    setOpenLinks(false);
    setOpenExternalLinks(false);
    // A view keeps every line until cleared: an undo history would only grow.
    setUndoRedoEnabled(false);
    // The layout of a new line may finish after ScrollToBottom (a hidden page lays out when shown,
    // wrapped lines grow later): the end stays in view until the user moves the bar.
    QScrollBar *Bar = verticalScrollBar();
    connect(Bar, &QScrollBar::rangeChanged, this, [this, Bar](int, int Maximum) {
        if (FollowEnd)
            Bar->setValue(Maximum);
    });
    connect(Bar, &QScrollBar::actionTriggered, this, [this] { FollowEnd = false; });
}

void TPNXRichEdit::SetSelLink()
{
    QTextCursor Selection = textCursor();
    SetSelLink(Selection);
}

void TPNXRichEdit::SetSelLink(QTextCursor &Selection)
{
    if (!Selection.hasSelection())
        return;
    QTextCharFormat Link;
    Link.setAnchor(true);
    Link.setAnchorHref(Selection.selectedText());
    Selection.mergeCharFormat(Link);
}

void TPNXRichEdit::ScrollToBottom()
{
    FollowEnd = true;
    QScrollBar *Bar = verticalScrollBar();
    Bar->setValue(Bar->maximum());
    viewport()->update();
}

QString TPNXRichEdit::LinkTextAt(int Pos) const
{
    // A marked range may span several fragments (one per character under a gradient).
    const QTextBlock Block = document()->findBlock(Pos);
    QString Run;
    bool RunHoldsPos = false;
    for (QTextBlock::iterator It = Block.begin(); !It.atEnd(); ++It) {
        const QTextFragment Fragment = It.fragment();
        if (!Fragment.charFormat().isAnchor()) {
            if (RunHoldsPos)
                return Run;
            Run.clear();
            continue;
        }
        Run += Fragment.text();
        RunHoldsPos = RunHoldsPos || Fragment.contains(Pos);
    }
    return RunHoldsPos ? Run : QString();
}

void TPNXRichEdit::mouseReleaseEvent(QMouseEvent *event)
{
    bool OverLink = false;
    QString Link;
    if (event->button() == Qt::LeftButton) {
        const QPointF Point = event->position() +
                              QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value());
        QAbstractTextDocumentLayout *Layout = document()->documentLayout();
        const int Pos = Layout->hitTest(Point, Qt::ExactHit);
        if (Pos >= 0 && Layout->formatAt(Point).toCharFormat().isAnchor()) {
            OverLink = true;
            Link = LinkTextAt(Pos);
        }
    }
    QTextBrowser::mouseReleaseEvent(event);
    if (OverLink)
        emit OnLinkClicked(this, Link);
}

void TPNXRichEdit::enterEvent(QEnterEvent *)
{
    if (isEnabled())
        emit OnMouseEnter(this);
}

void TPNXRichEdit::leaveEvent(QEvent *)
{
    if (isEnabled())
        emit OnMouseLeave(this);
}
