/*
 * Sets a window's title-bar buttons and fixed size, and centres it by the size it has at that
 * moment, so a later change of size leaves it off centre.
 */
#include "FormPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget *Window)
{
    const QScreen *Screen = Window->screen() ? Window->screen() : QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    const QRect Area = Screen->availableGeometry();
    Window->move(Area.center() - QPoint(Window->width() / 2, Window->height() / 2));
}

void SetDialogBorder(QWidget *Window, TBorderIcons Icons)
{
    Qt::WindowFlags Flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (Icons == TBorderIcons::CloseBox)
        Flags |= Qt::WindowCloseButtonHint;
    // Qt hides a visible window when its flags change, so it must be shown again afterwards.
    Window->setWindowFlags(Flags);
    Window->setFixedSize(Window->sizeHint().expandedTo(Window->size()));
}
