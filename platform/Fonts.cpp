/*
 * Registers DejaVu Sans as Qt's substitute for each of two font families absent from the installed
 * list, ignoring case.
 */
#include "Fonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>

void SubstituteMissingFonts()
{
    const QStringList Installed = QFontDatabase::families();
    for (const QString &Family : {QStringLiteral("Verdana"), QStringLiteral("MS Sans Serif")}) {
        if (!Installed.contains(Family, Qt::CaseInsensitive))
            QFont::insertSubstitution(Family, QStringLiteral("DejaVu Sans"));
    }
}
