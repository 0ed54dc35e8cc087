#pragma once

#include <QLabel>

class QTextLayout;

// A label whose text wraps at word boundaries, or anywhere in a word too long for a line, so that
// a text of any length is shown whole once the label has the height it asks for its width.
class TWrapLabel : public QLabel
{
    Q_OBJECT

public:
    explicit TWrapLabel(QWidget *parent = nullptr);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int Width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Lays the text out at Width and returns its height.
    qreal LayOut(QTextLayout &Layout, qreal Width) const;
};
