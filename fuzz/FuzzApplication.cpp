/*
 * Starts one offscreen Qt application with temporary settings.
 */
#include "FuzzApplication.h"

#include "ProfileFile.h"

#include <QApplication>
#include <QTemporaryDir>

void StartFuzzApplication(const char *Name)
{
    // QApplication keeps a reference to Argc, so both outlive this call.
    static int Argc = 1;
    static char *Argv[] = {const_cast<char *>(Name), nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QApplication(Argc, Argv);
    static QTemporaryDir Settings;
    SetProfileFolder(Settings.path());
}
