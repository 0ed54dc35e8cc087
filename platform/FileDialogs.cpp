#include "FileDialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QEvent>
#include <QFileDialog>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSettings>

namespace {

// Entries named and drawn by what their names say.
class TNameIconProvider : public QFileIconProvider
{
public:
    using QFileIconProvider::icon;

    QIcon icon(const QFileInfo &Info) const override
    {
        if (Info.isRoot())
            return icon(Drive);
        return icon(Info.isDir() ? Folder : File);
    }

    QString type(const QFileInfo &Info) const override
    {
        if (Info.isRoot())
            return QStringLiteral("Lecteur");
        if (Info.isDir())
            return QStringLiteral("Dossier");
        const QString Suffix = Info.suffix();
        return Suffix.isEmpty() ? QStringLiteral("Fichier")
                                : QStringLiteral("Fichier ") + Suffix.toUpper();
    }
};

// Sizes and dates in French where the system's own locale is C, which writes them in English.
class TFrenchDetails : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex &Index, int Role) const override
    {
        const auto *Files = qobject_cast<const QFileSystemModel *>(sourceModel());
        if (Role != Qt::DisplayRole || !Files || !Index.isValid())
            return QIdentityProxyModel::data(Index, Role);
        const QModelIndex Source = mapToSource(Index);
        const QLocale French(QLocale::French, QLocale::France);
        if (Index.column() == SizeColumn && !Files->isDir(Source))
            return French.formattedDataSize(Files->size(Source));
        if (Index.column() == DateColumn)
            return French.toString(Files->lastModified(Source), QLocale::ShortFormat);
        return QIdentityProxyModel::data(Index, Role);
    }

private:
    static constexpr int SizeColumn = 1;
    static constexpr int DateColumn = 3;
};

// Qt's file dialog keeps its history in a settings file of Qt's own, among the user's settings
// in the system's native form, which the program uses for nothing else. Those are placed under
// the program's own file, where no folder, and so no file, can ever be made.
void KeepNoQtSettings()
{
    static const bool Done = [] {
        const QString Place = QCoreApplication::applicationFilePath();
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Place);
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, Place);
        return true;
    }();
    Q_UNUSED(Done);
}

// The entries listed before the names were given the icon provider are named again, whenever a
// folder has been read.
void NameEntriesAgain(QFileSystemModel *Files)
{
    QEvent Change(QEvent::LanguageChange);
    QCoreApplication::sendEvent(Files, &Change);
}

} // namespace

void PrepareFileDialog(QFileDialog *Dialog)
{
    KeepNoQtSettings();
    Dialog->setOption(QFileDialog::DontUseNativeDialog);
    auto *Provider = new TNameIconProvider;
    Dialog->setIconProvider(Provider);
    QObject::connect(Dialog, &QObject::destroyed, [Provider] { delete Provider; });
    auto *Files = Dialog->findChild<QFileSystemModel *>();
    if (!Files)
        return;
    NameEntriesAgain(Files);
    QObject::connect(Files, &QFileSystemModel::directoryLoaded, Files,
                     [Files] { NameEntriesAgain(Files); });
    if (QLocale::system().language() == QLocale::C)
        Dialog->setProxyModel(new TFrenchDetails(Dialog));
}
