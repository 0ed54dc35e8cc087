#include "FileDialogs.h"

#include "Dialogs.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QSettings>

#include <climits>
#include <unistd.h>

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

// The longest name, in bytes, that a file in Folder may have.
qsizetype NameMax(const QString &Folder)
{
    const long Max = ::pathconf(QFile::encodeName(Folder).constData(), _PC_NAME_MAX);
    return Max > 0 ? qsizetype(Max) : NAME_MAX;
}

// Why the dialog may not be left with Path, empty when it may. What is there must be a folder or
// a regular file: writing to a FIFO waits for a reader, and the save would put a file in the place
// of a device. A new name must fit in a folder that exists.
QString RefusalOf(const QString &Path)
{
    const QFileInfo Info(Path);
    if (Info.exists())
        return Info.isDir() || Info.isFile()
                   ? QString()
                   : QDir::toNativeSeparators(Info.absoluteFilePath()) +
                         QStringLiteral(" n'est pas un fichier ordinaire.\nVeuillez choisir un "
                                        "autre fichier.");
    if (!QFileInfo(Info.absolutePath()).isDir())
        return QStringLiteral("Le dossier ") + QDir::toNativeSeparators(Info.absolutePath()) +
               QStringLiteral(" n'existe pas.\nVérifiez que le chemin d'accès est correct.");
    if (QFile::encodeName(Info.fileName()).size() > NameMax(Info.absolutePath()))
        return QStringLiteral("Ce nom de fichier est trop long.\nVeuillez choisir un nom plus "
                              "court.");
    return QString();
}

} // namespace

TFileDialog::TFileDialog(QWidget *Parent, const QString &Caption) : QFileDialog(Parent, Caption)
{
    KeepNoQtSettings();
    setOption(QFileDialog::DontUseNativeDialog);
    auto *Provider = new TNameIconProvider;
    setIconProvider(Provider);
    connect(this, &QObject::destroyed, [Provider] { delete Provider; });
    auto *Files = findChild<QFileSystemModel *>();
    if (!Files)
        return;
    NameEntriesAgain(Files);
    connect(Files, &QFileSystemModel::directoryLoaded, Files, [Files] { NameEntriesAgain(Files); });
    if (QLocale::system().language() == QLocale::C)
        setProxyModel(new TFrenchDetails(this));
}

void TFileDialog::accept()
{
    const QStringList Files = selectedFiles();
    const QString Refusal = Files.isEmpty() ? QString() : RefusalOf(Files.first());
    if (!Refusal.isEmpty()) {
        MessageDlg(Refusal, mtWarning, mbOK, this);
        return;
    }
    QFileDialog::accept();
}
