#include "PNXOptions.h"

#include "ProfileFile.h"

namespace {
const QString SettingsFile = QStringLiteral("Quenterra.ini");
const QString SettingsSection = QStringLiteral("Parlenox");
} // namespace

QString ReadSetting(const QString &Key, const QString &Default)
{
    return GetPrivateProfileString(SettingsSection, Key, Default, SettingsFile);
}

void WriteSetting(const QString &Key, const QString &Value)
{
    // A write the file refuses goes unnoticed: later reads give the earlier value.
    WritePrivateProfileString(SettingsSection, Key, Value, SettingsFile);
}
