#pragma once

#include <QFileDialog>

// Every file dialog of the program: Qt's own dialog, not the desktop's, in French throughout; the
// kind and the icon of each entry told from its name alone, since reading a file to guess its kind
// blocks on a pipe, a device or a /proc file; and no settings file of Qt's own: the dialogs
// remember the folder last visited while the program runs only.
class TFileDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit TFileDialog(QWidget *Parent = nullptr, const QString &Caption = QString());

    // A name in a folder that does not exist, a name too long for its folder, or one that names
    // neither a folder nor a regular file (a FIFO, a device) is refused with a message, and the
    // dialog stays open.
    void accept() override;
};
