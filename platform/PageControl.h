#pragma once

#include <QTabBar>
#include <QTabWidget>
#include <functional>

class QPainter;

// A page of the page control; its caption is the text of its tab.
using TTabSheet = QWidget;

// Draws one tab. The painter comes prepared with the control's font, its text colour as pen and its
// background as brush; Rect is the tab's inner area; Active tells whether it is the selected tab.
using TDrawTabEvent =
    std::function<void(QPainter &Canvas, const QRect &Rect, int TabIndex, bool Active)>;

// The tab row of TPageControl: every tab's frame comes from the style, its inside from the owner's
// drawing routine. Knows whether a change of the current tab comes from the user.
class TOwnerDrawTabBar : public QTabBar
{
    Q_OBJECT

public:
    explicit TOwnerDrawTabBar(QWidget *parent = nullptr);

    TDrawTabEvent OnDrawTab;
    int TabHeight = 25;

    // The tab's caption as the program gave it.
    QString Caption(int index) const;

    // Nonzero while a user's click, key or wheel on the control is being handled.
    int InUserAction = 0;

protected:
    QSize tabSizeHint(int index) const override;
    QSize minimumTabSizeHint(int index) const override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
#if QT_CONFIG(wheelevent)
    void wheelEvent(QWheelEvent *event) override;
#endif

private:
    void DrawOneTab(int index);
};

// The page control with owner-drawn tabs. Change is raised only when the user picks another page
// (click, keyboard, wheel); a page set by the program raises nothing, so the caller decides what
// follows, exactly once.
class TPageControl : public QTabWidget
{
    Q_OBJECT

public:
    explicit TPageControl(QWidget *parent = nullptr);

    TOwnerDrawTabBar *Tabs() const { return TabRow; }
    void SetOnDrawTab(TDrawTabEvent handler);
    void SetTabHeight(int height);

    TTabSheet *ActivePage() const { return currentWidget(); }
    void SetActivePage(TTabSheet *page);

    int PageCount() const { return count(); }
    TTabSheet *Page(int index) const { return widget(index); }
    QString Caption(const TTabSheet *page) const;
    void SetCaption(TTabSheet *page, const QString &caption);
    // Appends the page as the last one, without making it active.
    void AddPage(TTabSheet *page, const QString &caption);

    // Repaints the tab row (after a mark changed).
    void RepaintTabs();

signals:
    void Change();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void tabInserted(int index) override;

private:
    // Every page keeps the size of the page area, shown or not, and lays out its controls for it,
    // so that a hidden page can be measured.
    void FitPages();

    TOwnerDrawTabBar *TabRow;
};
