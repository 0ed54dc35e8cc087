// One of several programs writing the settings file at once: stores Count keys Prefix0,
// Prefix1, ... in the settings folder Folder, and fails when any write was refused.
#include "ProfileFile.h"

#include <QCoreApplication>
#include <QStringList>

int main(int argc, char *argv[])
{
    QCoreApplication Application(argc, argv);
    const QStringList Args = QCoreApplication::arguments();
    if (Args.size() != 4)
        return 2;
    SetProfileFolder(Args[1]);
    const QString Prefix = Args[2];
    const int Count = Args[3].toInt();
    int Refused = 0;
    for (int I = 0; I < Count; ++I) {
        const QString Key = Prefix + QString::number(I);
        if (!WritePrivateProfileString(QStringLiteral("Parlenox"), Key, Key,
                                       QStringLiteral("Quenterra.ini")))
            ++Refused;
    }
    return Refused == 0 ? 0 : 1;
}
