#include "PageControl.h"

#include <QKeyEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionTab>
#include <QStylePainter>

namespace {

// Space between a tab's frame and the area its owner draws in.
constexpr int InnerMargin = 2;
// Room left and right of a caption.
constexpr int CaptionPadding = 10;

// Counts a user's action on the control for as long as the scope lives.
class TUserScope
{
public:
    explicit TUserScope(int &counter) : Counter(counter) { ++Counter; }
    ~TUserScope() { --Counter; }
    TUserScope(const TUserScope &) = delete;
    TUserScope &operator=(const TUserScope &) = delete;

private:
    int &Counter;
};

// Lays out a widget that may be hidden (a hidden widget gets no resize event), then its children.
void LayOutNow(QWidget *widget)
{
    if (QLayout *layout = widget->layout()) {
        layout->invalidate();
        layout->activate();
    }
    for (QObject *child : widget->children()) {
        auto *childWidget = qobject_cast<QWidget *>(child);
        if (childWidget && !childWidget->isWindow())
            LayOutNow(childWidget);
    }
}

// A tab's text makes an Alt shortcut of the letter after "&": a caption from outside (a room, a
// nick) must not, so every "&" is doubled on the way in and read back single.
QString TabTextOf(const QString &Caption)
{
    return QString(Caption).replace(u'&', QLatin1String("&&"));
}

} // namespace

QString TOwnerDrawTabBar::Caption(int index) const
{
    return tabText(index).replace(QLatin1String("&&"), QLatin1String("&"));
}

TOwnerDrawTabBar::TOwnerDrawTabBar(QWidget *parent) : QTabBar(parent)
{
    setDrawBase(true);
    setExpanding(false);
    setElideMode(Qt::ElideNone);
    setUsesScrollButtons(true);
}

QSize TOwnerDrawTabBar::tabSizeHint(int index) const
{
    const int width = fontMetrics().horizontalAdvance(Caption(index)) + 2 * CaptionPadding;
    return QSize(width, TabHeight);
}

QSize TOwnerDrawTabBar::minimumTabSizeHint(int index) const
{
    return tabSizeHint(index);
}

void TOwnerDrawTabBar::paintEvent(QPaintEvent *)
{
    // The selected tab overlaps its neighbours in most styles: draw it last.
    const int selected = currentIndex();
    for (int i = 0; i < count(); ++i)
        if (i != selected)
            DrawOneTab(i);
    if (selected >= 0)
        DrawOneTab(selected);
}

void TOwnerDrawTabBar::DrawOneTab(int index)
{
    const QRect frame = tabRect(index);
    if (!frame.isValid() || !rect().intersects(frame))
        return;

    QStylePainter painter(this);
    QStyleOptionTab option;
    initStyleOption(&option, index);
    option.text.clear();
    option.icon = QIcon();
    painter.drawControl(QStyle::CE_TabBarTabShape, option);

    const QRect inner =
        frame.adjusted(InnerMargin + 1, InnerMargin, -InnerMargin - 1, -InnerMargin);
    const bool active = index == currentIndex();
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(palette().brush(QPalette::Window));
    if (OnDrawTab) {
        OnDrawTab(painter, inner, index, active);
        return;
    }
    painter.drawText(inner, Qt::AlignCenter, Caption(index));
}

void TOwnerDrawTabBar::mousePressEvent(QMouseEvent *event)
{
    TUserScope scope(InUserAction);
    QTabBar::mousePressEvent(event);
}

void TOwnerDrawTabBar::keyPressEvent(QKeyEvent *event)
{
    TUserScope scope(InUserAction);
    QTabBar::keyPressEvent(event);
}

#if QT_CONFIG(wheelevent)
void TOwnerDrawTabBar::wheelEvent(QWheelEvent *event)
{
    TUserScope scope(InUserAction);
    QTabBar::wheelEvent(event);
}
#endif

TPageControl::TPageControl(QWidget *parent) : QTabWidget(parent), TabRow(new TOwnerDrawTabBar)
{
    setTabBar(TabRow);
    connect(this, &QTabWidget::currentChanged, this, [this] {
        if (TabRow->InUserAction > 0)
            emit Change();
    });
}

void TPageControl::SetOnDrawTab(TDrawTabEvent handler)
{
    TabRow->OnDrawTab = std::move(handler);
    RepaintTabs();
}

void TPageControl::SetTabHeight(int height)
{
    TabRow->TabHeight = height;
    // Makes the tab row ask the sizes again.
    TabRow->setIconSize(TabRow->iconSize());
    updateGeometry();
}

void TPageControl::SetActivePage(TTabSheet *page)
{
    setCurrentWidget(page);
}

QString TPageControl::Caption(const TTabSheet *page) const
{
    const int index = indexOf(const_cast<TTabSheet *>(page));
    return index < 0 ? QString() : TabRow->Caption(index);
}

void TPageControl::SetCaption(TTabSheet *page, const QString &caption)
{
    const int index = indexOf(page);
    if (index >= 0)
        setTabText(index, TabTextOf(caption));
}

void TPageControl::AddPage(TTabSheet *page, const QString &caption)
{
    addTab(page, TabTextOf(caption));
}

void TPageControl::RepaintTabs()
{
    TabRow->update();
}

void TPageControl::keyPressEvent(QKeyEvent *event)
{
    // Ctrl+Tab and its kin switch pages from anywhere inside the control.
    TUserScope scope(TabRow->InUserAction);
    QTabWidget::keyPressEvent(event);
}

void TPageControl::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    FitPages();
}

void TPageControl::tabInserted(int index)
{
    QTabWidget::tabInserted(index);
    FitPages();
}

void TPageControl::FitPages()
{
    const TTabSheet *current = currentWidget();
    if (current == nullptr)
        return;
    const QRect area = current->geometry();
    for (int i = 0; i < count(); ++i) {
        TTabSheet *page = widget(i);
        if (page == current || page->geometry() == area)
            continue;
        page->setGeometry(area);
        LayOutNow(page);
    }
}
