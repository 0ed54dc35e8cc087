#pragma once

#include <QString>

// One text value per key in the section "Parlenox" of the settings file; nothing is cached.
QString ReadSetting(const QString &Key, const QString &Default);
void WriteSetting(const QString &Key, const QString &Value);
