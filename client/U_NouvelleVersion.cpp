#include "U_NouvelleVersion.h"

#include "Application.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "Shell.h"

#include <QMouseEvent>

QPointer<TNouvelleVersion> NouvelleVersion;

QString DownloadPageAddress()
{
    return QStringLiteral("http://") + QStringLiteral(PNX_DOWNLOAD_HOST) +
           QStringLiteral("/index.php?page=telecharger");
}

TNouvelleVersion::TNouvelleVersion(QWidget *parent) : QDialog(parent)
{
    setupUi(this);
    // No button in the title bar: one of the two links has to be chosen.
    SetDialogBorder(this, TBorderIcons::None);
    CentreOnScreen(this);
    Telecharger->installEventFilter(this);
    Continuer->installEventFilter(this);
}

void TNouvelleVersion::TelechargerClick()
{
    OpenWebAddress(DownloadPageAddress());
    TerminateProgram();
    // Only reached where ending is hooked: the notice still ends without going on.
    done(mrCancel);
}

void TNouvelleVersion::ContinuerClick()
{
    done(mrOk);
}

bool TNouvelleVersion::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        if (watched == Telecharger) {
            TelechargerClick();
            return true;
        }
        if (watched == Continuer) {
            ContinuerClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TNouvelleVersion::reject() {}
