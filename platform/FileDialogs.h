#pragma once

class QFileDialog;

// Every file dialog of the program goes through here right after it is made: Qt's own dialog,
// not the desktop's, in French throughout; the kind and the icon of each entry told from its name
// alone, since reading a file to guess its kind blocks on a pipe or a device; and no settings
// file of Qt's own: the dialogs remember the folder last visited while the program runs only.
void PrepareFileDialog(QFileDialog *Dialog);
