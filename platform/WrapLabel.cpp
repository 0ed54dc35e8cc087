/*
 * Measures and paints a label's text through one layout routine, so the height asked for a width
 * and the lines drawn at that width agree. LayOut breaks the text into lines; heightForWidth adds
 * the margins to its result and serves both size hints. paintEvent lays the text out afresh at the
 * width the label really has.
 */
#include "WrapLabel.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTextLayout>

#include <cmath>

TWrapLabel::TWrapLabel(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
    setTextFormat(Qt::PlainText);
}

qreal TWrapLabel::LayOut(QTextLayout &Layout, qreal Width) const
{
    QTextOption Option(alignment() & Qt::AlignHorizontal_Mask);
    Option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    Layout.setFont(font());
    Layout.setTextOption(Option);
    Layout.beginLayout();
    qreal Height = 0;
    for (QTextLine Line = Layout.createLine(); Line.isValid(); Line = Layout.createLine()) {
        // Margins wider than the label would give a negative width; the lines are then laid out 1
        // wide.
        Line.setLineWidth(std::max<qreal>(Width, 1));
        Line.setPosition(QPointF(0, Height));
        Height += Line.height();
    }
    Layout.endLayout();
    return Height;
}

int TWrapLabel::heightForWidth(int Width) const
{
    const QMargins Margins = contentsMargins();
    QTextLayout Layout(text());
    const qreal Text = LayOut(Layout, Width - Margins.left() - Margins.right());
    // Rounded up, so that a text 33.2 high gets 34 pixels and its last line is not cut.
    return int(std::ceil(Text)) + Margins.top() + Margins.bottom();
}

// As wide as the text on one line, within the width of some eighty characters.
QSize TWrapLabel::sizeHint() const
{
    const QFontMetrics Metrics(font());
    const QMargins Margins = contentsMargins();
    const int Width = std::min(Metrics.horizontalAdvance(text()), Metrics.averageCharWidth() * 80) +
                      Margins.left() + Margins.right();
    return QSize(Width, heightForWidth(Width));
}

QSize TWrapLabel::minimumSizeHint() const
{
    return QSize(0, heightForWidth(width()));
}

void TWrapLabel::paintEvent(QPaintEvent *)
{
    const QRect Area = contentsRect();
    QTextLayout Layout(text());
    const qreal Height = LayOut(Layout, Area.width());
    qreal Top = Area.top();
    // In an area 100 high, a text 40 high starts 30 down when centred and 60 down at the bottom.
    if (alignment() & Qt::AlignVCenter)
        Top += (Area.height() - Height) / 2;
    else if (alignment() & Qt::AlignBottom)
        Top += Area.height() - Height;
    QPainter Painter(this);
    Painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, foregroundRole()));
    Layout.draw(&Painter, QPointF(Area.left(), Top));
}
