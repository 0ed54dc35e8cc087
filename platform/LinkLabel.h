#pragma once

#include <QLabel>

// A label used as a link. A left click on it raises OnClick, and so do Enter and Space while it
// has the keyboard: it is reached with Tab, and marks that it has the keyboard with a dotted frame
// in its text colour.
class TLinkLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TLinkLabel(QWidget *parent = nullptr);

signals:
    void OnClick();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};
