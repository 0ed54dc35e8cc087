/*
 * Moves the program's settings into a temporary folder and reaches the file there in two ways: as
 * plain bytes, or as keys of one section through the profile functions. The folder is set for the
 * whole process, so two of these objects must not live at once.
 */
#include "TempSettings.h"

#include "ProfileFile.h"

#include <QFile>

namespace {
const QString fileName = QStringLiteral("Quenterra.ini");
const QString section = QStringLiteral("Parlenox");
} // namespace

TempSettings::TempSettings()
{
    SetProfileFolder(m_dir.path());
}

TempSettings::~TempSettings()
{
    // This runs before m_dir deletes the folder, so the settings never point at a folder already
    // gone.
    SetProfileFolder(QString());
}

QString TempSettings::filePath() const
{
    return ProfileFilePath(fileName);
}

bool TempSettings::exists() const
{
    return QFile::exists(filePath());
}

QByteArray TempSettings::rawBytes() const
{
    QFile file(filePath());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TempSettings::writeRaw(const QByteArray &bytes)
{
    QFile file(filePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qWarning("TempSettings: cannot write %s", qPrintable(filePath()));
}

void TempSettings::set(const QString &key, const QString &value)
{
    if (!WritePrivateProfileString(section, key, value, fileName))
        qWarning("TempSettings: cannot store %s", qPrintable(key));
}

QString TempSettings::get(const QString &key, const QString &defaultValue) const
{
    return GetPrivateProfileString(section, key, defaultValue, fileName);
}
