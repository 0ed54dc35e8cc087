#include "U_NouvelleVersion.h"

#include "Application.h"
#include "FormPlacement.h"
#include "Modal.h"
#include "Shell.h"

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
    DesignHeight = height();
    connect(Telecharger, &TLinkLabel::OnClick, this, &TNouvelleVersion::TelechargerClick);
    connect(Continuer, &TLinkLabel::OnClick, this, &TNouvelleVersion::ContinuerClick);
    // The keyboard starts on the link that keeps the program going.
    Continuer->setFocus();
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

void TNouvelleVersion::FitVersionLine()
{
    const int Needed = qMax(DesignHeight, layout()->totalHeightForWidth(width()));
    if (Needed != height())
        setFixedSize(width(), Needed);
}

// A text put into the version line asks for a new layout.
bool TNouvelleVersion::event(QEvent *event)
{
    if (event->type() == QEvent::LayoutRequest)
        FitVersionLine();
    return QDialog::event(event);
}

void TNouvelleVersion::showEvent(QShowEvent *event)
{
    FitVersionLine();
    QDialog::showEvent(event);
}

void TNouvelleVersion::reject() {}
