/*
 * Finds an entry by its displayed name among the rows of a file dialog's current folder and
 * returns the text of its columns, or an empty list when there is no such row.
 */
#include "FileDialogView.h"

#include <QAbstractItemModel>
#include <QFileDialog>
#include <QTreeView>

QStringList ShownEntry(QFileDialog *Dialog, const QString &Name)
{
    // Qt's own dialog gives its detailed view this name; a dialog without such a view yields an
    // empty list.
    auto *View = Dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
    if (!View)
        return {};
    QAbstractItemModel *Model = View->model();
    for (int Row = 0; Row < Model->rowCount(View->rootIndex()); ++Row) {
        if (Model->index(Row, 0, View->rootIndex()).data().toString() != Name)
            continue;
        QStringList Columns;
        for (int Column = 0; Column < Model->columnCount(View->rootIndex()); ++Column)
            Columns << Model->index(Row, Column, View->rootIndex()).data().toString();
        return Columns;
    }
    return {};
}
