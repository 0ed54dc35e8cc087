#pragma once

#include <QString>
#include <QStringList>

class QFileDialog;

// What the detailed view of a file dialog shows for the entry of that name, column by column;
// empty when the entry is not shown.
QStringList ShownEntry(QFileDialog *Dialog, const QString &Name);
